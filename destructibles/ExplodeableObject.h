// A mission target (rocket launcher, radar, gun, truck): takes the player's weapon hits and
// blasts, shows its hit points on a health bar and, when they run out, blasts after a short delay,
// hands the show to its BoomBox, removes its minimap marker and counts itself off the target
// objective, telling the mission controller when the last target is gone. Afterwards it stays in
// the scene, invisible and solid, unless its BoomBox removes it.
#pragma once

#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/physics/physics.h"
#include "engine/render.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "platform/ImpactEffects.h"
#include "platform/damage.h"

class ExplodeableObject : public plat::DamageReceiver {
public:
    // The player's effects component; found one second after start.
    eng::Ref<plat::ImpactEffects> effectsComponent;
    float hitPoints = 0;

private:
    // The hit points of the first frame: the health bar's full value and what a reset restores.
    float initialHitPoints = 0;

public:
    float explosionDamage = 200;  // at the centre of the blast
    float damageDelay = 0.2f;     // seconds (scaled) from the fatal hit to the blast

private:
    // Damage computed for the body the blast is handling.
    float explosionDamageAmt = 0;

public:
    float blastForce = 15;  // impulse per unit of the struck body's mass
    float radius = 7;
    // Layers the blast sees (bit n for layer n); -1 is every layer.
    int blastMask = 0;
    // The object's own transform, cached on the first frame.
    eng::Transform* myTransform = nullptr;
    bool detonated = false;
    bool audioPlayed = false;
    eng::Ref<eng::Image> healthBar;
    eng::Ref<eng::AudioSource> aSource;
    // Working values of the blast: the struck body's collider and rigid body.
    eng::Ref<eng::Collider> hitCollider;
    eng::Ref<eng::Rigidbody> hitRigidbody;

    BRASTION_FIELDS(ExplodeableObject, effectsComponent, hitPoints, initialHitPoints,
                    explosionDamage, damageDelay, explosionDamageAmt, blastForce, radius, blastMask,
                    detonated, audioPlayed, healthBar, aSource, hitCollider, hitRigidbody)
    BRASTION_HANDLERS(ExplodeableObject, ApplyDamage, ResetExplosiveObject)
    void FirstFrame() override;

    // Takes damage; triggers the blast when the hit points reach 0.
    void ApplyDamage(float damage);
    // The blast, `damageDelay` after the fatal hit. Started only by ApplyDamage.
    eng::Sequence Detonate();
    // Fetches the player's effects component one second after start, unless one is set.
    eng::Sequence ExplosiveDrum();
    // Back to the armed state.
    void ResetExplosiveObject();

    // Only the player's weapon hits reach a target from outside; blasts call ApplyDamage.
    void ReceiveDamage(const plat::DamageInfo& info) override;
    bool IsStanding() const override { return !detonated; }
    float CurrentHitPoints() const override { return hitPoints; }

    float initialHitPointsValue() const { return initialHitPoints; }

private:
    void CountOff();
    // The renderers the blast switched off, switched on again by a reset.
    std::vector<eng::Ref<eng::Renderer>> hiddenRenderers_;
};
