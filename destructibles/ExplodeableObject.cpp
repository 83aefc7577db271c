/*
 * Filters damage down to weapon hits, mirrors the hit points on the bar and runs the timed end of
 * a target. Detonate waits, shows and applies the blast, and only then starts the BoomBox and
 * counts the target off.
 */
#include "destructibles/ExplodeableObject.h"

#include <string>

#include "destructibles/BoomBox.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "mission/GameManager.h"
#include "platform/MinimapMarker.h"
#include "state/Constants.h"
#include "state/Names.h"

BRASTION_COMPONENT(ExplodeableObject)

void ExplodeableObject::ReceiveDamage(const plat::DamageInfo& info) {
    if (info.kind == plat::DamageKind::Weapon) ApplyDamage(info.amount);
}

void ExplodeableObject::Damaged() {
    eng::Log::Info("explodable object apply damage function");
    if (eng::Image* bar = healthBar.get()) {
        // Left unclamped, as the image clamps it; a target that started without hit points has
        // no full value to divide by and shows an empty bar.
        bar->fillAmount = initialHitPoints != 0 ? hitPoints / initialHitPoints : 0;
    }
}

eng::Sequence ExplodeableObject::Detonate() {
    co_await eng::Seconds{damageDelay};
    const eng::Vec3 P = ShowExplosion(true);
    Blast(P, destructibles::detail::BlastSource::Target);
    // A BoomBox that removes this object does so after a delay, so the marker and the count are
    // still handled.
    if (auto* boom = gameObject().GetComponent<BoomBox>()) boom->Explode();
    if (auto* marker = gameObject().GetComponent<plat::MinimapMarker>()) marker->RemoveNow();
    CountOff();
}

void ExplodeableObject::CountOff() {
    // At 0 there is nothing left to count, so a further target neither makes the count negative
    // nor reports completion again.
    if (Constants::targetsToDestroy <= 0) return;
    Constants::targetsToDestroy = eng::SaturatingAdd(Constants::targetsToDestroy, -1);
    eng::Log::Error("Targets  " + std::to_string(Constants::targetsToDestroy));
    if (Constants::targetsToDestroy != 0) return;
    eng::Log::Error("OBjective Targets Complete");
    // Set before UpdateStatus is called, so the flag already holds during that call.
    Constants::allTargetsDestroyed = true;
    if (eng::GameObject* gm = eng::FindWithTag(names::tags::kGameManager))
        if (auto* manager = gm->GetComponent<GameManager>()) manager->UpdateStatus();
}
