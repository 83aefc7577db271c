/*
 * Walks a hostage to its goal and decides when the player's presence in a trigger sends it on. A
 * trigger that fires calls MoveTo, which only records the order; Frame then carries it out step by
 * step, asking NextPoint where to head. The following flag ties the two together: while it is set,
 * no trigger for that hostage is ready, and arrival clears it.
 */
#include "platform/Hostage.h"

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "platform/DamageReceivers.h"
#include "platform/LevelNavigation.h"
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
    eng::Vec3 left = goal_ - pos;
    left.y = 0;
    // Arrival is measured on the level to the goal itself, not to a path corner, so a difference
    // in height cannot keep the hostage following.
    if (left.Length() <= arriveDistance) {
        following_ = false;
        return;
    }
    eng::Vec3 to = NextPoint() - pos;
    to.y = 0;
    float dist = to.Length();
    float step = (run_ ? runSpeed : walkSpeed) * eng::Time::deltaTime();
    if (step <= 0 || dist < 1e-4f) return;
    eng::Vec3 dir = to / dist;
    // The step is capped at the distance left: at 3.5 m/s a 0.1 s frame allows 0.35 m, but a point
    // 0.31 m away is not overrun.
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
    path_.clear();
    corner_ = 0;
    // Zero makes the next NextPoint call look for a path at once instead of waiting out the second
    // begun for an earlier goal.
    repathAt_ = 0;
}

eng::Vec3 Hostage::NextPoint() {
    const double now = eng::Time::time();
    const eng::Vec3 here = transform().position();
    // A path now and then, so that one pushed off its way finds it again.
    if (now >= repathAt_) {
        repathAt_ = now + 1.0;
        path_.clear();
        corner_ = 0;
        if (const eng::NavMesh* nav = LevelNavigation::Get()) nav->FindPath(here, goal_, path_);
    }
    // Corners within 0.3 m are passed for good until the next path; with an empty path the goal
    // itself is returned.
    while (corner_ < path_.size()) {
        eng::Vec3 to = path_[corner_] - here;
        to.y = 0;
        if (to.Length() > 0.3f) return path_[corner_];
        ++corner_;
    }
    return goal_;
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
    // Without a goal the hostage is sent to where it stands, so its next frame counts as arrival
    // and lets the next trigger fire.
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
