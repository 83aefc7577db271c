#include "destructibles/ExplodeableObject.h"

#include <string>

#include "destructibles/BoomBox.h"
#include "destructibles/detail/Blast.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"
#include "mission/GameManager.h"
#include "platform/CameraControl.h"
#include "platform/MinimapMarker.h"
#include "platform/PlayerBody.h"
#include "state/Constants.h"

BRASTION_COMPONENT(ExplodeableObject)

namespace {

// The effects component the framework's player references, reached through the main camera.
plat::ImpactEffects* PlayerEffects() {
    if (plat::CameraControl* cam = plat::CameraControl::OfMainCamera())
        if (plat::PlayerBody* body = cam->playerBody()) return body->effects.get();
    return nullptr;
}

}  // namespace

void ExplodeableObject::FirstFrame() {
    myTransform = &transform();
    initialHitPoints = hitPoints;
    aSource = gameObject().GetComponent<eng::AudioSource>();
    StartSequence(ExplosiveDrum());
}

eng::Sequence ExplodeableObject::ExplosiveDrum() {
    co_await eng::Seconds{1};
    if (!effectsComponent) effectsComponent = PlayerEffects();
}

void ExplodeableObject::ReceiveDamage(const plat::DamageInfo& info) {
    if (info.kind == plat::DamageKind::Weapon) ApplyDamage(info.amount);
}

void ExplodeableObject::ApplyDamage(float damage) {
    eng::Log::Info("explodable object apply damage function");
    hitPoints -= damage;
    if (eng::Image* bar = healthBar.get()) {
        // Left unclamped, as the image clamps it; a target that started without hit points has
        // no full value to divide by and shows an empty bar.
        bar->fillAmount = initialHitPoints != 0 ? hitPoints / initialHitPoints : 0;
    }
    if (!detonated && hitPoints <= 0) {
        detonated = true;
        StartSequence(Detonate());
    }
}

eng::Sequence ExplodeableObject::Detonate() {
    co_await eng::Seconds{damageDelay};
    eng::Transform& self = myTransform ? *myTransform : transform();
    const eng::Vec3 P = self.position();
    // Before the effects component is found the blast shows no framework effect.
    if (plat::ImpactEffects* fx = effectsComponent.get()) fx->SpawnLargeExplosion(P);
    hiddenRenderers_ = destructibles::detail::HideRenderers(gameObject());

    destructibles::detail::BlastSettings s;
    s.source = destructibles::detail::BlastSource::Target;
    s.centre = P;
    s.radius = radius;
    s.damage = explosionDamage;
    s.blastForce = blastForce;
    s.mask = static_cast<uint32_t>(blastMask);
    destructibles::detail::RunBlast(gameObject(), s,
                                    {explosionDamageAmt, hitCollider, hitRigidbody});

    if (auto* boom = gameObject().GetComponent<BoomBox>()) boom->Explode();
    if (auto* marker = gameObject().GetComponent<plat::MinimapMarker>()) marker->RemoveNow();
    CountOff();
}

void ExplodeableObject::CountOff() {
    if (Constants::targetsToDestroy <= 0) return;
    --Constants::targetsToDestroy;
    eng::Log::Error("Targets  " + std::to_string(Constants::targetsToDestroy));
    if (Constants::targetsToDestroy != 0) return;
    eng::Log::Error("OBjective Targets Complete");
    Constants::allTargetsDestroyed = true;
    if (eng::GameObject* gm = eng::FindWithTag("GameManager"))
        if (auto* manager = gm->GetComponent<GameManager>()) manager->UpdateStatus();
}

void ExplodeableObject::ResetExplosiveObject() {
    detonated = false;
    audioPlayed = false;
    hitPoints = initialHitPoints;
    destructibles::detail::ShowRenderers(gameObject(), hiddenRenderers_);
}
