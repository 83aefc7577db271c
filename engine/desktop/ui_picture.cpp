/*
 * Draws an ImGui frame, and when the same frame comes again shows a stored picture of it instead
 * of rendering it anew. Each frame is flattened into bytes and compared with the previous frame
 * and with the one the picture holds, which decides whether it is drawn directly, drawn into the
 * picture and copied, or only copied. A separate measurement walks the same draw lists on the CPU
 * to count work and estimate the covered area.
 */
#include "engine/desktop/ui_picture.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace eng::desktop {

namespace {

void AppendBytes(std::vector<unsigned char>& out, const void* bytes, size_t size) {
    const size_t at = out.size();
    out.resize(at + size);
    // An empty ImVector has a null Data, which memcpy must not be given even for zero bytes.
    if (size) std::memcpy(out.data() + at, bytes, size);
}

template <class T>
void Append(std::vector<unsigned char>& out, const T& value) {
    AppendBytes(out, &value, sizeof value);
}

template <class T>
void AppendAll(std::vector<unsigned char>& out, const ImVector<T>& values) {
    // The count goes first, so that the same elements split differently between buffers do not
    // compare equal.
    Append(out, values.Size);
    AppendBytes(out, values.Data, static_cast<size_t>(values.size_in_bytes()));
}

}  // namespace

void DescribeDrawing(const ImDrawData& data, int width, int height, const float clear[3],
                     std::vector<unsigned char>& out) {
    out.clear();
    Append(out, width);
    Append(out, height);
    for (int i = 0; i < 3; ++i)
        Append(out, clear[i]);
    Append(out, data.DisplayPos);
    Append(out, data.DisplaySize);
    Append(out, data.FramebufferScale);
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        Append(out, list.CmdBuffer.Size);
        for (const ImDrawCmd& c : list.CmdBuffer) {
            Append(out, c.ClipRect);
            Append(out, c.TextureId);
            Append(out, c.VtxOffset);
            Append(out, c.IdxOffset);
            Append(out, c.ElemCount);
            Append(out, c.UserCallback);
            Append(out, c.UserCallbackData);
        }
        AppendAll(out, list.VtxBuffer);
        AppendAll(out, list.IdxBuffer);
    }
}

UiDrawStats MeasureUi(const ImDrawData& data) {
    UiDrawStats s;
    std::unordered_set<ImTextureID> textures;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& c : list.CmdBuffer) {
            ++s.commands;
            if (c.UserCallback) continue;
            textures.insert(c.TextureId);
            s.triangles += static_cast<int>(c.ElemCount / 3);
            for (unsigned t = 0; t + 2 < c.ElemCount; t += 3) {
                const ImDrawIdx* idx = list.IdxBuffer.Data + c.IdxOffset + t;
                const ImDrawVert* v = list.VtxBuffer.Data + c.VtxOffset;
                const ImVec2 a = v[idx[0]].pos, b = v[idx[1]].pos, d = v[idx[2]].pos;
                // The triangle's area, by the share of its bounding box inside the clip.
                const float area =
                    std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
                const float x0 = std::min({a.x, b.x, d.x}), x1 = std::max({a.x, b.x, d.x});
                const float y0 = std::min({a.y, b.y, d.y}), y1 = std::max({a.y, b.y, d.y});
                const float box = (x1 - x0) * (y1 - y0);
                if (box <= 0) continue;
                const float cw = std::min(x1, c.ClipRect.z) - std::max(x0, c.ClipRect.x);
                const float ch = std::min(y1, c.ClipRect.w) - std::max(y0, c.ClipRect.y);
                // An estimate: a triangle (0,0), (10,0), (0,10) clipped at x = 5 adds 50 * (5 * 10
                // / 100) = 25. Overlapping triangles each add their share.
                if (cw > 0 && ch > 0) s.covered += area * (cw * ch / box);
            }
        }
    }
    s.textures = static_cast<int>(textures.size());
    return s;
}

UiPicture::~UiPicture() {
    target_.Free();
}

namespace {

void DrawOver(ImDrawData& data, int width, int height, const float clear[3]) {
    glViewport(0, 0, width, height);
    // glClear obeys the scissor test, so a scissor box left on would keep part of the old image.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear[0], clear[1], clear[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

}  // namespace

// Returns true only when the stored picture was shown without rendering the UI. For equal frames
// A, A, A of one size, the first is drawn directly because last_ is empty, the second goes into
// the picture, and the third is only copied. A different frame B is then drawn directly and leaves
// the picture of A usable.
bool UiPicture::Draw(ImDrawData& data, int width, int height, const float clear[3]) {
    DescribeDrawing(data, width, height, clear, next_);
    const bool sized = target_.fbo && target_.width == width && target_.height == height;
    const bool kept = sized && !drawn_.empty() && next_ == drawn_;
    // A frame like the one before is likely to stand: it is drawn into the picture. One that
    // differs from it is drawn as it is, so that a UI changing every frame pays no copy.
    const bool keep = !kept && !last_.empty() && next_ == last_ &&
                      (sized || target_.Make(width, height, GL_NEAREST));
    // Must follow both comparisons: last_ becomes this frame, and next_ takes the old buffer to
    // refill.
    last_.swap(next_);
    if (!kept && !keep) {
        DrawOver(data, width, height, clear);
        return false;
    }
    // The copy below must land in the caller's framebuffer, so its binding is restored after
    // drawing into the picture.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (keep) {
        glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
        DrawOver(data, width, height, clear);
        drawn_ = last_;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    }
    glViewport(0, 0, width, height);
    copy_.Draw(target_.colour);
    return kept;
}

}  // namespace eng::desktop
