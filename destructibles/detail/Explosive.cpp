/*
 * Carries an explosive from its first hit to its blast and back. ApplyDamage lowers the hit points
 * and, once they run out, starts the subclass's Detonate sequence, which can call on ShowExplosion
 * for the visible part and Blast for the damage. The detonated flag and the list of hidden
 * renderers hold the state between the two, and ResetExplosiveObject undoes both.
 */
#include "destructibles/detail/Explosive.h"

#include "platform/CameraControl.h"
#include "platform/PlayerBody.h"

namespace destructibles::detail {

namespace {
// The effects component the framework's player references, reached through the main camera.
plat::ImpactEffects* PlayerEffects() {
    if (plat::CameraControl* cam = plat::CameraControl::OfMainCamera())
        if (plat::PlayerBody* body = cam->playerBody()) return body->effects.get();
    return nullptr;
}
}  // namespace

void Explosive::FirstFrame() {
    myTransform = &transform();
    // Taken here rather than in the constructor, so hit points set on the object before its first
    // frame are what a reset restores.
    initialHitPoints = hitPoints;
    aSource = gameObject().GetComponent<eng::AudioSource>();
    StartSequence(ExplosiveDrum());
}

eng::Sequence Explosive::ExplosiveDrum() {
    co_await eng::Seconds{1};
    if (!effectsComponent) effectsComponent = PlayerEffects();
}

void Explosive::ApplyDamage(float damage) {
    hitPoints -= damage;
    Damaged();
    // The flag is raised before the sequence starts, so hits during the delay cannot start a
    // second blast. From 100 hit points, hits of 60 leave 40, then -20, which detonates; a third
    // leaves -80 and starts nothing.
    if (!detonated && hitPoints <= 0) {
        detonated = true;
        StartSequence(Detonate());
    }
}

void Explosive::ResetExplosiveObject() {
    detonated = false;
    audioPlayed = false;
    hitPoints = initialHitPoints;
    ShowRenderers(gameObject(), hiddenRenderers_);
}

eng::Vec3 Explosive::ShowExplosion(bool large) {
    eng::Transform& self = myTransform ? *myTransform : transform();
    const eng::Vec3 P = self.position();
    // Before the effects component is found the blast shows no framework effect.
    if (plat::ImpactEffects* fx = effectsComponent.get()) {
        if (large)
            fx->SpawnLargeExplosion(P);
        else
            fx->SpawnExplosion(P);
    }
    hiddenRenderers_ = HideRenderers(gameObject());
    return P;
}

size_t Explosive::Blast(eng::Vec3 centre, BlastSource source) {
    BlastSettings s;
    s.source = source;
    s.centre = centre;
    s.radius = radius;
    s.damage = explosionDamage;
    s.blastForce = blastForce;
    s.mask = static_cast<uint32_t>(blastMask);
    return RunBlast(gameObject(), s, {explosionDamageAmt, hitCollider, hitRigidbody});
}

}  // namespace destructibles::detail
