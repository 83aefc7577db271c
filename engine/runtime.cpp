#include "engine/runtime.h"

#include <vector>

#include "engine/application.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

namespace {
std::vector<std::function<void()>>& Hooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

bool Runtime::AddStartHook(std::function<void()> hook) {
    Hooks().push_back(std::move(hook));
    return true;
}

bool Runtime::Start(const RuntimeOptions& o, std::string* error) {
    Time::Reset();
    Input::Reset();
    Random::Seed(o.seed);
    Trace::SetSink(o.traceSink);
    auto dir = o.dataDir.empty() ? ProgressStore::DefaultDataDir() : o.dataDir;
    // A store that cannot be opened says why in the log and keeps progress in memory; one that
    // another game holds refuses the start, or this game would play from an empty store and
    // lose what it wrote.
    std::string why;
    if (!ProgressStore::Get().Open(dir, &why) && ProgressStore::Get().InUseByAnotherProcess()) {
        if (error) *error = why;
        return false;
    }
    for (auto& h : Hooks())
        h();
    return true;
}

bool Runtime::BootFirstScene(int fps) {
    World& w = World::Get();
    if (!w.LoadSceneNow(0)) return false;
    w.RunFrame(1.0f / static_cast<float>(fps));
    return true;
}

void Runtime::Stop() {
    Application::ResetLifecycle();
    World::Get().Clear();
    ProgressStore::Get().Close();
}

}  // namespace eng
