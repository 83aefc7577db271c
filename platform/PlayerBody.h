// The shooter framework's player body: hit points, heal and damage, the hit-side screen edge
// markers, death with the game's report and the framework's own after-death step. It sits on the
// object tagged "Player".
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/world.h"
#include "platform/damage.h"

namespace eng {
class CharacterBody;
}

namespace plat {

class ImpactEffects;
class ScreenFade;
class WeaponSet;

enum class HitSide { Front, Back, Left, Right };

class PlayerBody : public DamageReceiver {
public:
    float hitPoints = 100;
    float maxHitPoints = 100;
    // The weapon root (the object carrying the weapon set, "FPS Weapons").
    eng::Ref<eng::GameObject> weaponRoot;
    // The framework's effects (hit and explosion effects) that the player's weapons spawn.
    eng::Ref<ImpactEffects> effects;
    // Screen edge markers by side: top, bottom, left and right edge.
    eng::Ref<ScreenFade> frontMarker, backMarker, leftMarker, rightMarker;
    // Colour of the edge markers; its alpha rises by a random 0 to 0.1 at every marked hit.
    eng::Color painColor{0.6f, 0, 0, 0.3f};
    // Seconds (scaled) from death to the after-death step.
    float afterDeathDelay = 1.5f;
    // Faded in to black by the after-death step, when set.
    eng::Ref<ScreenFade> deathFade;

    BRASTION_FIELDS(PlayerBody, hitPoints, maxHitPoints, weaponRoot, effects, frontMarker,
                    backMarker, leftMarker, rightMarker, painColor, afterDeathDelay, deathFade)
    BRASTION_HANDLERS(PlayerBody, HealBy, Damage)
    // Sets the time scale to 1 (a scene reloaded from the pause menu starts stopped) and feeds
    // the starting hit points to the health bar.
    void FirstFrame() override;
    // The hit sides as arcs round the middle of the screen, fading over a second.
    void DrawGui(eng::Gui& gui) override;

    // Raises the hit points by `amount`, capped at the maximum. The hunger-and-thirst flag tells
    // a drink or a meal from a medikit; this body has no hunger or thirst, so it changes nothing.
    // A dead body is not healed.
    void Heal(float amount, bool hungerThirst = false);
    // The handler form of Heal (a medikit button): the flag false.
    void HealBy(float amount) { Heal(amount, false); }
    // Lowers the hit points by `amount` (not below 0), runs the "player damaged" hook and, when
    // they reach 0, dies. A dead body takes no more damage.
    void Damage(float amount);
    void ReceiveDamage(const DamageInfo& info) override { Damage(info.amount); }
    bool IsStanding() const override { return !dead_; }
    float CurrentHitPoints() const override { return hitPoints; }

    // Activates that side's edge marker and fades it in over 1 second in the pain colour, and
    // shows the side's arc.
    void ShowHitSide(HitSide side);
    // Real seconds since a hit from `side` was shown (large when none was).
    double SinceHitFrom(HitSide side) const;

    bool dead() const { return dead_; }
    bool afterDeathDone() const { return afterDeathDone_; }
    // The weapon set under the weapon root, if any.
    WeaponSet* weaponSet() const;
    // The character body on its object, if any (every enemy aims at it each frame).
    eng::CharacterBody* characterBody() const;

    // The body of the first active object tagged "Player", else of any active player body.
    static PlayerBody* Find();
    // As Find, but also sees inactive objects (the console's `print player`).
    static PlayerBody* FindIncludingInactive();

private:
    void Die();
    void AfterDeath();
    void FeedHitPoints();
    bool dead_ = false;
    bool afterDeathDone_ = false;
    double hitSideAt_[4] = {-1e9, -1e9, -1e9, -1e9};
    mutable eng::KeptLookup<eng::CharacterBody> characterBody_;
};

}  // namespace plat
