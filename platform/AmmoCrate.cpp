/*
 * Contact with a living player leads to Use, which refills the guns and starts a timer; empty_
 * then refuses further uses until Restock clears it.
 */
#include "platform/AmmoCrate.h"

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "platform/PlayerBody.h"
#include "platform/Sounds.h"
#include "platform/WeaponSet.h"

namespace plat {

BRASTION_COMPONENT(AmmoCrate)

namespace {

bool IsLivingPlayer(eng::Collider& c) {
    PlayerBody* p = c.gameObject().GetComponentInParent<PlayerBody>();
    return p && !p->dead();
}

}  // namespace

void AmmoCrate::TriggerEnter(eng::Collider& other) {
    if (IsLivingPlayer(other)) Use();
}

void AmmoCrate::TriggerStay(eng::Collider& other) {
    // Runs repeatedly during contact, so the flag is tested before the component search.
    if (!empty_ && IsLivingPlayer(other)) Use();
}

bool AmmoCrate::Use() {
    if (empty_) return false;
    WeaponSet* weapons = WeaponSet::Find();
    // A failed resupply returns before any state changes, leaving the crate stocked for a later
    // contact.
    if (!weapons || !weapons->Resupply()) return false;
    eng::Log::Info("ammunition resupplied");
    PlaySoundAt(resupplySound, transform().position());
    empty_ = true;
    ++uses_;
    if (stock) stock->SetActive(false);
    Invoke(&AmmoCrate::Restock, restockSeconds);
    return true;
}

void AmmoCrate::Restock() {
    empty_ = false;
    if (stock) stock->SetActive(true);
}

}  // namespace plat
