// The kept picture of a full-screen UI: what tells a frame that draws the same from one that
// does not, what a frame of the UI is measured to draw, and which item covers the whole window.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <vector>

#include "engine/desktop/frame_view.h"
#include "engine/desktop/sprites.h"
#include "engine/desktop/ui_picture.h"
#include "support/test_world.h"

namespace eng::desktop {
namespace {

constexpr float kWidth = 200, kHeight = 100;
constexpr float kClear[3] = {0.1f, 0.1f, 0.1f};

// A Dear ImGui context without a renderer: frames are laid out into draw data only.
class UiDrawDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // Lays out one frame whose background list gets what `draw` adds.
    const ImDrawData& Frame(const std::function<void(ImDrawList&)>& draw) {
        ImGui::NewFrame();
        draw(*ImGui::GetBackgroundDrawList());
        ImGui::Render();
        return *ImGui::GetDrawData();
    }
    std::vector<unsigned char> Described(const std::function<void(ImDrawList&)>& draw) {
        std::vector<unsigned char> out;
        DescribeDrawing(Frame(draw), static_cast<int>(kWidth), static_cast<int>(kHeight), kClear,
                        out);
        return out;
    }
};

void NoBlending(const ImDrawList*, const ImDrawCmd*) {
}

// A fill and an image, as the kept frame draws them unless a case says otherwise.
struct Drawing {
    bool empty = false;
    ImU32 colour = IM_COL32(200, 0, 0, 255);
    float left = 10;
    intptr_t texture = 7;
    bool clipped = false, callback = false;

    void operator()(ImDrawList& dl) const {
        if (empty) return;
        if (clipped) dl.PushClipRect(ImVec2(0, 0), ImVec2(30, 100), true);
        dl.AddRectFilled(ImVec2(left, 10), ImVec2(left + 40, 50), colour);
        if (callback) dl.AddCallback(NoBlending, nullptr);
        dl.AddImage(reinterpret_cast<ImTextureID>(texture), ImVec2(60, 10), ImVec2(90, 40));
        if (clipped) dl.PopClipRect();
    }
};

TEST_F(UiDrawDataTest, OnlyAFrameThatDrawsTheSameIsTakenForTheKeptOne) {
    const std::vector<unsigned char> kept = Described(Drawing{});
    struct Case {
        const char* what;
        Drawing drawing;
        bool same;
    } cases[] = {
        {"the same again", {}, true},
        {"nothing drawn", {.empty = true}, false},
        {"a colour changed", {.colour = IM_COL32(200, 0, 1, 255)}, false},
        {"moved by a pixel", {.left = 11}, false},
        {"another texture", {.texture = 8}, false},
        {"clipped", {.clipped = true}, false},
        {"a callback in between", {.callback = true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Described(c.drawing) == kept, c.same) << c.what;

    // The same drawing over another background or in another framebuffer size is another one.
    std::vector<unsigned char> other;
    const float blue[3] = {0, 0, 1};
    DescribeDrawing(Frame(Drawing{}), static_cast<int>(kWidth), static_cast<int>(kHeight), blue,
                    other);
    EXPECT_NE(other, kept);
    DescribeDrawing(Frame(Drawing{}), 2 * static_cast<int>(kWidth), static_cast<int>(kHeight),
                    kClear, other);
    EXPECT_NE(other, kept);
}

TEST_F(UiDrawDataTest, AFrameIsMeasuredByWhatItsTrianglesCoverWithinTheirClips) {
    const ImU32 grey = IM_COL32(90, 90, 90, 255);
    // The whole screen twice, then a rectangle of 40 x 40 clipped to its left half.
    const UiDrawStats s = MeasureUi(Frame([&](ImDrawList& dl) {
        dl.AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), grey);
        dl.AddImage(reinterpret_cast<ImTextureID>(intptr_t{7}), ImVec2(0, 0),
                    ImVec2(kWidth, kHeight));
        dl.PushClipRect(ImVec2(0, 0), ImVec2(30, kHeight), true);
        dl.AddRectFilled(ImVec2(10, 10), ImVec2(50, 50), grey);
        dl.PopClipRect();
        dl.AddCallback(NoBlending, nullptr);
    }));
    EXPECT_NEAR(s.covered, 2 * kWidth * kHeight + 20 * 40, 1);
    EXPECT_EQ(s.triangles, 6);
    EXPECT_EQ(s.textures, 2);  // the font atlas's white texel and the image
    EXPECT_GE(s.commands, 4);  // the plain fill, the image, the clipped fill and the callback
}

// Which laid-out item hides everything under it: the last opaque fill over the whole window.
class TopCoverTest : public testing_support::TestWorld {
protected:
    int Cover(const char* scene) {
        World::Get().Clear();
        BuildScene(scene);
        Step();
        UiView ui;
        ui.Layout();
        SpriteCache sprites;  // no sprites named: no texture is made
        return TopCover(ui, UiScale::ForWindow(1280, 720), 1280, 720, sprites);
    }
};

TEST_F(TopCoverTest, TheLastOpaqueFillOverTheWholeWindowCoversWhatLiesUnderIt) {
    constexpr const char* kFill = R"({"type": "RectTransform", "sizeDelta": [1280, 720]})";
    auto scene = [&](const char* first, const char* second) {
        return std::string(R"({"objects": [{"name": "A", "components": [)") + kFill + "," + first +
               R"(]}, {"name": "B", "components": [)" + kFill + "," + second + "]}]}";
    };
    struct Case {
        const char* what;
        std::string scene;
        int cover;
    } cases[] = {
        {"both opaque: the later", scene(R"({"type": "Image"})", R"({"type": "Image"})"), 1},
        {"the later see-through",
         scene(R"({"type": "Image"})", R"({"type": "Image", "color": [1, 1, 1, 0.5]})"), 0},
        {"the later half filled",
         scene(R"({"type": "Image"})", R"({"type": "Image", "fillAmount": 0.5})"), 0},
        {"neither opaque",
         scene(R"({"type": "Image", "color": [0, 0, 0, 0.9]})",
               R"({"type": "Image", "color": [0, 0, 0, 0.2]})"),
         -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cover(c.scene.c_str()), c.cover) << c.what;
    // One pixel short of the window's edge covers nothing.
    EXPECT_EQ(Cover(R"({"objects": [{"name": "A", "components": [
        {"type": "RectTransform", "sizeDelta": [1280, 718]}, {"type": "Image"}]}]})"),
              -1);
}

}  // namespace
}  // namespace eng::desktop
