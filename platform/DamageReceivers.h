// The shooter framework's damage receivers other than the player body: characters (their whole
// body and per body part), breakable objects, hanging props that fall when hit, and land mines.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "platform/damage.h"

namespace plat {

// A character's health. On an enemy of the AI kit it passes the damage to the enemy's own health;
// on a hostage its death stops the hostage and, 2 seconds (scaled) later, runs the hostage-death
// hook; any other character is simply dead (its object deactivated after `removeDelay`).
class CharacterDamage : public DamageReceiver {
public:
    float hitPoints = 100;
    float removeDelay = 0;  // seconds; negative keeps the dead body
    BRASTION_FIELDS(CharacterDamage, hitPoints, removeDelay)
    // The explosion's form: amount, attack direction, attacker position and object, whether the
    // player dealt it and whether it is an explosion.
    void ApplyDamage(float amount, eng::Vec3 attackDir, eng::Vec3 attackerPos,
                     eng::GameObject* attacker, bool fromPlayer, bool explosion);
    void ReceiveDamage(const DamageInfo& info) override;
    bool IsStanding() const override;
    float CurrentHitPoints() const override;
    bool dead() const { return dead_; }

private:
    void Died();
    void ReportHostageDeath();
    bool dead_ = false;
};

// One body part: passes damage times `multiplier` to the CharacterDamage of the body (the nearest
// one on this object or a parent).
class LocationDamage : public DamageReceiver {
public:
    float multiplier = 1;
    BRASTION_FIELDS(LocationDamage, multiplier)
    void ApplyDamage(float amount, eng::Vec3 attackDir, eng::Vec3 attackerPos,
                     eng::GameObject* attacker, bool fromPlayer, bool explosion);
    void ReceiveDamage(const DamageInfo& info) override;
    bool IsStanding() const override;
};

// A breakable object: when its hit points run out it is replaced by `brokenTemplate` (if any),
// plays `breakSound` and goes.
class BreakableObject : public DamageReceiver {
public:
    float hitPoints = 50;
    eng::TemplateRef brokenTemplate;
    eng::ClipRef breakSound;
    BRASTION_FIELDS(BreakableObject, hitPoints, brokenTemplate, breakSound)
    void ApplyDamage(float amount);
    void ReceiveDamage(const DamageInfo& info) override { ApplyDamage(info.amount); }
    bool IsStanding() const override { return !broken_; }
    float CurrentHitPoints() const override { return hitPoints; }

private:
    bool broken_ = false;
};

// A hanging prop (a lamp, a sign): the first hit starts its fall; its rigid body, kinematic until
// then, is handed to gravity.
class HangingProp : public DamageReceiver {
public:
    void ApplyDamage(float amount);
    void ReceiveDamage(const DamageInfo& info) override { ApplyDamage(info.amount); }
    bool IsStanding() const override { return !falling_; }
    bool falling() const { return falling_; }

private:
    bool falling_ = false;
};

// A land mine: explodes when stepped on (a body entering its trigger) or when damaged; the blast
// damages receivers within `radius` (falling off with distance) and shows the explosion effect.
class LandMine : public DamageReceiver {
public:
    float explosionDamage = 150;
    float radius = 4;
    float blastForce = 10;
    eng::TemplateRef explosionEffect{"Effects/Explosion"};
    BRASTION_FIELDS(LandMine, explosionDamage, radius, blastForce, explosionEffect)
    void TriggerEnter(eng::Collider& other) override;
    void ApplyDamage(float amount);
    void ReceiveDamage(const DamageInfo& info) override;
    bool IsStanding() const override { return !exploded_; }
    void Explode();

private:
    bool exploded_ = false;
};

// A blast at `centre`: every receiver within `radius` (counted once however many colliders it has,
// `source` excluded) takes `damage` falling off linearly with the distance of its pivot, and every
// rigid body reached is pushed. Used by land mines and by grenades that carry no explosive of the
// game's own.
void BlastAt(eng::Vec3 centre, float damage, float radius, float force, DamageKind kind,
             eng::GameObject* source);

}  // namespace plat
