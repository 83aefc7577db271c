#include "platform/EnemyAI.h"

#include <string>

#include "engine/audio.h"
#include "engine/physics/physics.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/MinimapMarker.h"
#include "platform/PlayerBody.h"
#include "platform/hooks.h"

namespace plat {

BRASTION_COMPONENT(EnemyAI)
BRASTION_COMPONENT(HitBox)

namespace {

// Where an enemy aims at the player: the middle of its character body, else its pivot.
eng::Vec3 AimPoint(const PlayerBody& body) {
    const eng::GameObject& o = body.gameObject();
    if (auto* cb = o.GetComponent<eng::CharacterBody>())
        return o.transform.TransformPoint(cb->center);
    return o.transform.position();
}

bool IsPlayerPart(eng::GameObject& o) {
    return o.GetComponentInParent<PlayerBody>() != nullptr;
}

}  // namespace

eng::Vec3 EnemyAI::Eye() const {
    return transform().position() + eng::Vec3::Up() * eyeHeight;
}

bool EnemyAI::CanSee(const PlayerBody& body) const {
    eng::Vec3 eye = Eye();
    eng::Vec3 to = AimPoint(body) - eye;
    float dist = to.Length();
    if (dist > sightRange || dist < 1e-4f) return false;
    // An alerted enemy looks all around; a calm one only ahead.
    bool alerted = eng::Time::time() - lastSeen_ <= memory;
    eng::Vec3 flat{to.x, 0, to.z};
    if (!alerted && flat.SqrLength() > 1e-8f &&
        eng::Angle(transform().forward(), flat) > fieldOfView / 2)
        return false;
    uint32_t mask = eng::kDefaultRaycastLayers;
    if (gameObject().layer != eng::kLayerPlayer) mask &= ~(1u << gameObject().layer);
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(eye, to / dist, hit, dist + 0.5f, mask) || !hit.collider)
        return false;
    return IsPlayerPart(hit.collider->gameObject());
}

bool EnemyAI::ShootAt(PlayerBody& body) {
    eng::Vec3 eye = Eye();
    eng::Vec3 dir = (AimPoint(body) - eye).Normalized();
    if (!shotSound.empty()) eng::AudioSource::PlayClipAtPoint(shotSound, eye);
    bool hits = hitChance >= 1 || (hitChance > 0 && eng::Random::value() < hitChance);
    if (hits) {
        const eng::Transform& pt = body.transform();
        Hooks().enemyHitSide.Run(pt.forward(), pt.up(), dir);
        body.Damage(shotDamage);
        return true;
    }
    // A miss flies past the player and may strike something else (an explosive drum, say).
    eng::Vec3 off{eng::Random::Range(-0.15f, 0.15f), eng::Random::Range(-0.1f, 0.1f),
                  eng::Random::Range(-0.15f, 0.15f)};
    eng::Vec3 missDir = (dir + off).Normalized();
    uint32_t mask = eng::kDefaultRaycastLayers & ~(1u << eng::kLayerPlayer);
    if (gameObject().layer != eng::kLayerPlayer) mask &= ~(1u << gameObject().layer);
    eng::RaycastHit hit;
    if (eng::Physics::Raycast(eye, missDir, hit, attackRange * 2, mask) && hit.collider &&
        !IsPlayerPart(hit.collider->gameObject()))
        if (DamageReceiver* r = ReceiverOf(hit.collider->gameObject())) {
            DamageInfo info;
            info.amount = shotDamage;
            info.kind = DamageKind::EnemyShot;
            info.point = hit.point;
            info.direction = missDir;
            info.attackerPosition = eye;
            info.attacker = &gameObject();
            r->ReceiveDamage(info);
        }
    return false;
}

void EnemyAI::MoveTowards(eng::Vec3 target, float speed) {
    eng::Vec3 to = target - transform().position();
    to.y = 0;
    float dist = to.Length();
    if (dist < 1e-3f) return;
    eng::Vec3 dir = to / dist;
    transform().SetRotation(eng::Quat::LookRotation(dir));
    float step = std::min(dist, speed * eng::Time::deltaTime());
    if (step <= 0) return;
    if (auto* body = gameObject().GetComponent<eng::CharacterBody>())
        body->Move(dir * step + eng::Vec3{0, -0.05f, 0});
    else
        transform().Translate(dir * step);
}

