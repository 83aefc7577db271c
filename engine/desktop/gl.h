// The one place the window's OpenGL functions come from. Everything in engine/desktop/ draws
// with what OpenGL ES 3.0, WebGL 2 and desktop OpenGL 3.3 core have in common, through this
// header: libepoxy loads the functions of whichever context is current (a desktop core context
// or an ES one), and the browser build takes them from its own GLES 3 header.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace eng::desktop::gl {

// Which kind of context the window draws on.
enum class Api { Core, Es };

// Asks SDL (its video started) for a context of `api` for the windows made after this call:
// OpenGL 3.3 core, or OpenGL ES 3.0 (through EGL, which is how Mesa serves ES under X).
void RequestContext(Api api);
// Records the kind of the context just made current, for the shaders' header and the few calls
// that are spelled differently.
void SetCurrentApi(Api api);
Api CurrentApi();

// The first lines of every shader for the current context: the GLSL version (3.30 core, or
// GLSL ES 3.00) and, for ES, the default precisions. The shaders themselves are GLSL ES 3.00.
const char* ShaderHeader();

// The share of the depth range later drawing writes to (ES and core name it differently).
void DepthRange(float nearValue, float farValue);

// A linked program from the shaders' bodies (the header goes first, then `defines`: lines of
// `#define`s for both), or 0 with the compiler's or linker's words in `error`.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error,
                    const char* defines = "");

// The version string of the current context, for the log.
std::string Describe();

// A framebuffer with a colour texture and a depth buffer of its own, to draw into offscreen.
struct RenderTarget {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    // Makes it `width` x `height`, its colour sampled with `filter`; false (and nothing kept)
    // when this OpenGL cannot.
    bool Make(int width, int height, GLint filter);
    void Free();
};

// Makes a vertex array with `count` 2-D corners in attribute `slot`, in a buffer of its own; it
// stays bound.
void MakeCornerArray(const float* corners, int count, GLuint slot, GLuint& vao, GLuint& buffer);

// Draws a texture over the whole viewport, unblended: a copy where the sizes match, scaled as
// the texture's filter says where they do not. Leaves blending, depth and scissor tests off and
// its own program and vertex array bound.
class TextureCopy {
public:
    TextureCopy() = default;
    ~TextureCopy();  // the GL context must still be current
    TextureCopy(const TextureCopy&) = delete;
    TextureCopy& operator=(const TextureCopy&) = delete;
    // False when its program does not build (nothing is drawn then).
    bool Draw(GLuint texture);

private:
    GLuint program_ = 0, vao_ = 0, buffer_ = 0;
    GLint image_ = -1;
    bool failed_ = false;
};

}  // namespace eng::desktop::gl
