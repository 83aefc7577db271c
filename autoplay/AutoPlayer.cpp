#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/gameobject.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/progress_store.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "hud/HudMenuListener.h"
#include "movement/playerrotate.h"
#include "platform/AmmoCrate.h"
#include "platform/EnemyAI.h"
#include "platform/Hostage.h"
#include "platform/IntelPickup.h"
#include "platform/LevelNavigation.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
#include "platform/WeaponTable.h"
#include "platform/damage.h"
#include "state/Constants.h"
#include "state/Names.h"

BRASTION_COMPONENT(AutoPlayer)

namespace {

// The points of an enemy it looks for and aims at: the chest, and the head over low cover.
constexpr float kChest = plat::EnemyAI::kChestHeight;
constexpr float kHead = 1.68f;
// Seconds between two looks round for enemies in sight (a glance, not every frame).
constexpr double kLookInterval = 0.1;
// How far off it looks for enemies at all.
constexpr float kSightRange = 70;
// Metres within which a new enemy, at half the distance of the one in its sights, draws its aim.
constexpr float kSwitchRange = 10;
// Metres off the point it means at which it fires (about half a chest), and the least angle
// in degrees that counts as on however far off.
constexpr float kOnTarget = 0.3f, kSweepOnTarget = 0.55f;
constexpr float kOnTargetMin = 0.5f;
// Metres of spread within which a gun is fought with, and the nearest it closes in to.
constexpr float kGoodSpread = 0.35f, kNearest = 8;
// Metres from an enemy out of sight at which it stops walking to it: near enough to round the
// crate or corner between them.
constexpr float kNearEnemy = 1;
// Rounds in all below which it takes up a fallen enemy's gun.
constexpr int kLowRounds = 60;
// Seconds of reload from which it takes the reload into cover when enemies are in sight; a
// quicker one is done where it stands.
constexpr float kCoverReload = 2.5f;
// Trail points: one every this many metres, this many kept.
constexpr float kTrailStep = 2;
constexpr size_t kTrailKept = 80;
// Metres of height between a goal and the feet that make another floor.
constexpr float kStorey = 1.2f;
// Metres nearer another goal must be to take the place of the one it walks to.
constexpr float kGoalHeadStart = 4;
// Seconds without getting a metre nearer an item before it leaves it for `kLeaveFor` s.
constexpr double kNoHeadway = 15;
constexpr double kLeaveFor = 40;
// Metres ahead a side step is checked for ground at the same height.
constexpr float kStepCheck = 0.9f;

// What the player's sight and the enemies' sight meet: everything but the player itself.
constexpr uint32_t kSightMask = eng::kDefaultRaycastLayers & ~(1u << eng::kLayerPlayer);
// What stands between an enemy and a point: no characters either.
constexpr uint32_t kCoverMask = kSightMask & ~(1u << eng::kLayerCharacters);

// Metres from the aim within which a gun's shots land at `dist`.
float ConeRadius(const plat::Weapon& gun, bool aiming, float dist) {
    return dist * std::tan((aiming ? gun.aimSpread : gun.spread) * eng::kDeg2Rad);
}

// Metres it closes in to before trading shots: a gun that tells by its volume of fire (a
// submachine gun, a shotgun, a machine gun) is fought with from where its spread still keeps
// the shots on a body; a rifle or a pistol shoots from where it stands.
float GoodRange(const plat::Weapon& gun, float longest) {
    const plat::WeaponStats* row = plat::WeaponTable::Get().Find(gun.stats);
    const bool volume =
        row && (row->gunClass == "smg" || row->gunClass == "shotgun" || row->gunClass == "lmg");
    if (!volume) return longest;
    const float cone = std::tan(std::max(gun.aimSpread, 0.01f) * eng::kDeg2Rad);
    return std::clamp(kGoodSpread / cone, kNearest, longest);
}

eng::Vec3 Flat(eng::Vec3 v) {
    return {v.x, 0, v.z};
}

float WrapDegrees(float a) {
    while (a > 180)
        a -= 360;
    while (a < -180)
        a += 360;
    return a;
}

bool IsPartOf(const eng::GameObject& o, const eng::GameObject& what) {
    for (const eng::Transform* t = &o.transform; t; t = t->parent())
        if (&t->gameObject() == &what) return true;
    return false;
}

// The middle of an object's first solid collider (a target's box), else its pivot.
eng::Vec3 Centre(const eng::GameObject& o) {
    if (auto* c = o.GetComponent<eng::Collider>()) return o.transform.TransformPoint(c->center);
    return o.transform.position();
}

}  // namespace

