#include "engine/desktop/window.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "engine/application.h"
#include "engine/desktop/audio_output.h"
#include "engine/desktop/browser.h"
#include "engine/desktop/desktop_gui.h"
#include "engine/desktop/frame_view.h"
#include "engine/desktop/gl.h"
#include "engine/desktop/input_map.h"
#include "engine/desktop/layout_dump.h"
#ifdef __EMSCRIPTEN__
#include "engine/desktop/page.h"
#endif
#include "engine/desktop/record.h"
#include "engine/desktop/scene_view.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace eng::desktop {

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr const char* kTitle =
    "Brastion  -  WASD move, Space jump, C crouch, mouse fire / aim, Tab mouse look, Esc back";
[[maybe_unused]] constexpr double kFrameSeconds = 1.0 / kFps;  // the browser paces its own
// How often the layout file is brought up to date, in frames.
constexpr int kLayoutFrames = 6;
// A longer stall (a dragged window, a debugger) counts as this much time, not more.
constexpr float kLongestFrame = 0.1f;

bool WriteScreenshot(const std::filesystem::path& file, int w, int h, std::string& error) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL rows start at the bottom; a picture's at the top.
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        std::copy_n(pixels.begin() + static_cast<long>(row * static_cast<size_t>(h - 1 - y)), row,
                    flipped.begin() + static_cast<long>(row * static_cast<size_t>(y)));
    }
    for (size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
    if (!stbi_write_png(file.string().c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Everything the window holds, torn down in the reverse order of setup.
struct Session {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui = false, imguiSdl = false;
    bool runtime = false;
    AudioOutput audio;

    ~Session() {
        if (runtime) {
            World::Get().SetGui(nullptr);
            Application::SetQuitHandler(nullptr);
            Runtime::Stop();
        }
        audio.Close();
        if (imguiSdl) ImGui_ImplSDL2_Shutdown();
        if (imgui) ImGui::DestroyContext();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace

// The pointer hooks of scene objects pick what is under the pointer (window.h).
GameObject* PickSceneObject(Vec2 windowPoint, int width, int height) {
    Camera* cam = Camera::main();
    if (!cam || !cam->isActiveAndEnabled() || width <= 0 || height <= 0) return nullptr;
    Transform& t = cam->transform();
    Vec3 origin, dir;
    ViewportRay(t.position(), t.rotation(), cam->fieldOfView, static_cast<float>(width),
                static_cast<float>(height), windowPoint, origin, dir);
    RaycastHit hit;
    if (!Physics::Raycast(origin, dir, hit, std::max(cam->farClip, 1.0f)) || !hit.collider)
        return nullptr;
    return &hit.collider->gameObject();
}

namespace {

// The SDL video driver that reaches a display named in the environment, or nullptr. Only a real
// display counts: SDL would otherwise settle for drawing off screen, where nobody sees the game.
const char* DisplayDriver() {
#ifdef __EMSCRIPTEN__
    return "emscripten";  // the page's canvas
#else
    struct Kind {
        const char* variable;
        const char* driver;
    };
    for (Kind k : {Kind{"DISPLAY", "x11"}, Kind{"WAYLAND_DISPLAY", "wayland"}}) {
        const char* value = std::getenv(k.variable);
        if (!value || !*value) continue;
        // A display server that is just starting, or busy, can refuse a first connection.
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (attempt) SDL_Delay(250);
            if (SDL_VideoInit(k.driver) == 0) {
                SDL_VideoQuit();
                return k.driver;
            }
        }
    }
    return nullptr;
#endif
}

}  // namespace

bool DisplayAvailable() {
    const char* driver = DisplayDriver();
    SDL_Quit();
    return driver != nullptr;
}

int RunWindow(const WindowOptions& o) noexcept {
    Session s;
    const char* driver = DisplayDriver();
    if (!driver) {
        std::cerr << "error: no display to open a window on\n";
        return 1;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    // A display that just answered can refuse a second connection for a moment (a display
    // server still starting, or busy): try a few times before giving up.
    bool videoUp = false;
    for (int attempt = 0; attempt < 5 && !videoUp; ++attempt) {
        if (attempt) SDL_Delay(200);
        videoUp = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!videoUp) {
        std::cerr << "error: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    const gl::Api api = o.gles ? gl::Api::Es : gl::Api::Core;
    gl::RequestContext(api);
    s.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!s.window) {
        std::cerr << "error: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    s.gl = SDL_GL_CreateContext(s.window);
    if (!s.gl) {
        std::cerr << "error: no " << (o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3")
                  << " for the window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_MakeCurrent(s.window, s.gl);
    gl::SetCurrentApi(api);
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    s.imgui = true;
    ImGui::GetIO().IniFilename = nullptr;  // no settings file left in the working folder
    // Declared after the session: its GL objects go before the context does.
    FrameView frame;
    if (std::string warning = frame.fonts().Load(); !warning.empty())
        std::cerr << "brastion: " << warning << "\n";
    s.imguiSdl = ImGui_ImplSDL2_InitForOpenGL(s.window, s.gl);
    if (!frame.Start(api)) {
        std::cerr << "error: the UI cannot draw on " << gl::Describe() << "\n";
        return 1;
    }

    std::string audioError;
    if (!s.audio.Open(audioError)) std::cerr << "brastion: no sound (" << audioError << ")\n";

    // The record starts from the store as it is before the game touches it.
    Recorder recorder;
    if (!o.record.empty()) {
        std::vector<std::pair<std::string, int32_t>> store;
        std::string error;
        if (!ReadStore(o.dataDir, store, error) ||
            !recorder.Open(o.record, o.seed, o.touch, store, error)) {
            std::cerr << "error: " << error << "; not recorded\n";
            return 1;
        }
    }

    RuntimeOptions ro;
    ro.dataDir = o.dataDir;
    ro.seed = o.seed;
    ro.fps = kFps;
    auto menuOpened = std::make_shared<bool>(false);
    ro.traceSink = FrameInput::WatchMenus(menuOpened, [](std::string_view line) {
        std::cout << line << '\n' << std::flush;
    });
    std::string startError;
    if (!Runtime::Start(ro, &startError)) {
        std::cerr << "error: " << startError
                  << "; not started (close the other game or give "
                     "another --data folder)\n";
        return 1;
    }
    s.runtime = true;

    DesktopGui& gui = frame.gui();
    World::Get().SetGui(&gui);
    bool running = true;
    Application::SetQuitHandler([&running] { running = false; });
    if (o.openLinks) {
        Application::SetUrlOpener([](const std::string& url) {
            std::string error;
            if (!OpenInBrowser(url, error))
                std::cerr << "brastion: not opened: " << url << " (" << error << ")\n";
        });
    }
    if (!Runtime::BootFirstScene(kFps)) {
        std::cerr << "error: the first scene did not load (see the log above)\n";
        return 1;
    }

    UiView& ui = frame.ui();
    int ww = o.width, wh = o.height;  // the window's size in the units of its events
    ui.SetPicker([&ww, &wh](Vec2 point) {
        UiScale scale = UiScale::ForWindow(static_cast<float>(ww), static_cast<float>(wh));
        return PickSceneObject(scale.ToWindow(point), ww, wh);
    });
    FrameInput input(ui, o.touch, menuOpened);
    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    int frames = 0;
    ui.Layout();

    int exitCode = 0;
    // One frame of the game: false once it is over (exitCode says how).
    auto runFrame = [&]() -> bool {
        if (!running || Application::quitRequested()) return false;
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        int dw = kWidth, dh = kHeight;
        SDL_GetWindowSize(s.window, &ww, &wh);
        SDL_GL_GetDrawableSize(s.window, &dw, &dh);
        // Events are in window units; pointer positions map through the window's own scale.
        input.SetWindowSize(ww, wh);

        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                 e.window.windowID == SDL_GetWindowID(s.window)))
                running = false;
            recorder.Event(e);
            input.Event(e);
        }
        if (!running) return false;
        if (input.BeforeFrame()) s.audio.SetPaused(Application::inBackground());

        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / ticksPerSecond);
        last = now;
        dt = std::clamp(dt, 0.0f, kLongestFrame);
        recorder.Frame(dt, ww, wh);
        World::Get().RunFrame(dt);
        if (!running || Application::quitRequested()) return false;
        input.AfterFrame();

        FrameSplit split;
        std::string layoutError;
        frame.Draw(
            dw, dh, [] { ImGui_ImplSDL2_NewFrame(); },
            [&](const UiScale& scale) {
                Vec2 mouse{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
                bool known = ImGui::IsMousePosValid() && !input.mapper().mouseLook();
                return known ? scale.ToReference(mouse) : Vec2{-1e6f, -1e6f};
            },
            [&](const UiScale& scale) {
                if (o.layout.empty() || frames % kLayoutFrames != 0) return;
                WriteLayout(o.layout, DescribeLayout(ui, gui, scale, frame.fonts(), dw, dh, frames),
                            layoutError);
            },
            false, split);
        if (!layoutError.empty()) {
            std::cerr << "error: " << layoutError << "\n";
            exitCode = 1;
            return false;
        }

        ++frames;
        if (!o.screenshot.empty() && frames >= o.screenshotFrames) {
            std::string error;
            if (!WriteScreenshot(o.screenshot, dw, dh, error)) {
                std::cerr << "error: " << error << "\n";
                exitCode = 1;
            }
            return false;
        }
        SDL_GL_SwapWindow(s.window);
        s.audio.Update();

#ifdef __EMSCRIPTEN__
        (void)frameStart;  // the browser paces the frames
#else
        // Vsync may not hold the pace (a virtual display): wait out the rest of the frame.
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond;
        if (spent < kFrameSeconds) SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000.0));
#endif
        return true;
    };
#ifdef __EMSCRIPTEN__
    page::RunFrames(runFrame, exitCode);
#endif
    while (runFrame()) {
    }
    return exitCode;
}

}  // namespace eng::desktop
