/*
 * Both helpers play their sound first, then act: one at once, the other through a delayed
 * sequence.
 */
#include "state/Screens.h"

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/world.h"
#include "state/AudioManager.h"

namespace {
// `then` is taken by value, so the callback lives in the coroutine's frame across the wait.
eng::Sequence AfterRealSeconds(double seconds, std::function<void()> then) {
    co_await eng::RealSeconds(seconds);
    then();
}
}  // namespace

void Screens::OpenWithClick(const char* path) {
    AudioManager::PlayNamed("buttonclick");
    eng::Instantiate(path);
}

void Screens::CloseAfterBack(eng::Component& panel, std::function<void()> close) {
    AudioManager::PlayNamed("back");
    panel.StartSequence(AfterRealSeconds(0.3, std::move(close)));
}
