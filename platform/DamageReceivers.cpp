/*
 * Takes damage on behalf of characters, body parts, breakables, hanging props and mines, and
 * spreads blast damage to whatever receivers a blast reaches. Hits arrive as a DamageInfo through
 * ReceiveDamage, and the ApplyDamage forms lead to the same handling. A body part scales the hit
 * and hands it up to its character, which in turn leaves it to an EnemyAI on the same object. A
 * blast runs within the call that starts it, so one mine can set off another before its own blast
 * is done. One-way flags (dead_, broken_, falling_, exploded_) are set before the consequences
 * follow, so those run once.
 */
#include "platform/DamageReceivers.h"

#include <algorithm>
#include <vector>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "platform/EnemyAI.h"
#include "platform/Hostage.h"
#include "platform/ImpactEffects.h"
#include "platform/PlayerBody.h"
#include "platform/hooks.h"

namespace plat {

BRASTION_COMPONENT(CharacterDamage)
BRASTION_COMPONENT(LocationDamage)
BRASTION_COMPONENT(BreakableObject)
BRASTION_COMPONENT(HangingProp)
BRASTION_COMPONENT(LandMine)

namespace {

// Explosion wins over fromPlayer when choosing the kind: a player's grenade gives
// DamageKind::Explosion, while info.fromPlayer still says true.
DamageInfo MakeInfo(float amount, eng::Vec3 attackDir, eng::Vec3 attackerPos,
                    eng::GameObject* attacker, bool fromPlayer, bool explosion) {
    DamageInfo info;
    info.amount = amount;
    info.kind = explosion ? DamageKind::Explosion
                          : (fromPlayer ? DamageKind::Weapon : DamageKind::EnemyShot);
    info.direction = attackDir;
    info.attackerPosition = attackerPos;
    info.attacker = attacker;
    info.fromPlayer = fromPlayer;
    return info;
}

}  // namespace

// ---- CharacterDamage ----

void CharacterDamage::ApplyDamage(float amount, eng::Vec3 attackDir, eng::Vec3 attackerPos,
                                  eng::GameObject* attacker, bool fromPlayer, bool explosion) {
    ReceiveDamage(MakeInfo(amount, attackDir, attackerPos, attacker, fromPlayer, explosion));
}

void CharacterDamage::ReceiveDamage(const DamageInfo& info) {
    if (EnemyAI* ai = gameObject().GetComponent<EnemyAI>()) {
        ai->TakeDamage(info.amount, info);
        return;
    }
    // Once dead_ is set further hits stop here, so a hostage's death is reported once. Negative
    // amounts would otherwise heal.
    if (dead_ || info.amount <= 0) return;
    hitPoints -= info.amount;
    if (hitPoints <= 0) Died();
}

bool CharacterDamage::IsStanding() const {
    if (EnemyAI* ai = gameObject().GetComponent<EnemyAI>()) return !ai->dead();
    return !dead_;
}

// With an EnemyAI present the hitPoints field here is never reduced, so the AI's own value is the
// one to report.
float CharacterDamage::CurrentHitPoints() const {
    if (EnemyAI* ai = gameObject().GetComponent<EnemyAI>()) return ai->hitPoints;
    return hitPoints;
}

void CharacterDamage::Died() {
    dead_ = true;
    hitPoints = std::min(hitPoints, 0.0f);
    if (Hostage* h = gameObject().GetComponent<Hostage>()) {
        // The body stays; the game hears of the death 2 seconds later.
        h->Stop();
        // The return below skips removeDelay, which therefore has no effect on a hostage.
        Invoke(&CharacterDamage::ReportHostageDeath, 2);
        return;
    }
    if (removeDelay >= 0) eng::Destroy(&gameObject(), removeDelay);
}

void CharacterDamage::ReportHostageDeath() {
    Hooks().hostageDeath.Run();
}

// ---- LocationDamage ----

void LocationDamage::ApplyDamage(float amount, eng::Vec3 attackDir, eng::Vec3 attackerPos,
                                 eng::GameObject* attacker, bool fromPlayer, bool explosion) {
    ReceiveDamage(MakeInfo(amount, attackDir, attackerPos, attacker, fromPlayer, explosion));
}

// Scales a copy, so the caller's info stays as it was: 30 damage at multiplier 2 arrives as 60.
// CharacterDamage is tried first and ends the search, because it forwards to an EnemyAI beside it;
// going on to the AI as well would count the hit twice.
void LocationDamage::ReceiveDamage(const DamageInfo& info) {
    DamageInfo scaled = info;
    scaled.amount = info.amount * multiplier;
    if (auto* body = gameObject().GetComponentInParent<CharacterDamage>()) {
        body->ReceiveDamage(scaled);
        return;
    }
    if (auto* ai = gameObject().GetComponentInParent<EnemyAI>())
        ai->TakeDamage(scaled.amount, scaled);
}

bool LocationDamage::IsStanding() const {
    if (auto* body = gameObject().GetComponentInParent<CharacterDamage>())
        return body->IsStanding();
    if (auto* ai = gameObject().GetComponentInParent<EnemyAI>()) return !ai->dead();
    return false;
}

// ---- BreakableObject ----

void BreakableObject::ApplyDamage(float amount) {
    // Hits that arrive after the break must not place a second brokenTemplate. Reaching exactly
    // zero breaks it: 50 hit points go with hits of 30 and 20.
    if (broken_ || amount <= 0) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    broken_ = true;
    eng::Vec3 p = transform().position();
    if (!brokenTemplate.empty())
        eng::World::Get().Instantiate(brokenTemplate, p, transform().rotation());
    if (!breakSound.empty()) eng::AudioSource::PlayClipAtPoint(breakSound, p);
    eng::Destroy(&gameObject());
}

// ---- HangingProp ----

void HangingProp::ApplyDamage(float amount) {
    // The size of the hit doesn't matter, as long as it is above zero.
    if (falling_ || amount <= 0) return;
    falling_ = true;
    if (transform().parent()) transform().SetParent(nullptr, true);
    if (auto* rb = gameObject().GetComponent<eng::Rigidbody>()) {
        rb->useGravity = true;
        rb->SetKinematic(false);
    }
}

// ---- LandMine ----

void LandMine::TriggerEnter(eng::Collider& other) {
    // Any collider with a rigid body attached sets the mine off too, so a crate pushed onto it is
    // enough; plain level geometry is not.
    eng::GameObject& o = other.gameObject();
    if (o.GetComponentInParent<PlayerBody>() || o.GetComponentInParent<EnemyAI>() ||
        o.GetComponentInParent<eng::CharacterBody>() || other.attachedRigidbody())
        Explode();
}

void LandMine::ApplyDamage(float amount) {
    if (amount > 0) Explode();
}

void LandMine::ReceiveDamage(const DamageInfo& info) {
    ApplyDamage(info.amount);
}

// exploded_ must be set before the blast: a second mine caught in it explodes at once and its
// blast can reach back here. The blast may also remove this object, hence the copied centre and
// the check of self before destroying it.
void LandMine::Explode() {
    if (exploded_) return;
    exploded_ = true;
    const eng::Vec3 centre = transform().position();
    eng::Ref<eng::GameObject> self(&gameObject());
    SpawnEffect(explosionEffect, centre, {});
    BlastAt(centre, explosionDamage, radius, blastForce, DamageKind::Mine, self.get());
    if (self) eng::Destroy(self.get());
}

void BlastAt(eng::Vec3 centre, float damage, float radius, float force, DamageKind kind,
             eng::GameObject* source) {
    eng::Ref<eng::GameObject> from(source);
    std::vector<eng::Ref<DamageReceiver>> struck;
    std::vector<eng::Ref<eng::Rigidbody>> pushed;
    eng::BlastQuery q;
    q.centre = centre;
    q.radius = radius;
    q.source = source;
    // The noise goes first because it points enemies at the centre. Those the blast then hurts are
    // alerted again by TakeDamage, towards the player if there is one, and that later alert has to
    // stand.
    EnemyAI::HearNoise(centre, EnemyAI::kExplosionLoudness);
    eng::Physics::Blast(q, [&](const eng::BlastReach& reach) {
        const float amount = damage * reach.share;
        // Too weak a reach skips the push as well as the damage: 150 at a share of 0.005 is 0.75,
        // so nothing happens.
        if (amount < 1) return;
        eng::Ref<eng::Collider> collider(&reach.collider);
        DamageReceiver* r = ReceiverOf(reach.body);
        if (r && (!source || &r->gameObject() != source) &&
            std::none_of(struck.begin(), struck.end(), [&](auto& s) { return s.get() == r; })) {
            struck.emplace_back(r);
            DamageInfo info;
            info.amount = amount;
            info.kind = kind;
            info.point = reach.pivot;
            info.direction = (reach.pivot - centre).Normalized();
            info.attackerPosition = centre;
            info.attacker = from;
            r->ReceiveDamage(info);
        }
        // The damage just dealt may have destroyed the collider, so it is looked up again through
        // the reference. Pushing after the damage also lets a hanging prop, no longer kinematic by
        // now, be thrown by the blast that loosened it.
        eng::Collider* still = collider.get();
        eng::Rigidbody* rb = still ? still->attachedRigidbody() : nullptr;
        if (rb &&
            std::none_of(pushed.begin(), pushed.end(), [&](auto& p) { return p.get() == rb; })) {
            pushed.emplace_back(rb);
            // An impulse is divided by mass, so multiplying by mass gives light and heavy bodies
            // the same change of speed: force 10 on a mass of 2 is an impulse of 20, again 10 in
            // speed before any falloff.
            rb->AddExplosionForce(force * rb->mass, centre, radius, 1, eng::ForceMode::Impulse);
        }
    });
}

}  // namespace plat
