#include "platform/EnemyAI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/CoverPoints.h"
#include "platform/LevelNavigation.h"
#include "platform/MinimapMarker.h"
#include "platform/PlayerBody.h"
#include "platform/ShotEffects.h"
#include "platform/Sounds.h"
#include "platform/hooks.h"

namespace plat {

BRASTION_COMPONENT(EnemyAI)
BRASTION_COMPONENT(HitBox)

namespace {

// Where an enemy aims at the player: the middle of its character body, else its pivot.
eng::Vec3 AimPoint(const PlayerBody& body) {
    const eng::GameObject& o = body.gameObject();
    if (auto* cb = body.characterBody()) return o.transform.TransformPoint(cb->center);
    return o.transform.position();
}

bool IsPlayerPart(const eng::GameObject& o) {
    return o.GetComponentInParent<PlayerBody>() != nullptr;
}

// As IsPlayerPart, sure at once for the object of `body` itself (what a sight ray meets most).
bool IsPartOf(const PlayerBody& body, const eng::GameObject& o) {
    return &o == &body.gameObject() || IsPlayerPart(o);
}

// What an enemy's sight and shots meet: everything but its own layer (the other enemies'), unless
// it is on the player's.
uint32_t SightMask(const eng::GameObject& enemy) {
    uint32_t mask = eng::kDefaultRaycastLayers;
    if (enemy.layer != eng::kLayerPlayer) mask &= ~(1u << enemy.layer);
    return mask;
}

// Where an enemy's shot leaves its gun: in front of it along `dir`, at shoulder height.
eng::Vec3 Muzzle(eng::Vec3 eye, eng::Vec3 dir) {
    return eye + dir * 0.7f - eng::Vec3::Up() * 0.35f;
}

// The player's head: near the top of its character body (none without one).
bool HeadPoint(const PlayerBody& body, eng::Vec3& out) {
    const eng::GameObject& o = body.gameObject();
    auto* cb = body.characterBody();
    if (!cb) return false;
    out = o.transform.TransformPoint(cb->center) +
          eng::Vec3::Up() * std::max(0.0f, cb->height / 2 - 0.2f);
    return true;
}

// Half the width of the lane a shot needs past a corner: a line of sight that only grazes a wall
// is no line of fire (the player's shots back strike the corner).
constexpr float kFireLane = 0.2f;
// Seconds between two checks of the line of fire of an enemy looking for one.
constexpr double kFireCheckInterval = 0.25;
// Nearer than this an enemy that sees the player shoots whatever stands in the lane, rather than
// walking into the player.
constexpr float kPointBlank = 2.5f;
// How far from itself an enemy looks for cover, and how many places it tries at most.
constexpr float kCoverReach = 14;
constexpr size_t kCoverTries = 16;
// A shot that passes within this many metres of an enemy's chest puts it under fire.
constexpr float kUnderFireMiss = 2.5f;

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
    const uint32_t mask = SightMask(gameObject());
    auto isPlayer = [&body](const eng::Collider& c) { return IsPartOf(body, c.gameObject()); };
    if (eng::Physics::FirstHitIs(eye, to / dist, dist + 0.5f, mask, isPlayer)) return true;
    // A player behind low cover still shows its head over it.
    eng::Vec3 head;
    if (!HeadPoint(body, head)) return false;
    eng::Vec3 toHead = head - eye;
    float headDist = toHead.Length();
    if (headDist > sightRange || headDist < 1e-4f) return false;
    return eng::Physics::FirstHitIs(eye, toHead / headDist, headDist + 0.5f, mask, isPlayer);
}

bool EnemyAI::HasLineOfFire(const PlayerBody& body) const {
    // Two rays from the gun to the player, a lane's half width to either side of the straight
    // line, both reaching the player's body unblocked; to the head when low cover hides the chest.
    eng::Vec3 eye = Eye();
    eng::Vec3 targets[2] = {AimPoint(body), {}};
    int count = 1;
    if (HeadPoint(body, targets[1])) count = 2;
    const uint32_t mask = SightMask(gameObject());
    auto blocks = [&body](const eng::Collider& c) { return !IsPartOf(body, c.gameObject()); };
    for (int i = 0; i < count; ++i) {
        eng::Vec3 to = targets[i] - eye;
        eng::Vec3 flat{to.x, 0, to.z};
        if (flat.SqrLength() < 1e-6f) return true;
        eng::Vec3 dir = to.Normalized();
        eng::Vec3 side = eng::Vec3{flat.z, 0, -flat.x}.Normalized() * kFireLane;
        eng::Vec3 gun = Muzzle(eye, dir);
        bool clear = true;
        for (float s : {-1.0f, 1.0f}) {
            eng::Vec3 from = gun + side * s;
            eng::Vec3 ray = targets[i] + side * s - from;
            float len = ray.Length();
            if (eng::Physics::FirstHitIs(from, ray / len, len, mask, blocks)) {
                clear = false;
                break;
            }
        }
        if (clear) return true;
    }
    return false;
}

bool EnemyAI::ShootAt(PlayerBody& body) {
    ++shotsFired_;
    eng::Vec3 eye = Eye();
    eng::Vec3 target = AimPoint(body);
    eng::Vec3 dir = (target - eye).Normalized();
    PlaySoundAt(shotSound, eye);
    eng::Vec3 muzzle = Muzzle(eye, dir);
    SpawnMuzzleFlash(muzzle, dir);
    const eng::Color tracer{1, 0.55f, 0.3f, 0.9f};
    bool hits = hitChance >= 1 || (hitChance > 0 && eng::Random::value() < hitChance);
    if (hits) {
        SpawnTracer(muzzle, target, tracer);
        const eng::Transform& pt = body.transform();
        Hooks().enemyHitSide.Run(pt.forward(), pt.up(), dir);
        body.Damage(shotDamage);
        return true;
    }
    // A miss flies past the player and may strike something else (an explosive drum, say).
    eng::Vec3 off{eng::Random::Range(-0.15f, 0.15f), eng::Random::Range(-0.1f, 0.1f),
                  eng::Random::Range(-0.15f, 0.15f)};
    eng::Vec3 missDir = (dir + off).Normalized();
    const uint32_t mask = SightMask(gameObject()) & ~(1u << eng::kLayerPlayer);
    eng::RaycastHit hit;
    bool struck = eng::Physics::Raycast(eye, missDir, hit, attackRange * 2, mask) && hit.collider &&
                  !IsPlayerPart(hit.collider->gameObject());
    SpawnTracer(muzzle, struck ? hit.point : eye + missDir * attackRange * 2, tracer);
    if (struck)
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

void EnemyAI::Face(eng::Vec3 along) {
    eng::Transform& t = transform();
    // Facing the way it faced last, and not turned since by anything else, it needs no new turn
    // (an enemy standing at aim); under a parent the turn would depend on the parent's too.
    if (faced_ && !t.parent() && eng::SameBits(along, facedAlong_) &&
        eng::SameBits(static_cast<const eng::Quat&>(t.localRotation), facedTurn_))
        return;
    t.SetRotation(eng::Quat::LookRotation(along));
    faced_ = true;
    facedAlong_ = along;
    facedTurn_ = t.localRotation;
}

void EnemyAI::MoveTowards(eng::Vec3 target, float speed) {
    eng::Vec3 to = target - transform().position();
    to.y = 0;
    float dist = to.Length();
    if (dist < 1e-3f) return;
    eng::Vec3 dir = to / dist;
    Face(dir);
    float step = std::min(dist, speed * eng::Time::deltaTime());
    if (step <= 0) return;
    if (auto* body = gameObject().GetComponent<eng::CharacterBody>())
        body->Move(dir * step + eng::Vec3{0, -0.05f, 0});
    else
        transform().Translate(dir * step);
    Footsteps(speed);
}

void EnemyAI::Footsteps(float speed) {
    const double now = eng::Time::time();
    if (now < nextStep_) return;
    nextStep_ = now + std::clamp(1.6 / std::max(speed, 0.5f), 0.25, 0.9);
    // Steps are quiet: past earshot they are not played at all.
    constexpr float kEarshot = 15;
    eng::Camera* listener = eng::Camera::main();
    if (listener &&
        eng::Distance(listener->transform().position(), transform().position()) > kEarshot)
        return;
    PlaySoundAt(footstepSound, transform().position(), 0.35f);
}

void EnemyAI::Travel(eng::Vec3 goal, float speed) {
    const eng::Vec3 here = transform().position();
    route_.Plan(here, goal, eng::Time::time());
    if (route_.path().empty()) {
        MoveTowards(goal, speed);
        return;
    }
    if (const eng::Vec3* corner = route_.Next(here)) MoveTowards(*corner, speed);
}

void EnemyAI::Search(double now) {
    state_ = State::Search;
    if (now >= searchUntil_) {
        hunting_ = false;
        hasSearchPoint_ = false;
        return;
    }
    eng::Vec3 to = (hasSearchPoint_ ? searchPoint_ : lastKnown_) - transform().position();
    to.y = 0;
    if (to.Length() > 0.6f) {
        Travel(hasSearchPoint_ ? searchPoint_ : lastKnown_, walkSpeed * 1.3f);
        return;
    }
    // Arrived: look somewhere else near where the player was.
    hasSearchPoint_ = false;
    if (const eng::NavMesh* nav = LevelNavigation::Get())
        hasSearchPoint_ = nav->RandomPointAround(
            lastKnown_, 8, [] { return eng::Random::Range(0.0f, 0.999f); }, searchPoint_);
    if (!hasSearchPoint_) {
        float a = eng::Random::Range(0.0f, 6.2831853f);
        searchPoint_ = lastKnown_ + eng::Vec3{std::cos(a), 0, std::sin(a)} * 4.0f;
        hasSearchPoint_ = true;
    }
}

bool EnemyAI::HasCoverPoint(eng::Vec3& out) const {
    if (hasCover_)
        out = cover_;
    else if (flanking_)
        out = flankTo_;
    return hasCover_ || flanking_;
}

bool EnemyAI::PickCover(eng::Vec3 threat, eng::Vec3& out) {
    const eng::Vec3 here = transform().position();
    const float nearestToThreat = std::min(6.0f, attackRange * 0.5f);
    // The nearest few candidates first: the level's cover, then spots of the mesh round it.
    std::vector<std::pair<float, eng::Vec3>> candidates;
    for (const eng::Vec3& p : CoverPoints::Get()) {
        const float d = eng::Distance(p, here);
        if (d > kCoverReach || std::fabs(p.y - here.y) > 1.0f) continue;
        const float toThreat = eng::Distance(p, threat);
        if (toThreat < nearestToThreat || toThreat > attackRange + 4) continue;
        // Cover that brings it nearer the player is worth a little more walking.
        candidates.emplace_back(d + 0.3f * (toThreat - eng::Distance(here, threat)), p);
    }
    if (const eng::NavMesh* nav = LevelNavigation::Get())
        for (int i = 0; i < 6; ++i) {
            eng::Vec3 p;
            if (nav->RandomPointAround(
                    here, kCoverReach * 0.6f, [] { return eng::Random::Range(0.0f, 0.999f); }, p) &&
                std::fabs(p.y - here.y) <= 1.0f && eng::Distance(p, threat) >= nearestToThreat)
                candidates.emplace_back(eng::Distance(p, here) + 2, p);
        }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (candidates.size() > kCoverTries) candidates.resize(kCoverTries);
    for (const auto& [score, p] : candidates)
        if (CoverPoints::Covers(threat, p, 1.3f)) {
            out = p;
            return true;
        }
    return false;
}

bool EnemyAI::PickFlank(eng::Vec3 player, eng::Vec3& out) {
    const eng::NavMesh* nav = LevelNavigation::Get();
    if (!nav) return false;
    eng::Vec3 from = transform().position() - player;
    from.y = 0;
    const float len = from.Length();
    if (len < 1e-3f) return false;
    from = from / len;
    const float dist = std::clamp(len, 6.0f, std::max(6.0f, attackRange * 0.8f));
    const float side = eng::Random::value() < 0.5f ? 1.0f : -1.0f;
    const eng::Vec3 eye = player + eng::Vec3{0, 1.6f, 0};
    for (float a : {75.0f, -75.0f, 110.0f, -110.0f}) {
        const eng::Vec3 dir = eng::Quat::AngleAxis(a * side, eng::Vec3::Up()) * from;
        eng::Vec3 p;
        if (!nav->NearestPoint(player + dir * dist, p)) continue;
        if (eng::Distance(p, player) < 4 || std::fabs(p.y - transform().position().y) > 1.0f)
            continue;
        if (!CoverPoints::Covers(eye, p, 1.3f)) {
            out = p;
            return true;
        }
    }
    return false;
}

void EnemyAI::Strafe(eng::Vec3 toPlayer, double now) {
    toPlayer.y = 0;
    if (toPlayer.SqrLength() < 1e-6f) return;
    const eng::Vec3 side = eng::Vec3{toPlayer.z, 0, -toPlayer.x}.Normalized();
    if (now >= strafeFlipAt_) {
        strafeFlipAt_ = now + eng::Random::Range(1.0f, 2.4f);
        strafeSign_ = -strafeSign_;
        strafeCheckAt_ = 0;
    }
    const eng::Vec3 here = transform().position();
    if (now >= strafeCheckAt_) {
        // A step that stays on the mesh at this height: not off a roof, not into a wall.
        strafeCheckAt_ = now + 0.25;
        const eng::NavMesh* nav = LevelNavigation::Get();
        eng::Vec3 p;
        const eng::Vec3 ahead = here + side * (strafeSign_ * 0.9f);
        strafeOk_ = nav && nav->NearestPoint(ahead, p) &&
                    eng::Distance(eng::Vec3{p.x, 0, p.z}, eng::Vec3{ahead.x, 0, ahead.z}) < 0.25f &&
                    std::fabs(p.y - here.y) < 0.4f;
        if (!strafeOk_) strafeSign_ = -strafeSign_;
    }
    if (!strafeOk_) return;
    auto* body = gameObject().GetComponent<eng::CharacterBody>();
    if (!body) return;
    body->Move(side * (strafeSign_ * walkSpeed * 0.8f * eng::Time::deltaTime()) +
               eng::Vec3{0, -0.05f, 0});
    Footsteps(walkSpeed);
}

void EnemyAI::Reload(double now) {
    if (magazine <= 0) return;
    if (shotsLeft_ < 0) shotsLeft_ = magazine;
    if (reloadUntil_ > 0 && now >= reloadUntil_) {
        reloadUntil_ = 0;
        shotsLeft_ = magazine;
    }
    if (shotsLeft_ <= 0 && reloadUntil_ <= 0) {
        reloadUntil_ = now + reloadTime;
        PlaySoundAt(reloadSound, Eye(), 0.6f);
    }
}

void EnemyAI::Frame() {
    if (state_ == State::Dead || eng::Time::deltaTime() <= 0) return;
    const double now = eng::Time::time();
    PlayerBody* player = PlayerBody::Find();
    if (player && player->dead()) player = nullptr;
    bool sees = player && CanSee(*player);
    if (sees) {
        // A fresh sighting (not a glimpse kept up) starts the reaction anew.
        if (now - lastSight_ > 1.0) sightSince_ = now;
        lastSight_ = now;
        lastSeen_ = now;
        lastKnown_ = player->transform().position();
        hunting_ = true;
    }
    Reload(now);
    if (player && hunting_) {
        const eng::Vec3 p = player->transform().position();
        if (eng::Distance(p, anchor_) > 2) {
            anchor_ = p;
            anchorSince_ = now;
        }
    }

    // Behind cover: under fire, hurt or reloading, it holds a place the player cannot shoot
    // into, and peeks out again when that is over.
    if (useCover && player && hunting_) {
        const bool pressed = now - underFireAt_ < 1.0 || now - hurtAt_ < 1.0 || reloading();
        if (pressed && !hasCover_ && now - coverTriedAt_ > 1.5) {
            coverTriedAt_ = now;
            const eng::Vec3 threat = player->transform().position() + eng::Vec3{0, 1.6f, 0};
            if (PickCover(threat, cover_)) {
                hasCover_ = true;
                flanking_ = false;
                coverUntil_ = now + eng::Random::Range(1.5f, 3.0f);
            }
        }
        if (hasCover_ && (pressed || now < coverUntil_)) {
            if (pressed) coverUntil_ = std::max(coverUntil_, now + 0.8);
            state_ = State::Cover;
            eng::Vec3 to = cover_ - transform().position();
            to.y = 0;
            if (to.Length() > 0.4f) {
                Travel(cover_, runSpeed);
            } else {
                eng::Vec3 look = lastKnown_ - transform().position();
                look.y = 0;
                if (look.SqrLength() > 1e-6f) Face(look);
            }
            return;
        }
        hasCover_ = false;
    }

    const float range = sees ? eng::Distance(transform().position(), lastKnown_) : 0;
    if (sees && range <= attackRange) {
        // A line of sight past a corner may leave no lane to shoot along: then it moves on
        // round the cover towards the player until it has one, as near as point blank.
        // Checked often while it moves for a lane, and before each shot while it has one.
        if (now >= fireCheckAt_) {
            fireClear_ = range <= kPointBlank || HasLineOfFire(*player);
            fireCheckAt_ = now + kFireCheckInterval;
            if (fireClear_) fireCheckAt_ = std::max(fireCheckAt_, nextShot_);
        }
        if (!fireClear_ && !flanking_) {
            state_ = State::Chase;
            searchUntil_ = now + searchTime;
            hasSearchPoint_ = false;
            Travel(lastKnown_, runSpeed);
            return;
        }
        if (fireClear_) {
            lastClearShot_ = now;
            flanking_ = false;
            state_ = State::Attack;
            eng::Vec3 to = lastKnown_ - transform().position();
            to.y = 0;
            if (to.SqrLength() > 1e-6f) Face(to);
            if (strafe && range > kPointBlank) Strafe(to, now);
            if (now >= nextShot_ && now - sightSince_ >= reactionTime && !reloading()) {
                nextShot_ = now + fireInterval;
                if (magazine > 0) --shotsLeft_;
                eng::Ref<EnemyAI> self(this);
                ShootAt(*player);
                if (!self) return;
            }
            return;
        }
    }
    if (hunt && player) {
        lastSeen_ = now;
        lastKnown_ = player->transform().position();
        hunting_ = true;
    }
    // The player stays behind one cover where this enemy has no shot: it works round to the
    // player's side, and holds on to the hunt while it does.
    if (player && hunting_ && flankAfter > 0 && !flanking_ && now - lastClearShot_ >= flankAfter &&
        now - anchorSince_ >= flankAfter && now - lastSight_ < memory + flankAfter) {
        flanking_ = PickFlank(anchor_, flankTo_);
        lastClearShot_ = now;  // one try a while
    }
    if (player && flanking_) {
        eng::Vec3 to = flankTo_ - transform().position();
        to.y = 0;
        if (to.Length() > 0.6f) {
            state_ = State::Flank;
            lastSeen_ = now;
            searchUntil_ = now + searchTime;
            Travel(flankTo_, runSpeed);
            return;
        }
        flanking_ = false;
        lastSeen_ = now;
        lastKnown_ = player->transform().position();
    }
    // Lost sight of a player it was fighting, near enough to shoot: it holds its ground
    // watching where the player went rather than running at it, until the flank is due.
    if (player && flankAfter > 0 && now - lastSight_ < flankAfter &&
        eng::Distance(transform().position(), lastKnown_) <= attackRange) {
        state_ = State::Chase;
        searchUntil_ = now + searchTime;
        hasSearchPoint_ = false;
        eng::Vec3 look = lastKnown_ - transform().position();
        look.y = 0;
        if (look.SqrLength() > 1e-6f) Face(look);
        return;
    }
    if (player && now - lastSeen_ <= memory) {
        state_ = State::Chase;
        searchUntil_ = now + searchTime;
        hasSearchPoint_ = false;
        Travel(lastKnown_, runSpeed);
        return;
    }
    if (player && hunting_) {
        Search(now);
        if (hunting_) return;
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
        Travel(wp->transform.position(), walkSpeed);
        return;
    }
}

void EnemyAI::Alert(eng::Vec3 where) {
    if (state_ == State::Dead) return;
    lastSeen_ = eng::Time::time();
    lastKnown_ = where;
    hunting_ = true;
}

void EnemyAI::HearNoise(eng::Vec3 where, float loudness) {
    for (EnemyAI* e : Living())
        if (eng::Distance(e->transform().position(), where) <= e->hearingRange * loudness)
            e->Alert(where);
}

void EnemyAI::HearShot(eng::Vec3 where) {
    HearNoise(where, kShotLoudness);
}

void EnemyAI::HearShot(eng::Vec3 where, eng::Vec3 direction) {
    HearShot(where);
    const double now = eng::Time::time();
    const eng::Vec3 dir = direction.Normalized();
    for (EnemyAI* e : Living()) {
        // Under fire: the shot flies within a couple of metres of its chest, ahead of the gun.
        const eng::Vec3 chest = e->transform().position() + eng::Vec3::Up() * kChestHeight;
        const float along = eng::Dot(chest - where, dir);
        if (along <= 0) continue;
        if (eng::Distance(where + dir * along, chest) <= kUnderFireMiss) e->underFireAt_ = now;
    }
}

void EnemyAI::TakeDamage(float amount, const DamageInfo& info) {
    if (state_ == State::Dead || amount <= 0) return;
    hitPoints -= amount;
    hurtAt_ = eng::Time::time();
    // A hit alerts the enemy: it turns on the player (or where the hit came from).
    if (PlayerBody* p = PlayerBody::Find())
        Alert(p->transform().position());
    else
        Alert(info.attackerPosition);
    if (hitPoints <= 0)
        Die();
    else
        PlaySoundAt(painSound, Eye());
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
    PlaySoundAt(deathSound, Eye());
    // The body is no target any more: shots pass, searches by tag pass it by.
    self->SetTag("Untagged");
    for (eng::Collider* c : self->GetComponentsInChildren<eng::Collider>(true))
        c->SetEnabled(false);
    route_.Clear();
    if (corpseTime <= 0) {
        eng::Destroy(self.get());
        return;
    }
    StartSequence(FallOver());
    eng::Destroy(self.get(), corpseTime);
}

eng::Sequence EnemyAI::FallOver() {
    // Tips over backwards about the feet in half a second, speeding up as it goes.
    eng::Ref<EnemyAI> self(this);
    const eng::Quat standing = transform().rotation();
    const eng::Vec3 axis = transform().right();
    constexpr float kSeconds = 0.5f;
    for (float t = 0; t < kSeconds;) {
        co_await eng::Frames(1);
        if (!self) co_return;
        t += eng::Time::deltaTime();
        float k = std::min(t / kSeconds, 1.0f);
        self->transform().SetRotation(eng::Quat::AngleAxis(-90 * k * k, axis) * standing);
    }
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
