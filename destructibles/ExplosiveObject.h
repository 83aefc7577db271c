// A plain explosive: drums and similar props in the level, and the framework's grenades, which
// detonate through the explosive on the same object. When its hit points run out it blasts after
// a short delay and plays its own explosion sound; once the sound has finished it goes back to the
// object pool, armed again, or (placed in the scene) is destroyed.
#pragma once

#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/physics/physics.h"
#include "engine/render.h"
#include "engine/sequence.h"
#include "platform/ImpactEffects.h"
#include "platform/damage.h"

class ExplosiveObject : public plat::DamageReceiver {
public:
    // The player's effects component; found one second after start.
    eng::Ref<plat::ImpactEffects> effectsComponent;
    float hitPoints = 100;

private:
    // The hit points of the first frame: what a reset restores.
    float initialHitPoints = 100;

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
    // 0: placed in the scene, destroyed after use; else its registration index in the object
    // pool, under which it is recycled.
    int objectPoolIndex = 0;
    // The explosion sound, on the same object.
    eng::Ref<eng::AudioSource> aSource;
    // Working values of the blast: the struck body's collider and rigid body.
    eng::Ref<eng::Collider> hitCollider;
    eng::Ref<eng::Rigidbody> hitRigidbody;

    BRASTION_FIELDS(ExplosiveObject, effectsComponent, hitPoints, initialHitPoints, explosionDamage,
                    damageDelay, explosionDamageAmt, blastForce, radius, blastMask, detonated,
                    audioPlayed, objectPoolIndex, aSource, hitCollider, hitRigidbody)
    BRASTION_HANDLERS(ExplosiveObject, ApplyDamage, ResetExplosiveObject)
    void FirstFrame() override;

    // Takes damage; triggers the blast when the hit points reach 0.
    void ApplyDamage(float damage);
    // The blast, `damageDelay` after the fatal hit. Started only by ApplyDamage.
    eng::Sequence Detonate();
    // Fetches the player's effects component one second after start, unless one is set.
    eng::Sequence ExplosiveDrum();
    // Waits for the explosion sound to end, then recycles or destroys the object.
    eng::Sequence DetectDestroyed();
    // Back to the armed state: full hit points, visible, able to blow up again.
    void ResetExplosiveObject();

    // Weapon hits, arrows, enemy shots, mines and the grenade's fuse all reach it.
    void ReceiveDamage(const plat::DamageInfo& info) override { ApplyDamage(info.amount); }
    bool IsStanding() const override { return !detonated; }
    float CurrentHitPoints() const override { return hitPoints; }

    float initialHitPointsValue() const { return initialHitPoints; }

private:
    // Frees what is stuck to the object before it is destroyed: its bullet marks go, put away,
    // under the object pool; its arrows drop loose, for the player to pick up.
    void FreeStuckItems();
    // The renderers the blast switched off, switched on again by a reset.
    std::vector<eng::Ref<eng::Renderer>> hiddenRenderers_;
};
