/*
 * Keeps the app's state in one process-wide record that the static functions here read and change.
 * Going to the background calls the listeners, commits the progress store and then pauses the
 * playing sounds, remembering them so that the way back resumes just those. The opener and the
 * quit handler are optional: without them a request is only traced or flagged.
 */
#include "engine/application.h"

#include <map>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/progress_store.h"

namespace eng {

namespace {
struct AppState {
    std::string identifier = "com.brastion.commando";
    std::function<void(const std::string&)> opener;
    std::function<void()> quit;
    bool quitRequested = false;
    bool steady = false;
    bool background = false;
    std::map<std::string, std::function<void(bool)>> lifecycle;
    // The sounds the trip to the background paused, resumed on the way back.
    std::vector<Ref<AudioSource>> paused;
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

bool Application::steady() {
    return S().steady;
}
void Application::SetSteady(bool steady) {
    S().steady = steady;
}

void Application::EnterBackground() {
    AppState& s = S();
    if (s.background) return;
    // Set before the listeners run, so inBackground() already answers true inside them and a
    // nested call returns at once.
    s.background = true;
    Log::Info("app: to the background");
    // Copies: a listener may set another listener.
    auto listeners = s.lifecycle;
    for (auto& [key, f] : listeners)
        if (f) f(true);
    // After the listeners, so that what they put in the store is committed too.
    ProgressStore::Get().Commit();
    // Playing() leaves out paused sources, so a sound that was already paused is not remembered
    // and stays paused on the way back.
    for (AudioSource* a : AudioSource::Playing()) {
        a->Pause();
        s.paused.emplace_back(a);
    }
}

void Application::EnterForeground() {
    AppState& s = S();
    if (!s.background) return;
    s.background = false;
    Log::Info("app: back in the foreground");
    // A source may have been destroyed in the meantime; its reference then gives null and is
    // passed over.
    for (auto& a : s.paused)
        if (AudioSource* src = a.get()) src->UnPause();
    s.paused.clear();
    auto listeners = s.lifecycle;
    for (auto& [key, f] : listeners)
        if (f) f(false);
}

bool Application::inBackground() {
    return S().background;
}

void Application::ResetLifecycle() {
    S().background = false;
    S().paused.clear();
}

// The loops above walk a copy, so a change made inside a listener counts from the next switch.
void Application::SetLifecycleListener(const std::string& key, std::function<void(bool)> f) {
    if (f)
        S().lifecycle[key] = std::move(f);
    else
        S().lifecycle.erase(key);
}

}  // namespace eng
