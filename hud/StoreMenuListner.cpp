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
    eng::Time::SetTimeScale(1);
    AudioManager::PlayNamed("back");
    Invoke(&StoreMenuListner::CloseAfterWait, 0.3f);
}

void StoreMenuListner::CloseAfterWait() {
    DestroyFirstWithTag(names::tags::kGranadeMenu);
    DestroyFirstWithTag(names::tags::kMedikitMenu);
    DestroyFirstWithTag(names::tags::kStoreMenu);
}
