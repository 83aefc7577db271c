#include "destructibles/ExplosiveObject.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/Arrow.h"
#include "platform/BulletMark.h"
#include "platform/ObjectPool.h"

BRASTION_COMPONENT(ExplosiveObject)

namespace {

// How often the end of the explosion sound is tested, in scaled seconds.
constexpr double kSoundPoll = 0.2;

}  // namespace

void ExplosiveObject::FirstFrame() {
    Explosive::FirstFrame();
    if (!aSource)
        eng::Log::Warning("ExplosiveObject on " + gameObject().name + " has no explosion sound");
}

eng::Sequence ExplosiveObject::Detonate() {
    co_await eng::Seconds{damageDelay};
    const eng::Vec3 P = ShowExplosion(false);
    if (eng::AudioSource* sound = aSource.get()) {
        const float scale = eng::Time::timeScale();
        sound->pitch = eng::Random::Range(0.75f * scale, 1.0f * scale);
        sound->Play();
    }
    // Set also without a sound, so the object does not wait for one forever.
    audioPlayed = true;

    const size_t found = Blast(P, destructibles::detail::BlastSource::Explosive);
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
