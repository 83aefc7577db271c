#include "destructibles/ExplosiveObject.h"

#include "destructibles/detail/Blast.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/Arrow.h"
#include "platform/BulletMark.h"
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
    // collider for its next use. Without a collider its body would fall through the floor while
    // the sound plays, so the body stops where it is.
    if (found > 0 && objectPoolIndex == 0)
        if (auto* c = gameObject().GetComponent<eng::Collider>()) {
            c->SetEnabled(false);
            if (auto* rb = gameObject().GetComponent<eng::Rigidbody>()) rb->SetKinematic(true);
        }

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
    FreeStuckItems();
    eng::Destroy(&gameObject());
}

void ExplosiveObject::FreeStuckItems() {
    // The marks and arrows hanging under the object, inactive ones included; not the object's
    // own components.
    std::vector<plat::BulletMark*> marks;
    std::vector<plat::Arrow*> arrows;
    for (eng::Transform* child : transform().children()) {
        for (plat::BulletMark* m :
             child->gameObject().GetComponentsInChildren<plat::BulletMark>(true))
            marks.push_back(m);
        for (plat::Arrow* a : child->gameObject().GetComponentsInChildren<plat::Arrow>(true))
            arrows.push_back(a);
    }
    // The blast hid everything under the object; what is freed is seen again once active.
    auto reveal = [this](eng::GameObject& item) {
        for (auto& r : hiddenRenderers_)
            for (eng::Transform* t = r ? &r->transform() : nullptr; t; t = t->parent())
                if (t == &item.transform) {
                    r->SetEnabled(true);
                    break;
                }
    };

    plat::ObjectPool* pool = marks.empty() ? nullptr : plat::ObjectPool::Instance();
    if (!marks.empty() && !pool)
        eng::Log::Warning("ExplosiveObject on " + gameObject().name +
                          ": no object pool to keep its bullet marks; they are put away loose");
    for (plat::BulletMark* m : marks) {
        eng::GameObject& holder = m->holderObject();
        holder.transform.SetParent(pool ? &pool->transform() : nullptr, true);
        reveal(holder);
        holder.SetActive(false);
        m->gameObject().SetActive(false);
    }
    for (plat::Arrow* a : arrows) {
        eng::GameObject& o = a->gameObject();
        o.transform.SetParent(nullptr, true);
        if (auto* rb = o.GetComponent<eng::Rigidbody>()) rb->SetKinematic(false);
        if (auto* box = o.GetComponent<eng::BoxCollider>()) box->isTrigger = false;
        o.SetTag("Usable");
        a->SetFalling();
        reveal(o);
    }
}

void ExplosiveObject::ResetExplosiveObject() {
    detonated = false;
    audioPlayed = false;
    hitPoints = initialHitPoints;
    destructibles::detail::ShowRenderers(gameObject(), hiddenRenderers_);
}
