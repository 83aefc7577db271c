// What the two explosives share: hit points that a blast follows once they run out, after a
// short delay; the player's effects component, found one second after start; the blast itself;
// and the reset to the armed state. ExplodeableObject (mission targets) and ExplosiveObject
// (drums, grenades) add what they do besides.
#pragma once

#include <vector>

#include "destructibles/detail/Blast.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/sequence.h"
#include "platform/ImpactEffects.h"
#include "platform/damage.h"

namespace destructibles::detail {

class Explosive : public plat::DamageReceiver {
public:
    // The player's effects component; found one second after start.
    eng::Ref<plat::ImpactEffects> effectsComponent;
    float hitPoints = 0;

protected:
    // The hit points of the first frame: what a reset restores.
    float initialHitPoints = 0;

public:
    float explosionDamage = 200;  // at the centre of the blast
    float damageDelay = 0.2f;     // seconds (scaled) from the fatal hit to the blast

protected:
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
    // The explosion sound, on the same object.
    eng::Ref<eng::AudioSource> aSource;
    // Working values of the blast: the struck body's collider and rigid body.
    eng::Ref<eng::Collider> hitCollider;
    eng::Ref<eng::Rigidbody> hitRigidbody;

    BRASTION_FIELDS(Explosive, effectsComponent, hitPoints, initialHitPoints, explosionDamage,
                    damageDelay, explosionDamageAmt, blastForce, radius, blastMask, detonated,
                    audioPlayed, aSource, hitCollider, hitRigidbody)
    BRASTION_HANDLERS(Explosive, ApplyDamage, ResetExplosiveObject)

    void FirstFrame() override;
    // Takes damage; triggers the blast when the hit points reach 0.
    void ApplyDamage(float damage);
    // Fetches the player's effects component one second after start, unless one is set.
    eng::Sequence ExplosiveDrum();
    // Back to the armed state: full hit points, visible, able to blow up again.
    void ResetExplosiveObject();

    bool IsStanding() const override { return !detonated; }
    float CurrentHitPoints() const override { return hitPoints; }
    float initialHitPointsValue() const { return initialHitPoints; }

protected:
    explicit Explosive(float startHitPoints)
        : hitPoints(startHitPoints), initialHitPoints(startHitPoints) {}
    // Told after every hit, the hit points already lowered.
    virtual void Damaged() {}
    // The blast, `damageDelay` after the fatal hit. Started only by ApplyDamage.
    virtual eng::Sequence Detonate() = 0;
    // The position of the blast (the object's, now): the framework's explosion there, large or
    // not, and the object's shape hidden.
    eng::Vec3 ShowExplosion(bool large);
    // The blast at `centre` with this explosive's numbers; the colliders the query found.
    size_t Blast(eng::Vec3 centre, BlastSource source);

    // The renderers the blast switched off, switched on again by a reset.
    std::vector<eng::Ref<eng::Renderer>> hiddenRenderers_;
};

}  // namespace destructibles::detail
