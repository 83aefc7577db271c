#include "engine/runtime.h"

#include <vector>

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

void Runtime::Start(const RuntimeOptions& o) {
    Time::Reset();
    Input::Reset();
    Random::Seed(o.seed);
    Trace::SetSink(o.traceSink);
    auto dir = o.dataDir.empty() ? ProgressStore::DefaultDataDir() : o.dataDir;
    // A store that cannot be opened says why in the log and keeps progress in memory.
    ProgressStore::Get().Open(dir);
    for (auto& h : Hooks())
        h();
}

bool Runtime::BootFirstScene(int fps) {
    World& w = World::Get();
    if (!w.LoadSceneNow(0)) return false;
    w.RunFrame(1.0f / static_cast<float>(fps));
    return true;
}

void Runtime::Stop() {
    World::Get().Clear();
    ProgressStore::Get().Close();
}

}  // namespace eng