void AutoPlayer::FirstFrame() {
    rng_.seed(static_cast<uint32_t>(seed != 0 ? seed : eng::Random::Range(1, 1 << 30)));
    lastPos_ = transform().position();
    progressAt_ = eng::Time::time();
}

void AutoPlayer::Disabled() {
    // The blow that kills the player takes it out of play before another frame: counted here.
    if (auto* body = gameObject().GetComponent<plat::PlayerBody>()) CountLoss(*body);
    for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"})
        eng::Input::SetAxis(axis, 0);
    eng::Input::SetButton("Fire2", false);
}

void AutoPlayer::CountLoss(const plat::PlayerBody& body) {
    const float hp = std::max(0.0f, body.hitPoints);
    if (lastHp_ >= 0 && hp < lastHp_) healthLost_ += lastHp_ - hp;
    lastHp_ = hp;
}

float AutoPlayer::Random(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

eng::Vec3 AutoPlayer::Eye() const {
    if (eng::Camera* cam = eng::Camera::main()) return cam->transform().position();
    return transform().position() + eng::Vec3{0, 1.7f, 0};
}

bool AutoPlayer::Sees(const eng::GameObject& what, eng::Vec3 point) const {
    return SeesFrom(Eye(), what, point);
}

bool AutoPlayer::SeesFrom(eng::Vec3 eye, const eng::GameObject& what, eng::Vec3 point) {
    const eng::Vec3 to = point - eye;
    const float dist = to.Length();
    if (dist < 1e-3f) return true;
    return eng::Physics::FirstHitIs(
        eye, to / dist, dist + 0.5f, kSightMask,
        [&](const eng::Collider& c) { return IsPartOf(c.gameObject(), what); });
}

plat::EnemyAI* AutoPlayer::PickEnemy(plat::PlayerBody& body, double now) {
    if (now - lastLook_ < kLookInterval) {
        eng::GameObject* o = enemy_.get();
        plat::EnemyAI* e = o ? o->GetComponent<plat::EnemyAI>() : nullptr;
        return e && !e->dead() ? e : nullptr;
    }
    lastLook_ = now;
    const eng::Vec3 here = body.transform().position();
    auto inSight = [&](const plat::EnemyAI& e) {
        const eng::Vec3 p = e.transform().position();
        const eng::GameObject& o = e.gameObject();
        return Sees(o, p + eng::Vec3{0, kChest, 0}) || Sees(o, p + eng::Vec3{0, kHead, 0});
    };
    // The enemy it is shooting at stays its target while in sight, unless another comes much
    // nearer: turning to each new face would throw away the aim it has settled.
    eng::GameObject* held = enemy_.get();
    plat::EnemyAI* current = held ? held->GetComponent<plat::EnemyAI>() : nullptr;
    if (current && (current->dead() || !inSight(*current))) current = nullptr;
    const float heldDist =
        current ? eng::Distance(current->transform().position(), here) : kSightRange;
    plat::EnemyAI* best = current;
    float bestDist = current ? std::min(heldDist * 0.5f, kSwitchRange) : kSightRange;
    for (plat::EnemyAI* e : plat::EnemyAI::Living()) {
        const float d = eng::Distance(e->transform().position(), here);
        if (d >= bestDist || e == current || !inSight(*e)) continue;
        best = e;
        bestDist = d;
    }
    if (!best) {
        enemy_ = nullptr;
        return nullptr;
    }
    if (enemy_.get() != &best->gameObject()) {
        // A new face: the hand moves only after the eye has taken it in.
        enemy_ = &best->gameObject();
        enemySince_ = now + Random(-0.1f, 0.15f);
    }
    return best;
}

bool AutoPlayer::Footing(eng::Vec3 direction) const {
    const eng::NavMesh* nav = plat::LevelNavigation::Get();
    if (!nav) return true;
    eng::Vec3 under, there;
    const eng::Vec3 feet = transform().position();
    // No mesh where it stands (a ledge too narrow to walk): no footing to trust either.
    if (!nav->NearestPoint(feet, under) || eng::Distance(under, feet) > 0.5f) return false;
    const eng::Vec3 ahead = under + direction * kStepCheck;
    return nav->NearestPoint(ahead, there) && eng::Distance(Flat(there), Flat(ahead)) < 0.25f &&
           std::fabs(there.y - under.y) < 0.45f;
}

bool AutoPlayer::StandOff(const eng::GameObject& target, eng::Vec3 centre, float at,
                          eng::Vec3& out) {
    const eng::NavMesh* nav = plat::LevelNavigation::Get();
    if (!nav) return false;
    const eng::Vec3 here = transform().position();
    const eng::Vec3 pivot = target.transform.position();
    const eng::Vec3 eye = Eye() - here;
    float best = 1e9f;
    for (int i = 0; i < 24; ++i) {
        eng::Vec3 p;
        if (!nav->RandomPointAround(
                here, at, [this] { return Random(0, 0.999f); }, p))
            continue;
        const float d = eng::Distance(Flat(p), Flat(pivot));
        const float walk = eng::Distance(p, here);
        // On its own side of the target, so that the way there does not pass the blast.
        if (d < at || d > at + 3 || walk >= best ||
            eng::Dot(Flat(p - pivot), Flat(here - pivot)) <= 0 ||
            !SeesFrom(p + eye, target, centre))
            continue;
        best = walk;
        out = p;
    }
    return best < 1e9f;
}

bool AutoPlayer::HiddenFromEnemies(eng::Vec3 point) const {
    const eng::Vec3 head = point + eng::Vec3{0, 1.5f, 0};
    for (plat::EnemyAI* e : plat::EnemyAI::Living()) {
        const eng::Vec3 eye = e->transform().position() + eng::Vec3{0, e->eyeHeight, 0};
        const eng::Vec3 to = head - eye;
        const float dist = to.Length();
        if (dist > e->sightRange + 5 || dist < 1e-3f) continue;
        eng::RaycastHit hit;
        if (!eng::Physics::Raycast(eye, to / dist, hit, dist, kCoverMask)) return false;
    }
    return true;
}

bool AutoPlayer::FindCover(plat::PlayerBody& body, eng::Vec3& out) {
    const eng::Vec3 here = body.transform().position();
    std::vector<eng::Vec3> candidates(trail_.rbegin(), trail_.rend());
    if (const eng::NavMesh* nav = plat::LevelNavigation::Get())
        for (int i = 0; i < 14; ++i) {
            eng::Vec3 p;
            if (nav->RandomPointAround(
                    here, 12, [this] { return Random(0, 0.999f); }, p))
                candidates.push_back(p);
        }
    std::sort(candidates.begin(), candidates.end(), [&](eng::Vec3 a, eng::Vec3 b) {
        return eng::Distance(a, here) < eng::Distance(b, here);
    });
    for (const eng::Vec3& c : candidates)
        if (HiddenFromEnemies(c)) {
            out = c;
            return true;
        }
    return false;
}

AutoPlayer::Goal AutoPlayer::NextGoal(plat::PlayerBody& body, double now) {
    const eng::Vec3 here = body.transform().position();
    Goal best;
    float bestDist = 1e9f;
    auto consider = [&](eng::Vec3 p, eng::GameObject* target, float stopAt, bool item = true) {
        // The goal it is on keeps a head start, so that two goals about as near (an item up
        // the stairs, an enemy below them) do not take turns as it walks.
        const float d = eng::Distance(Flat(p), Flat(here)) -
                        (hasGoal_ && eng::Distance(p, lastGoal_) < 1.5f ? kGoalHeadStart : 0);
        if (d >= bestDist) return;
        if (item && std::any_of(unreachable_.begin(), unreachable_.end(), [&](const auto& u) {
                return u.second > now && eng::Distance(u.first, p) < 1;
            }))
            return;
        bestDist = d;
        best = {true, p, target, stopAt, item};
    };
    // A gun left by a fallen enemy, when the rounds run low (a quarter of what its guns bring,
    // 60 at most) and it lies near; a stocked ammunition crate when the gun in hand is down to
    // its last magazines; with every gun empty, the nearest of them anywhere comes before
    // anything that needs shooting.
    int rounds = -1;
    if (plat::WeaponSet* ws = body.weaponSet()) {
        rounds = 0;
        int kit = 0;
        for (int slot : ws->CarriedGuns())
            if (plat::Weapon* w = ws->WeaponAt(slot)) {
                rounds += w->TotalAmmo();
                if (const plat::WeaponStats* row = plat::WeaponTable::Get().Find(w->stats))
                    kit += row->magazine + row->reserve;
            }
        if (rounds == 0 || rounds < std::min(kLowRounds, kit / 4))
            for (plat::WeaponPickup* p : eng::World::Get().FindObjectsOfType<plat::WeaponPickup>())
                if (rounds == 0 || eng::Distance(p->transform().position(), here) < 15)
                    consider(p->transform().position(), nullptr, 0.2f);
        const plat::Weapon* w = ws->WeaponAt(ws->selected());
        if (!w || w->TotalAmmo() < 2 * std::max(w->magazine, 12))
            for (plat::AmmoCrate* c : eng::World::Get().FindObjectsOfType<plat::AmmoCrate>())
                if (c->stocked()) consider(c->transform().position(), nullptr, 0.6f);
    }
    const bool dry = rounds == 0 && best.any;
    if (!Constants::allTargetsDestroyed && !dry)
        for (eng::GameObject* t : eng::FindAllWithTag("Explodeable"))
            if (plat::DamageReceiver* r = plat::ReceiverOf(*t); r && r->IsStanding())
                consider(t->transform.position(), t, targetStandOff, false);
    if (!Constants::allHostagesSaved)
        for (plat::RescueTrigger* t : eng::World::Get().FindObjectsOfType<plat::RescueTrigger>())
            if (t->Ready()) consider(t->transform().position(), nullptr, 0.4f);
    if (!Constants::allPickupsCollected)
        for (plat::IntelPickup* i : eng::World::Get().FindObjectsOfType<plat::IntelPickup>())
            if (!i->used() && plat::IntelPickup::IsIntelName(i->gameObject().name))
                consider(i->transform().position(), nullptr, 0.3f);
    if (!dry)
        for (plat::EnemyAI* e : plat::EnemyAI::Living())
            consider(e->transform().position(), nullptr, kNearEnemy, false);
    hasGoal_ = best.any;
    lastGoal_ = best.where;
    return best;
}

eng::Vec3 AutoPlayer::Steer(eng::Vec3 goal, float stopAt, double now) {
    const eng::Vec3 here = transform().position();
    if (detour_ && now < detourUntil_) goal = detourTo_, stopAt = 0.3f;
    detour_ = detour_ && now < detourUntil_;
    // There: near it and on its floor (an item straight below on the storey under a roof is
    // not reached by standing on the roof).
    if (eng::Distance(Flat(goal), Flat(here)) <= stopAt && std::fabs(goal.y - here.y) < kStorey)
        return {};
    route_.Plan(here, goal, now);
    const eng::Vec3* corner = route_.Next(here);
    eng::Vec3 to = Flat((corner ? *corner : goal) - here);
    if (to.SqrLength() < 1e-6f) return {};
    // Held up (a crate's corner, another body): a step aside somewhere near, then on.
    if (now - progressAt_ > 1.5) {
        if (eng::Distance(Flat(lastPos_), Flat(here)) < 0.4f && !detour_) {
            eng::Vec3 p;
            const eng::NavMesh* nav = plat::LevelNavigation::Get();
            if (nav && nav->RandomPointAround(
                           here, 3, [this] { return Random(0, 0.999f); }, p)) {
                detour_ = true;
                detourTo_ = p;
                detourUntil_ = now + 1.2;
                route_.Clear();
            }
        }
        lastPos_ = here;
        progressAt_ = now;
    }
    return to.Normalized();
}

void AutoPlayer::Move(eng::Vec3 heading, bool run) {
    const eng::Vec3 f = Flat(transform().forward()).Normalized();
    const eng::Vec3 r{f.z, 0, -f.x};
    eng::Input::SetAxis("Horizontal", std::clamp(eng::Dot(heading, r), -1.0f, 1.0f));
    eng::Input::SetAxis("Vertical", std::clamp(eng::Dot(heading, f), -1.0f, 1.0f));
    eng::Input::SetButton("Fire2", run && heading.SqrLength() > 0);
}

float AutoPlayer::TurnTowards(eng::Vec3 point) {
    auto* rot = gameObject().GetComponent<playerrotate>();
    const float sensitivity = rot && rot->sensitivity > 0 ? rot->sensitivity : 2;
    const eng::Vec3 to = point - Eye();
    const eng::Vec3 flat = Flat(to);
    const eng::Vec3 f = Flat(transform().forward());
    const float yawErr = WrapDegrees(std::atan2(flat.x, flat.z) * eng::kRad2Deg -
                                     std::atan2(f.x, f.z) * eng::kRad2Deg);
    const float wantPitch = -std::atan2(to.y, flat.Length()) * eng::kRad2Deg;
    const float pitchErr = rot ? wantPitch - rot->pitch() : 0;
    // A hand closes most of the gap quickly and the rest more slowly, never past the turn rate.
    const float dt = eng::Time::deltaTime();
    const float most = turnRate * dt;
    const float gain = std::min(1.0f, dt * 9);
    const float yawStep = std::clamp(yawErr * gain, -most, most);
    const float pitchStep = std::clamp(pitchErr * gain, -most, most);
    eng::Input::SetAxis("Mouse X", yawStep / sensitivity);
    eng::Input::SetAxis("Mouse Y", -pitchStep / sensitivity);
    return std::sqrt(yawErr * yawErr + pitchErr * pitchErr);
}

void AutoPlayer::FightWith(plat::WeaponSet& weapons, const eng::GameObject& target, eng::Vec3 aim,
                           double since, double now) {
    // The hand drifts round the point it means, never jumps: towards a new offset every
    // `wobbleSeconds`.
    // The longer it holds one target the steadier the hand: the wander shrinks to
    // `settledAim` of its size over `settleSeconds`.
    const float held = static_cast<float>(std::max(0.0, now - since - reactionTime));
    const float error =
        aimError *
        (settledAim + (1 - settledAim) * std::exp(-held / std::max(0.05f, settleSeconds)));
    if (now >= wobbleAt_) {
        wobbleAt_ = now + wobbleSeconds;
        wobbleGoal_ = {Random(-error, error), Random(-error, error) * 0.7f, Random(-error, error)};
    }
    const float drift = aimError * 2 / std::max(0.05f, wobbleSeconds) * eng::Time::deltaTime();
    const eng::Vec3 gap = wobbleGoal_ - wobble_;
    wobble_ = gap.Length() <= drift ? wobbleGoal_ : wobble_ + gap.Normalized() * drift;
    const eng::Vec3 point = aim + wobble_;
    const float dist = eng::Distance(Eye(), point);
    // Aiming down the sights at range, from the hip close by.
    weapons.SetAiming(dist > 9);
    if (now < since + reactionTime) {
        // Still taking it in: the view starts to come round only now and then.
        eng::Input::SetAxis("Mouse X", 0);
        eng::Input::SetAxis("Mouse Y", 0);
        return;
    }
    const float err = TurnTowards(point);
    // A gun that puts its shots within the chest at this distance waits until the sights are
    // on it, shot by shot; an automatic gun whose spread is wider than that is held down while
    // the sights sweep over the body.
    const plat::Weapon* gun = weapons.WeaponAt(weapons.selected());
    const float cone = gun ? ConeRadius(*gun, weapons.aiming(), dist) : 0;
    const float body = gun && !gun->semiAuto && cone > kOnTarget ? kSweepOnTarget : kOnTarget;
    const float onTarget = std::max(kOnTargetMin, std::atan2(body, dist) * eng::kRad2Deg);
    if (err > onTarget || !Sees(target, aim)) return;
    const double sinceHit = weapons.SinceHit(), sinceKill = weapons.SinceKill();
    if (!weapons.Fire()) return;
    ++shots_;
    if (weapons.SinceHit() < sinceHit) ++record_.hits;
    if (weapons.SinceKill() < sinceKill) ++record_.kills, record_.killSeconds += now - since;
}

void AutoPlayer::LookAfterGun(plat::WeaponSet& weapons, bool inFight) {
    plat::Weapon* w = weapons.WeaponAt(weapons.selected());
    if (!w || w->TotalAmmo() <= 0) {
        for (int slot : weapons.CarriedGuns())
            if (plat::Weapon* other = weapons.WeaponAt(slot); other && other->TotalAmmo() > 0) {
                weapons.Select(slot);
                return;
            }
        return;
    }
    if (!inFight && !weapons.reloading() && w->CanReload() && w->clip < (w->magazine + 1) / 2)
        weapons.Reload();
}

void AutoPlayer::Medikit(plat::PlayerBody& body, double now) {
    if (body.hitPoints >= medikitHealth * body.maxHitPoints || now - medikitAt_ < 3) return;
    HudMenuListener* hud = HudMenuListener::Instance.get();
    if (!hud || eng::ProgressStore::Get().GetInt(names::keys::kTotalMedikits) <= 0) return;
    medikitAt_ = now;
    const int before = eng::ProgressStore::Get().GetInt(names::keys::kTotalMedikits);
    hud->ConsumeAndUpdateMedikitStatus();
    if (eng::ProgressStore::Get().GetInt(names::keys::kTotalMedikits) < before) ++record_.medikits;
}

void AutoPlayer::NoteDeath(const plat::PlayerBody& body) {
    if (!record_.death.empty()) return;
    int near = 0;
    for (plat::EnemyAI* e : plat::EnemyAI::Living())
        if (eng::Distance(e->transform().position(), body.transform().position()) < 25) ++near;
    // The weapons are put away as it falls: what it held is what it held the frame before.
    record_.death = std::string(activity_) + ",slot" + std::to_string(heldSlot_) +
                    (wasReloading_ ? ",reloading" : "") + ",near" + std::to_string(near);
}

void AutoPlayer::Frame() {
    const float dt = eng::Time::deltaTime();
    if (dt <= 0) return;
    const double now = eng::Time::time();
    plat::PlayerBody* body = gameObject().GetComponent<plat::PlayerBody>();
    if (!body) body = plat::PlayerBody::Find();
    if (!body || body->dead()) {
        if (body) NoteDeath(*body);
        Disabled();
        return;
    }
    played_ += dt;
    CountLoss(*body);

    const eng::Vec3 here = transform().position();
    if (trail_.empty() || eng::Distance(trail_.back(), here) > kTrailStep) {
        trail_.push_back(here);
        if (trail_.size() > kTrailKept) trail_.erase(trail_.begin());
    }
    Medikit(*body, now);
    plat::WeaponSet* weapons = body->weaponSet();
    if (weapons) {
        if (weapons->reloading() && !wasReloading_) ++record_.reloads;
        wasReloading_ = weapons->reloading();
        heldSlot_ = weapons->selected();
        const auto slot = static_cast<size_t>(std::max(0, heldSlot_));
        if (record_.secondsBySlot.size() <= slot) record_.secondsBySlot.resize(slot + 1);
        record_.secondsBySlot[slot] += dt;
    }
    plat::EnemyAI* enemy = PickEnemy(*body, now);
    if (weapons) LookAfterGun(*weapons, enemy != nullptr);
    // Not a round left in any gun: no fight to be had and no waiting it out, it goes for rounds
    // (a crate, a gun lying about) whoever is in sight.
    dry_ = weapons != nullptr;
    if (weapons)
        for (int slot : weapons->CarriedGuns())
            if (const plat::Weapon* w = weapons->WeaponAt(slot); w && w->TotalAmmo() > 0)
                dry_ = false;
    if (dry_) enemy = nullptr;

    const float hp = body->hitPoints / std::max(1.0f, body->maxHitPoints);
    if (hp < retreatHealth) retreating_ = true;
    if (hp >= resumeHealth || dry_) retreating_ = false;

    eng::Vec3 heading;
    bool run = false;
    // A long reload in a fight is done out of sight.
    const plat::Weapon* gun = weapons ? weapons->WeaponAt(weapons->selected()) : nullptr;
    const bool reloadInCover =
        enemy && weapons && weapons->reloading() && gun && gun->reloadTime >= kCoverReload;
    if (retreating_ || reloadInCover) {
        activity_ = "cover";
        if (!hasCover_ || now - coverAt_ > 3 || (enemy && now - coverAt_ > 1)) {
            hasCover_ = FindCover(*body, cover_);
            coverAt_ = now;
        }
        if (hasCover_) heading = Steer(cover_, 0.5f, now);
        run = true;
    }
    if (enemy && weapons) {
        if (!retreating_ && !reloadInCover) {
            activity_ = "fight";
            const float d = eng::Distance(enemy->transform().position(), here);
            if (d > (gun ? GoodRange(*gun, engageRange) : engageRange)) {
                heading = Steer(enemy->transform().position(), 2, now);
            } else {
                // Side steps while trading shots, now one way, now the other, but never off
                // a stair, a roof or a ledge: a player on a narrow footing stands and shoots.
                const eng::Vec3 f = Flat(transform().forward()).Normalized();
                const eng::Vec3 side{f.z, 0, -f.x};
                if (now >= strafeFlip_) {
                    strafeFlip_ = now + Random(0.7f, 1.6f);
                    strafe_ = Random(0, 1) < 0.5f ? -1.0f : 1.0f;
                    strafeCheckAt_ = 0;
                }
                if (now >= strafeCheckAt_) {
                    strafeCheckAt_ = now + 0.25;
                    strafeOk_ = Footing(side * strafe_);
                    if (!strafeOk_ && Footing(side * -strafe_))
                        strafe_ = -strafe_, strafeOk_ = true;
                }
                if (strafeOk_) heading = side * strafe_ * 0.6f;
            }
        }
        FightWith(*weapons, enemy->gameObject(),
                  enemy->transform().position() + eng::Vec3{0, kChest, 0}, enemySince_, now);
    } else if (!retreating_) {
        Goal goal = NextGoal(*body, now);
        if (weapons) weapons->SetAiming(false);
        if (!goal.any) {
            activity_ = "idle";
            eng::Input::SetAxis("Mouse X", 0);
            eng::Input::SetAxis("Mouse Y", 0);
        } else {
            activity_ = "goal";
            const float d = eng::Distance(Flat(goal.where), Flat(here));
            eng::GameObject* target = goal.target;
            const eng::Vec3 centre = target ? Centre(*target) : eng::Vec3{};
            if (target && d <= goal.stopAt + 4 && d >= goal.stopAt - 0.5f &&
                Sees(*target, centre)) {
                // In range of a target and clear of its blast: shoot it (it has been in view
                // all the way there: no reaction to wait for).
                if (weapons) FightWith(*weapons, *target, centre, -1e9, now);
            } else {
                if (target && d < goal.stopAt - 0.5f) {
                    // Too near its blast: back to a place at the stand-off that sees it (not
                    // just backwards, which may be into a wall).
                    if (!hasStandOff_ || now - standOffAt_ > 4) {
                        hasStandOff_ = StandOff(*target, centre, goal.stopAt, standOff_);
                        standOffAt_ = now;
                    }
                    heading = hasStandOff_ ? Steer(standOff_, 0.4f, now)
                                           : Flat(here - goal.where).Normalized();
                } else {
                    heading = Steer(goal.where, target ? 1.0f : goal.stopAt, now);
                }
                run = d > 12;
                // No headway for long (a roof only a ladder reaches, a way held up): the item is
                // left for a while, for another way later.
                if (goal.item) {
                    float gap =
                        eng::Distance(goal.where, here);  // along the path when there is one
                    if (route_.walking() && eng::Distance(route_.goal(), goal.where) < 0.01f)
                        gap = route_.Remaining(here);
                    // The clock runs only while it walks there (not while it fights).
                    if (eng::Distance(goal.where, headwayGoal_) > 1 || now - pursuedAt_ > 1) {
                        headwayGoal_ = goal.where, nearest_ = gap, headwayAt_ = now;
                    } else if (gap < nearest_ - 1) {
                        nearest_ = gap, headwayAt_ = now;
                    } else if (now - headwayAt_ > kNoHeadway) {
                        unreachable_.emplace_back(goal.where, now + kLeaveFor);
                        headwayAt_ = now;
                    }
                    pursuedAt_ = now;
                }
                TurnTowards(heading.SqrLength() > 0 ? here + heading * 5 + eng::Vec3{0, 1.7f, 0}
                                                    : goal.where + eng::Vec3{0, 1.2f, 0});
            }
        }
    } else if (!enemy) {
        // In cover: face back the way the danger is, the view level.
        TurnTowards(here + Flat(transform().forward()) * 5 + eng::Vec3{0, 1.7f, 0});
    }
    Move(heading, run);
}
