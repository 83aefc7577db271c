#include "destructibles/ExplosiveObject.h"

#include "destructibles/detail/Blast.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/CameraControl.h"
#include "platform/ObjectPool.h"
#include "platform/PlayerBody.h"

BRASTION_COMPONENT(ExplosiveObject)

namespace {

// The effects component the framework's player references, reached through the main camera.
plat::ImpactEffects* PlayerEffects() {
    if (plat::CameraControl* cam = plat::CameraControl::OfMainCamera())
        if (plat::PlayerBody* body = cam->playerBody()) return body->effects.get();
    return nullptr;
}

// How often the end of the explosion sound is tested, in scaled seconds.
constexpr double kSoundPoll = 0.2;

}  // namespace

void ExplosiveObject::Fields(eng::FieldMap& f) {
    f("effectsComponent", effectsComponent);
    f("hitPoints", hitPoints);
    f("initialHitPoints", initialHitPoints);
    f("explosionDamage", explosionDamage);
    f("damageDelay", damageDelay);
    f("explosionDamageAmt", explosionDamageAmt);
    f("blastForce", blastForce);
    f("radius", radius);
    f("blastMask", blastMask);
    f("detonated", detonated);
    f("audioPlayed", audioPlayed);
    f("objectPoolIndex", objectPoolIndex);
    f("aSource", aSource);
    f("hitCollider", hitCollider);
    f("hitRigidbody", hitRigidbody);
}

void ExplosiveObject::Handlers(eng::HandlerMap& h) {
    h("ApplyDamage", &ExplosiveObject::ApplyDamage);
    h("ResetExplosiveObject", &ExplosiveObject::ResetExplosiveObject);
}

void ExplosiveObject::FirstFrame() {
    myTransform = &transform();
    initialHitPoints = hitPoints;
    aSource = gameObject().GetComponent<eng::AudioSource>();
    if (!aSource)
        eng::Log::Warning("ExplosiveObject on " + gameObject().name + " has no explosion sound");
    StartSequence(ExplosiveDrum());
}

eng::Sequence ExplosiveObject::ExplosiveDrum() {
    co_await eng::Seconds{1};
    if (!effectsComponent) effectsComponent = PlayerEffects();
}

void ExplosiveObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    if (!detonated && hitPoints <= 0) {
        detonated = true;
        StartSequence(Detonate());
    }
}

eng::Sequence ExplosiveObject::Detonate() {
    co_await eng::Seconds{damageDelay};
    eng::Transform& self = myTransform ? *myTransform : transform();
    const eng::Vec3 P = self.position();
    // Before the effects component is found the blast shows no framework effect.
    if (plat::ImpactEffects* fx = effectsComponent.get()) fx->SpawnExplosion(P);
    hiddenRenderers_ = destructibles::detail::HideRenderers(gameObject());

    if (eng::AudioSource* sound = aSource.get()) {
        const float scale = eng::Time::timeScale();
        sound->pitch = eng::Random::Range(0.75f * scale, 1.0f * scale);
        sound->Play();
    }
    // Set also without a sound, so the object does not wait for one forever.
    audioPlayed = true;

    destructibles::detail::BlastSettings s;
    s.source = destructibles::detail::BlastSource::Explosive;
    s.centre = P;
    s.radius = radius;
    s.damage = explosionDamage;
    s.blastForce = blastForce;
    s.mask = static_cast<uint32_t>(blastMask);
    const size_t found = destructibles::detail::RunBlast(
        gameObject(), s, {explosionDamageAmt, hitCollider, hitRigidbody});
    // A scene-placed explosive stops being solid once its blast is done; a pooled one keeps its
    // collider for its next use.
    if (found > 0 && objectPoolIndex == 0)
        if (auto* c = gameObject().GetComponent<eng::Collider>()) c->SetEnabled(false);

    StartSequence(DetectDestroyed());
}

eng::Sequence ExplosiveObject::DetectDestroyed() {
    while (!audioPlayed || (aSource && aSource->isPlaying()))
        co_await eng::Seconds{kSoundPoll};
    if (objectPoolIndex != 0) {
        ResetExplosiveObject();
        if (plat::ObjectPool* pool = plat::ObjectPool::Instance()) {
            pool->Recycle(objectPoolIndex, gameObject());
            co_return;
        }
        eng::Log::Warning("ExplosiveObject on " + gameObject().name +
                          ": no object pool to take it back; destroying it");
        eng::Destroy(&gameObject());
        co_return;
    }
    // Nothing of the framework sticks to props here (its hit effects stand free and it shoots no
    // arrows), so what hangs under the object is its own and goes with it.
    eng::Destroy(&gameObject());
}

void ExplosiveObject::ResetExplosiveObject() {
    detonated = false;
    audioPlayed = false;
    hitPoints = initialHitPoints;
    destructibles::detail::ShowRenderers(gameObject(), hiddenRenderers_);
}
