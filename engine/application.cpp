#include "engine/application.h"

#include "engine/log.h"

namespace eng {

namespace {
struct AppState {
    std::string identifier = "com.brastion.commando";
    std::function<void(const std::string&)> opener;
    std::function<void()> quit;
    bool quitRequested = false;
};
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

void Screen::SetResolution(int w, int h, bool full) {
    width_ = w;
    height_ = h;
    fullScreen_ = full;
}

std::string Application::identifier() {
    return S().identifier;
}
void Application::SetIdentifier(std::string id) {
    S().identifier = std::move(id);
}

void Application::OpenURL(const std::string& url) {
    Trace::Emit("url: " + url);
    if (S().opener) S().opener(url);
}

void Application::Quit() {
    Trace::Emit("quit");
    S().quitRequested = true;
    if (S().quit) S().quit();
}

void Application::SetUrlOpener(std::function<void(const std::string&)> f) {
    S().opener = std::move(f);
}
void Application::SetQuitHandler(std::function<void()> f) {
    S().quit = std::move(f);
}
bool Application::quitRequested() {
    return S().quitRequested;
}

}  // namespace eng
