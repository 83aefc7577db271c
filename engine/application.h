// The application around the game: screen settings, opening an address, quitting and the phone's
// Java classes. The platform layer installs the phone bridge; the window opens addresses.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static bool fullScreen() { return fullScreen_; }
    static void SetResolution(int w, int h, bool fullScreen);

private:
    static inline int width_ = 1280, height_ = 720;
    static inline bool fullScreen_ = false;
};

class Application {
public:
    // The game's package identifier (a setting of ours).
    static std::string identifier();
    static void SetIdentifier(std::string id);
    // Opens an address: prints "url: <address>", then runs the installed opener (the window's).
    static void OpenURL(const std::string& url);
    // Quits: prints "quit", then runs the installed quit handler.
    static void Quit();
    static void SetUrlOpener(std::function<void(const std::string&)> f);
    static void SetQuitHandler(std::function<void()> f);
    static bool quitRequested();
    // For screenshots (`brastion play --steady`): what changes from run to run by itself, the
    // frame-rate readout, is not drawn, so the same game gives the same pictures.
    static bool steady();
    static void SetSteady(bool steady);

    // The app going to the background (the phone's app switcher or lock key; on the desktop the
    // window hidden, minimised or unfocused) and coming back. Going to the background commits
    // the store at once, since the phone may end a background app without a word, tells the
    // listeners (the game pauses play) and pauses every sound that plays; coming back resumes
    // those sounds and tells the listeners. A second call in the same direction does nothing.
    static void EnterBackground();
    static void EnterForeground();
    static bool inBackground();
    // A listener under `key`, replacing one under the same key; called with true when the app
    // goes to the background and false when it comes back. An empty function removes it.
    static void SetLifecycleListener(const std::string& key, std::function<void(bool)> f);
    // The runtime stopping: back in the foreground without a word, no sound remembered.
    static void ResetLifecycle();
};

}  // namespace eng
