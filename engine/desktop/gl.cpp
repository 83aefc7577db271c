/*
 * Wraps OpenGL work for the drawing code: asking SDL for a context, building shader programs, an
 * off-screen target and a full-viewport texture copy. One process-wide Api value, stored by
 * SetCurrentApi, decides the shader header and the desktop depth-range call, so it has to match
 * the context before the first program is built.
 */
#include "engine/desktop/gl.h"

#include <SDL.h>

#include "engine/log.h"

namespace eng::desktop::gl {

namespace {

Api current = Api::Core;

// Whether a shader compiled or a program linked; when not, the compiler's or linker's words.
template <class Status, class InfoLog>
bool Built(GLuint object, GLenum what, Status status, InfoLog info_log, std::string& error) {
    GLint ok = 0;
    status(object, what, &ok);
    if (ok) return true;
    char log[2048] = {};
    info_log(object, sizeof log, nullptr, log);
    error = log;
    return false;
}

// The header part goes first because GLSL wants #version before any other code; `defines` comes
// next so that the body can test them.
GLuint CompileShader(GLenum type, const char* defines, const char* body, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* parts[3] = {ShaderHeader(), defines, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    if (!Built(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, error)) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// SDL reads these attributes when the window and context are made, so this has to run before both.
// The hint is written in both branches so that a core request after an ES one does not stay on
// EGL.
void RequestContext(Api api) {
    SDL_GL_ResetAttributes();
    if (api == Api::Es) {
        // Mesa offers ES on X through EGL only.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

void SetCurrentApi(Api api) {
    current = api;
}

Api CurrentApi() {
    return current;
}

// The ES header carries precision lines because ES fragment shaders have no default precision for
// floats or shadow samplers and would not compile without one.
const char* ShaderHeader() {
    if (current == Api::Es)
        return "#version 300 es\n"
               "precision highp float;\n"
               "precision highp int;\n"
               "precision highp sampler2D;\n"
               "precision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

// ES has only the float call, while a 3.3 core context is sure of only the double one.
void DepthRange(float nearValue, float farValue) {
#if defined(__EMSCRIPTEN__)
    glDepthRangef(nearValue, farValue);
#else
    if (current == Api::Es)
        glDepthRangef(nearValue, farValue);
    else
        glDepthRange(nearValue, farValue);
#endif
}

GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error,
                    const char* defines) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, defines, vertex, error);
    // After a failed vertex shader the fragment one is not tried, so `error` keeps the first log.
    GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, defines, fragment, error) : 0;
    GLuint p = 0;
    if (vs && fs) {
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        if (!Built(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, error)) {
            glDeleteProgram(p);
            p = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return p;
}

std::string Describe() {
    const GLubyte* v = glGetString(GL_VERSION);
    const GLubyte* r = glGetString(GL_RENDERER);
    return std::string(v ? reinterpret_cast<const char*>(v) : "?") + " on " +
           (r ? reinterpret_cast<const char*>(r) : "?");
}

// Replaces any earlier buffers with new ones of w x h. An incomplete framebuffer frees them all
// and leaves the sizes 0. Either way framebuffer 0 is bound afterwards, so a caller drawing
// elsewhere must bind again.
bool RenderTarget::Make(int w, int h, GLint filter) {
    Free();
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Free();
        return false;
    }
    width = w;
    height = h;
    return true;
}

void RenderTarget::Free() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colour) glDeleteTextures(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = colour = depth = 0;
    width = height = 0;
}

// `count` is in corners of two floats: 3 corners are 24 bytes. The vertex array and buffer stay
// bound, and the caller has to delete both.
void MakeCornerArray(const float* corners, int count, GLuint slot, GLuint& vao, GLuint& buffer) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * 2 * sizeof(float)), corners,
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

namespace {

// One triangle over the whole viewport, its texture coordinates from the corners.
constexpr const char* kCopyVertex = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
    vUv = aCorner * 0.5 + 0.5;
    gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";
constexpr const char* kCopyFragment = R"(
uniform sampler2D uImage;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uImage, vUv).rgb, 1.0); }
)";

}  // namespace

TextureCopy::~TextureCopy() {
    if (program_) glDeleteProgram(program_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool TextureCopy::Draw(GLuint texture) {
    // The program is built at the first draw; `failed_` keeps a broken shader from being built and
    // logged again every frame.
    if (!program_ && !failed_) {
        std::string error;
        program_ = BuildProgram(kCopyVertex, kCopyFragment, error);
        failed_ = !program_;
        if (failed_) {
            Log::Error("the texture copy's shader did not build: " + error);
            return false;
        }
        image_ = glGetUniformLocation(program_, "uImage");
        // One triangle reaching past the viewport: corners at -1 and 3 give texture coordinates 0
        // and 2, so the visible part, -1 to 1, gets exactly 0 to 1.
        const float screen[6] = {-1, -1, 3, -1, -1, 3};
        MakeCornerArray(screen, 3, 0, vao_, buffer_);
    }
    if (!program_) return false;
    // The copy replaces what is there, untested and unblended. These states and the bindings below
    // are not put back, so later drawing must set its own.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(image_, 0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return true;
}

}  // namespace eng::desktop::gl
