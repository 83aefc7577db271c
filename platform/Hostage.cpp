#include "platform/Hostage.h"

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "platform/DamageReceivers.h"
#include "platform/PlayerBody.h"
#include "platform/hooks.h"

namespace plat {

BRASTION_COMPONENT(Hostage)
BRASTION_COMPONENT(RescueTrigger)

// ---- Hostage ----

void Hostage::Frame() {
    if (!following_) return;
    if (!alive()) {
        Stop();
        return;
    }
    eng::Vec3 pos = transform().position();
    eng::Vec3 to = goal_ - pos;
    to.y = 0;
    float dist = to.Length();
    if (dist <= arriveDistance) {
        following_ = false;
        return;
    }
    float step = (run_ ? runSpeed : walkSpeed) * eng::Time::deltaTime();
    if (step <= 0) return;
    eng::Vec3 dir = to / dist;
    eng::Vec3 move = dir * std::min(step, dist);
    transform().SetRotation(eng::Quat::LookRotation(dir));
    if (auto* body = gameObject().GetComponent<eng::CharacterBody>())
        body->Move(move + eng::Vec3{0, -0.05f, 0});
    else
        transform().Translate(move);
}

void Hostage::MoveTo(eng::Vec3 goal, bool run) {
    goal_ = goal;
    run_ = run;
    following_ = true;
}

void Hostage::Stop() {
    following_ = false;
}

bool Hostage::alive() const {
    auto* health = gameObject().GetComponent<CharacterDamage>();
    return !health || !health->dead();
}

// ---- RescueTrigger ----

void RescueTrigger::TriggerEnter(eng::Collider& other) {
    if (PlayerBody* b = other.gameObject().GetComponentInParent<PlayerBody>()) PlayerInside(*b);
}

void RescueTrigger::TriggerStay(eng::Collider& other) {
    // The player may already stand inside when the hostage arrives from its last goal.
    if (!Ready()) return;
    if (PlayerBody* b = other.gameObject().GetComponentInParent<PlayerBody>()) PlayerInside(*b);
}

bool RescueTrigger::Ready() const {
    Hostage* h = hostage.get();
    return isActiveAndEnabled() && !fired_ && h && h->alive() && !h->following();
}

bool RescueTrigger::PlayerInside(PlayerBody& body) {
    if (body.dead() || !Ready()) return false;
    Hostage* h = hostage.get();
    fired_ = true;
    eng::GameObject* g = goal.get();
    h->MoveTo(g ? g->transform.position() : h->transform().position(), run);
    if (!followSounds.empty()) {
        int i = eng::Random::Range(0, static_cast<int>(followSounds.size()));
        const eng::ClipRef& clip = followSounds[static_cast<size_t>(i)];
        if (!clip.empty()) eng::AudioSource::PlayClipAtPoint(clip, h->transform().position());
    }
    if (RescueTrigger* next = nextTrigger.get()) {
        next->gameObject().SetActive(true);
        next->SetEnabled(true);
    }
    eng::Ref<eng::GameObject> hostageObject(&h->gameObject());
    Hooks().hostageRescue.Run(*hostageObject);
    return true;
}

}  // namespace plat
