/*
 * Carries out the blast shared by both kinds of explosive and hides or restores an object's
 * renderers. RunBlast alerts enemies, then handles each body reached in turn: damage by layer
 * first, then a push if the body and the explosive both outlived the damage. HideRenderers and
 * ShowRenderers work as a pair, the list returned by the first being what the second switches back
 * on.
 */
#include "destructibles/detail/Blast.h"

#include <algorithm>
#include <vector>

#include "destructibles/ExplodeableObject.h"
#include "destructibles/ExplosiveObject.h"
#include "platform/DamageReceivers.h"
#include "platform/EnemyAI.h"
#include "platform/PlayerBody.h"

namespace destructibles::detail {

namespace {

// A target struck by a plain explosive's blast takes this much more.
constexpr float kTargetFactor = 1.5f;
constexpr float kUpwardsModifier = 3;

void DamagePlayer(eng::GameObject& o, float amount) {
    if (auto* body = o.GetComponent<plat::PlayerBody>()) body->Damage(amount);
}

void DamageCharacter(eng::GameObject& o, float amount, eng::Vec3 centre, eng::GameObject& self) {
    // An object may carry both receivers and is then damaged through both. The first call may
    // destroy it, so the reference is checked before the object is touched again.
    eng::Ref<eng::GameObject> ref(&o);
    if (auto* character = o.GetComponent<plat::CharacterDamage>())
        character->ApplyDamage(amount, eng::Vec3::Zero(), centre, &self, false, true);
    if (!ref) return;
    if (auto* part = o.GetComponent<plat::LocationDamage>())
        part->ApplyDamage(amount, eng::Vec3::Zero(), centre, &self, false, true);
}

// Layer 0: only the first receiver the object has, in the order of the blast's kind.
void DamageDefault(eng::GameObject& o, float amount, BlastSource source) {
    if (auto* r = o.GetComponent<plat::BreakableObject>()) return r->ApplyDamage(amount);
    if (auto* r = o.GetComponent<plat::HangingProp>()) return r->ApplyDamage(amount);
    if (source == BlastSource::Target) {
        if (auto* r = o.GetComponent<ExplodeableObject>()) return r->ApplyDamage(amount);
        if (auto* r = o.GetComponent<ExplosiveObject>()) return r->ApplyDamage(amount);
    } else {
        // The order is the reverse of the branch above, so an object with both components is
        // damaged as a plain explosive, without the factor. A target alone takes 60 from a damage
        // of 40.
        if (auto* r = o.GetComponent<ExplosiveObject>()) return r->ApplyDamage(amount);
        if (auto* r = o.GetComponent<ExplodeableObject>())
            return r->ApplyDamage(amount * kTargetFactor);
    }
    if (auto* r = o.GetComponent<plat::LandMine>()) return r->ApplyDamage(amount);
    if (auto* r = o.GetComponent<plat::HitBox>()) return r->ApplyDamage(amount);
}

}  // namespace

// The work record is taken by value: the callback overwrites this call's copy for each body, and
// the caller's record keeps its values.
size_t RunBlast(eng::GameObject& explosive, const BlastSettings& s, BlastWork work) {
    const eng::Vec3 P = s.centre;
    eng::Ref<eng::GameObject> self(&explosive);
    eng::BlastQuery q;
    q.centre = P;
    q.radius = s.radius;
    q.mask = s.mask;
    q.source = &explosive;
    q.lineOfSight = true;
    // The bang carries: enemies far beyond the blast hear it and come to look.
    plat::EnemyAI::HearNoise(P, plat::EnemyAI::kExplosionLoudness);
    return eng::Physics::Blast(q, [&](const eng::BlastReach& r) {
        using Sight = eng::BlastReach::Sight;
        if (r.sight == Sight::Missed) return;
        eng::GameObject& body = r.body;
        work.hitCollider = body.GetComponent<eng::Collider>();
        work.damageAmt = s.damage * r.share;
        // Damage under 1 ends the handling of this body, push included: a damage of 100 with a
        // share of 0.005 comes to 0.5 and does nothing.
        if (work.damageAmt < 1) return;
        // Something stands in the way, or the body's first collider is not the one met.
        if (r.sight != Sight::Clear) return;

        eng::Ref<eng::GameObject> bodyRef(&body);
        // Bodies on other layers take no damage but still reach the push below.
        switch (body.layer) {
            case eng::kLayerPlayer:
                DamagePlayer(body, work.damageAmt);
                break;
            case eng::kLayerCharacters:
                DamageCharacter(body, work.damageAmt, P, explosive);
                break;
            case eng::kLayerDefault:
                DamageDefault(body, work.damageAmt, s.source);
                break;
            default:
                break;
        }
        // Damage can destroy the body or, through a chain of explosions, the explosive itself, so
        // both are checked before going on.
        if (!bodyRef || !self) return;
        if (auto* rb = body.GetComponent<eng::Rigidbody>()) {
            // With a blastForce of 4, a mass of 10 is given 40 and a mass of 2 is given 8.
            work.hitRigidbody = rb;
            // Scaled by the mass, so every body gets the same change of speed.
            rb->AddExplosionForce(s.blastForce * rb->mass, P, s.radius, kUpwardsModifier,
                                  eng::ForceMode::Impulse);
        }
    });
}

std::vector<eng::Ref<eng::Renderer>> HideRenderers(eng::GameObject& o) {
    std::vector<eng::Ref<eng::Renderer>> hidden;
    // Only renderers that are on now are recorded, so parts that were already hidden stay hidden
    // after ShowRenderers.
    for (eng::Renderer* r : o.GetComponentsInChildren<eng::Renderer>(true))
        if (r->enabled()) {
            r->SetEnabled(false);
            hidden.emplace_back(r);
        }
    return hidden;
}

void ShowRenderers(eng::GameObject& o, std::vector<eng::Ref<eng::Renderer>>& hidden) {
    // The object's own renderer is switched on whether or not it is in the list; the others come
    // back only through the list.
    if (auto* own = o.GetComponent<eng::Renderer>()) own->SetEnabled(true);
    for (auto& r : hidden)
        if (r) r->SetEnabled(true);
    // Emptied so that a later call cannot switch on renderers from an earlier hiding.
    hidden.clear();
}

}  // namespace destructibles::detail
