#include "hud/StoreMenuListner.h"

#include <string>

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"
#include "state/Names.h"
#include "state/Screens.h"

BRASTION_COMPONENT(StoreMenuListner)
BRASTION_COMPONENT(StoreMenuScript)

namespace {
// Removes one object at most; a missing tag is normal, since the hub can be open without a shop
// beneath it.
void DestroyFirstWithTag(const char* tag) {
    if (eng::GameObject* o = eng::FindWithTag(tag)) eng::Destroy(o);
}
}  // namespace

void StoreMenuListner::FirstFrame() {
    Instance = this;
    CashScreen::FirstFrame();
}

void StoreMenuListner::Close() {
    // Play resumes, except under the pause menu, which keeps it stopped until its own resume:
    // a player who paused is never shot at behind a menu.
    eng::Time::SetTimeScale(eng::FindWithTag(names::tags::kPausedMenu) ? 0.0f : 1.0f);
    Screens::CloseAfterBack(*this, [this] { CloseAfterWait(); });
}

void StoreMenuListner::CloseAfterWait() {
    DestroyFirstWithTag(names::tags::kGranadeMenu);
    DestroyFirstWithTag(names::tags::kMedikitMenu);
    DestroyFirstWithTag(names::tags::kStoreMenu);
}