void EnemyAI::Frame() {
    if (state_ == State::Dead || eng::Time::deltaTime() <= 0) return;
    const double now = eng::Time::time();
    PlayerBody* player = PlayerBody::Find();
    if (player && player->dead()) player = nullptr;
    bool sees = player && CanSee(*player);
    if (sees) {
        lastSeen_ = now;
        lastKnown_ = player->transform().position();
    }
    if (sees && eng::Distance(transform().position(), lastKnown_) <= attackRange) {
        state_ = State::Attack;
        eng::Vec3 to = lastKnown_ - transform().position();
        to.y = 0;
        if (to.SqrLength() > 1e-6f) transform().SetRotation(eng::Quat::LookRotation(to));
        if (now >= nextShot_) {
            nextShot_ = now + fireInterval;
            eng::Ref<EnemyAI> self(this);
            ShootAt(*player);
            if (!self) return;
        }
        return;
    }
    if (hunt && player) {
        lastSeen_ = now;
        lastKnown_ = player->transform().position();
    }
    if (player && now - lastSeen_ <= memory) {
        state_ = State::Chase;
        MoveTowards(lastKnown_, runSpeed);
        return;
    }
    state_ = State::Patrol;
    if (waypoints.empty()) return;
    for (size_t tries = 0; tries < waypoints.size(); ++tries) {
        waypoint_ %= waypoints.size();
        eng::GameObject* wp = waypoints[waypoint_].get();
        if (!wp) {
            ++waypoint_;
            continue;
        }
        eng::Vec3 to = wp->transform.position() - transform().position();
        to.y = 0;
        if (to.Length() <= 0.5f) {
            ++waypoint_;
            continue;
        }
        MoveTowards(wp->transform.position(), walkSpeed);
        return;
    }
}

void EnemyAI::TakeDamage(float amount, const DamageInfo& info) {
    if (state_ == State::Dead || amount <= 0) return;
    hitPoints -= amount;
    // A hit alerts the enemy: it turns on the player (or where the hit came from).
    lastSeen_ = eng::Time::time();
    if (PlayerBody* p = PlayerBody::Find())
        lastKnown_ = p->transform().position();
    else
        lastKnown_ = info.attackerPosition;
    if (hitPoints <= 0) Die();
}

void EnemyAI::Die() {
    if (state_ == State::Dead) return;
    state_ = State::Dead;
    eng::Ref<eng::GameObject> self(&gameObject());
    // The death notice to every component of the object.
    std::vector<eng::Ref<eng::Component>> comps;
    for (auto& c : self->components())
        if (c.get() != this) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        eng::Component* c = ref.get();
        if (!c) continue;
        if (auto* listener = dynamic_cast<AIDeathListener*>(c)) {
            listener->OnAIDeath();
            continue;
        }
        if (const eng::HandlerInfo* h = c->handlerTable().Find("OnAIDeath")) {
            std::string error;
            h->Call(*c, {}, error);
        }
    }
    if (!self) return;
    Hooks().enemyDeath.Run(*self);
    if (!self) return;
    if (auto* marker = self->GetComponentInChildren<MinimapMarker>(true)) marker->RemoveNow();
    eng::Destroy(self.get());
}

std::vector<EnemyAI*> EnemyAI::Living() {
    std::vector<EnemyAI*> out;
    for (EnemyAI* e : eng::World::Get().FindObjectsOfType<EnemyAI>())
        if (!e->dead()) out.push_back(e);
    return out;
}

// ---- HitBox ----

EnemyAI* HitBox::owner() const {
    if (EnemyAI* e = enemy.get()) return e;
    return gameObject().GetComponentInParent<EnemyAI>();
}

void HitBox::ApplyDamage(float amount) {
    DamageInfo info;
    info.amount = amount;
    info.kind = DamageKind::Explosion;
    ReceiveDamage(info);
}

void HitBox::ReceiveDamage(const DamageInfo& info) {
    if (EnemyAI* e = owner()) e->TakeDamage(info.amount * multiplier, info);
}

bool HitBox::IsStanding() const {
    EnemyAI* e = owner();
    return e && !e->dead();
}

}  // namespace plat
