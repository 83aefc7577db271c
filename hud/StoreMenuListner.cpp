#include "hud/StoreMenuListner.h"

#include <string>

#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"
#include "state/AudioManager.h"
#include "state/Cash.h"
#include "state/Names.h"

BRASTION_COMPONENT(StoreMenuListner)
BRASTION_COMPONENT(StoreMenuScript)

namespace {
void DestroyFirstWithTag(const char* tag) {
    if (eng::GameObject* o = eng::FindWithTag(tag)) eng::Destroy(o);
}
}  // namespace

void StoreMenuListner::FirstFrame() {
    Instance = this;
    UpdateCashStatus();
}

void StoreMenuListner::UpdateCashStatus() {
    Cash::Show(cash.get());
}

void StoreMenuListner::Close() {
    // Play resumes, except under the pause menu, which keeps it stopped until its own resume:
    // a player who paused is never shot at behind a menu.
    eng::Time::SetTimeScale(eng::FindWithTag(names::tags::kPausedMenu) ? 0.0f : 1.0f);
    AudioManager::PlayNamed("back");
    StartSequence(CloseSequence());
}

eng::Sequence StoreMenuListner::CloseSequence() {
    co_await eng::RealSeconds(0.3);
    CloseAfterWait();
}

void StoreMenuListner::CloseAfterWait() {
    DestroyFirstWithTag(names::tags::kGranadeMenu);
    DestroyFirstWithTag(names::tags::kMedikitMenu);
    DestroyFirstWithTag(names::tags::kStoreMenu);
}
