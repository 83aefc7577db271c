/*
 * Damage and Heal change the hit points and report them through hooks; when none are left, Damage
 * calls Die, which runs the death hook and schedules AfterDeath. Hooks run outside code that may
 * destroy this component, so Damage and Die test a Ref to it before going on. Separately,
 * ShowHitSide stamps a time for a side and DrawGui turns the stamps into fading arcs.
 */
#include "platform/PlayerBody.h"

#include <algorithm>
#include <cmath>

#include "engine/gui.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "platform/ImpactEffects.h"
#include "platform/ScreenFade.h"
#include "platform/Tags.h"
#include "platform/WeaponSet.h"
#include "platform/hooks.h"

namespace plat {

BRASTION_COMPONENT(PlayerBody)

void PlayerBody::FirstFrame() {
    if (eng::Time::timeScale() != 1) eng::Time::SetTimeScale(1);
    FeedHitPoints();
}

void PlayerBody::Heal(float amount, bool /*hungerThirst*/) {
    if (dead_ || amount <= 0 || hitPoints >= maxHitPoints) return;
    hitPoints = std::min(maxHitPoints, hitPoints + amount);
    FeedHitPoints();
}

void PlayerBody::Damage(float amount) {
    if (dead_ || amount <= 0) return;
    hitPoints = std::max(0.0f, hitPoints - amount);
    // The hook sees the lowered hit points before death is decided. If it destroys the body,
    // `self` tests false and no member is touched. If it heals a body from 0 to 10, the check
    // below reads 10 and Die is not called.
    eng::Ref<PlayerBody> self(this);
    Hooks().playerDamaged.Run(*this, amount);
    if (!self) return;
    FeedHitPoints();
    if (hitPoints <= 0) Die();
}

void PlayerBody::Die() {
    if (dead_) return;
    // Set before the hook runs, so damage or healing from inside it returns at once and the death
    // is reported a single time.
    dead_ = true;
    eng::Ref<PlayerBody> self(this);
    Hooks().playerDeath.Run(*this);
    // Delayed calls outlive a deactivation of the player, which the death report may cause.
    if (self) Invoke(&PlayerBody::AfterDeath, afterDeathDelay);
}

void PlayerBody::AfterDeath() {
    afterDeathDone_ = true;
    // A dead body fires no more: its weapons go away and the screen fades out.
    if (eng::GameObject* root = weaponRoot.get(); root && root->activeSelf())
        root->SetActive(false);
    if (ScreenFade* fade = deathFade.get()) {
        fade->fadeOutSeconds = 0;
        fade->FadeIn({0, 0, 0, 1}, 1);
    }
    Hooks().afterPlayerDeath.Run(*this);
}

void PlayerBody::FeedHitPoints() {
    Hooks().playerHitPoints.Run(hitPoints);
}

void PlayerBody::ShowHitSide(HitSide side) {
    // Stamped in real time, so the arc fades even while the time scale is 0, and stamped before
    // the marker test, so a side without a marker still gets its arc.
    hitSideAt_[static_cast<size_t>(side)] = eng::Time::realtimeSinceStartup();
    // Listed in the order of HitSide, whose value is the index here and in hitSideAt_; reordering
    // one alone would light the wrong edge.
    const eng::Ref<ScreenFade>* markers[] = {&frontMarker, &backMarker, &leftMarker, &rightMarker};
    ScreenFade* marker = markers[static_cast<size_t>(side)]->get();
    painColor.a = std::min(1.0f, painColor.a + eng::Random::Range(0.0f, 0.1f));
    if (!marker) return;
    marker->gameObject().SetActive(true);
    marker->FadeIn(painColor, 1);
}

double PlayerBody::SinceHitFrom(HitSide side) const {
    return eng::Time::realtimeSinceStartup() - hitSideAt_[static_cast<size_t>(side)];
}

void PlayerBody::DrawGui(eng::Gui& gui) {
    if (dead_) return;
    // Where the hits came from: a red arc on that side of the screen that fades in a second.
    const eng::Vec2 centre{eng::kReferenceWidth / 2, eng::kReferenceHeight / 2};
    struct Arc {
        HitSide side;
        float from, to;  // degrees clockwise from the top of the screen
    };
    for (Arc a : {Arc{HitSide::Front, -35, 35}, Arc{HitSide::Right, 55, 125},
                  Arc{HitSide::Back, 145, 215}, Arc{HitSide::Left, 235, 305}}) {
        // Sides not yet hit hold -1e9, which makes t huge and skips them. At t = 0.25 alpha is
        // 0.75, so the two arcs are drawn at opacity 0.6 and 0.375.
        double t = SinceHitFrom(a.side);
        if (t < 0 || t >= 1) continue;
        float alpha = static_cast<float>(1 - t);
        gui.Arc(centre, 230, a.from, a.to, 10, eng::Color{0.9f, 0.1f, 0.05f, 0.8f * alpha});
        gui.Arc(centre, 244, a.from + 8, a.to - 8, 5, eng::Color{0.9f, 0.1f, 0.05f, 0.5f * alpha});
    }
}

WeaponSet* PlayerBody::weaponSet() const {
    eng::GameObject* root = weaponRoot.get();
    // Inactive objects are searched too, so the set is still found after AfterDeath has switched
    // the root off.
    return root ? root->GetComponentInChildren<WeaponSet>(true) : nullptr;
}

eng::CharacterBody* PlayerBody::characterBody() const {
    return characterBody_.Get([this] { return gameObject().GetComponent<eng::CharacterBody>(); });
}

PlayerBody* PlayerBody::Find() {
    static eng::KeptLookup<PlayerBody> kept;
    return kept.Get([] {
        if (eng::GameObject* p = eng::FindWithTag(plat::tags::kPlayer))
            if (auto* b = p->GetComponentInChildren<PlayerBody>()) return b;
        return eng::World::Get().FindObjectOfType<PlayerBody>();
    });
}

PlayerBody* PlayerBody::FindIncludingInactive() {
    // Kept apart from the lookup in Find, so a body found here while inactive is not handed to
    // Find's callers.
    static eng::KeptLookup<PlayerBody> kept;
    return kept.Get([] {
        for (eng::GameObject* p : eng::World::Get().AllWithTag(plat::tags::kPlayer))
            if (auto* b = p->GetComponentInChildren<PlayerBody>(true)) return b;
        return eng::World::Get().FindObjectOfType<PlayerBody>(true);
    });
}

}  // namespace plat
