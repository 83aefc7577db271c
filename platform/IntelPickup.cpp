/*
 * Turns the player's touch into a single pickup: the trigger callback lets only a living player's
 * body through, and PickUp does the rest, with extra steps for items whose name marks them as
 * intel.
 */
#include "platform/IntelPickup.h"

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "platform/MinimapMarker.h"
#include "platform/PlayerBody.h"
#include "platform/hooks.h"

namespace plat {

BRASTION_COMPONENT(IntelPickup)

void IntelPickup::TriggerEnter(eng::Collider& other) {
    // A dead body picks nothing up: a pickup after the death would still meet an objective.
    if (PlayerBody* body = other.gameObject().GetComponentInParent<PlayerBody>();
        body && !body->dead())
        PickUp();
}

bool IntelPickup::IsIntelName(std::string_view name) {
    return name == "Birefcase Silver(Clone)" || name == "File(Clone)" || name == "Newspaper(Clone)";
}

bool IntelPickup::PickUp() {
    if (used_) return false;
    // Set before the hook runs, so that a second call made from within it returns false.
    used_ = true;
    eng::Ref<eng::GameObject> item(&gameObject());
    if (IsIntelName(item->name)) {
        if (auto* marker = item->GetComponentInChildren<MinimapMarker>(true)) marker->Hide();
        Hooks().intelPickup.Run(*item);
    }
    // If the item was destroyed while the hook ran, the sound and the removal are skipped, yet it
    // still counts as picked up.
    if (!item) return true;
    if (!pickupSound.empty())
        eng::AudioSource::PlayClipAtPoint(pickupSound, item->transform.position());
    if (removeOnUse) eng::Destroy(item.get());
    return true;
}

}  // namespace plat
