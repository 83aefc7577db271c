/*
 * Runs the player's guns and grenades, from the stats a gun loads when created to the damage its
 * shots deliver. Each frame WeaponSet finishes a due reload, moves the aim zoom and turns input
 * into slot changes, reloads and shots. A shot passes from Fire through raycasts to DeliverHit,
 * which marks the surface, sends the damage and notes the times the hit marker is drawn from.
 * Slots index weaponOrder, and the grenade's slot, taken from the weapon table, bounds the loops
 * over guns. Hooks, noise and damage can run code that removes objects, so several methods hold a
 * Ref to themselves and test it before going on.
 */
#include "platform/WeaponSet.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/gui.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "platform/BulletMark.h"
#include "platform/DamageReceivers.h"
#include "platform/EnemyAI.h"
#include "platform/ImpactEffects.h"
#include "platform/ObjectPool.h"
#include "platform/PlayerBody.h"
#include "platform/ShotEffects.h"
#include "platform/Sounds.h"
#include "platform/Tags.h"
#include "platform/WeaponTable.h"
#include "platform/damage.h"
#include "platform/hooks.h"

namespace plat {

BRASTION_COMPONENT(Weapon)
BRASTION_COMPONENT(WeaponSet)
BRASTION_COMPONENT(ThrownGrenade)
BRASTION_COMPONENT(WeaponPickup)

namespace {

// Prefers the effects set on the player's body, then the first found in the scene. The result may
// be null, and callers then spawn a named effect instead.
ImpactEffects* PlayerEffects() {
    if (PlayerBody* p = PlayerBody::Find())
        if (ImpactEffects* e = p->effects.get()) return e;
    return eng::World::Get().FindObjectOfType<ImpactEffects>();
}

// Looks up through the parents, so a collider on a child of the body counts as the player too.
bool IsPlayerPart(eng::GameObject& o) {
    return o.GetComponentInParent<PlayerBody>() != nullptr;
}

// The player has died: its weapons neither fire nor throw any more, even in the moments before
// the after-death step takes them away (a shot then could still meet an objective).
bool PlayerIsDead() {
    // Inactive bodies are searched as well, so a dead player whose object was switched off still
    // counts as dead. With no body at all the answer is false and the weapons work.
    PlayerBody* p = PlayerBody::FindIncludingInactive();
    return p && p->dead();
}

}  // namespace

// ---- Weapon ----

void Weapon::Created() {
    // A weapon that names no row keeps the values set on its own fields; Resupply passes over it
    // too.
    if (stats.empty()) return;
    const WeaponStats* s = WeaponTable::Get().Find(stats);
    if (!s) {
        eng::Log::Error("weapon " + gameObject().name + ": no row '" + stats +
                        "' in the weapon table");
        return;
    }
    damage = s->damage;
    pellets = s->pellets;
    range = s->range;
    fireInterval = s->fireInterval;
    semiAuto = s->semiAuto;
    spread = s->spread;
    aimSpread = s->aimSpread;
    magazine = s->magazine;
    reloadTime = s->reloadTime;
    zoom = s->zoom;
    // A row without a sound leaves the weapon's own fire sound in place.
    if (!s->sound.empty()) fireSound = NamedClip(s->sound);
    // Loaded: a full magazine and the row's reserve.
    clip = magazine;
    // The reserve is counted apart from the magazine: magazine 30 and reserve 90 give 120 rounds
    // in all. With magazine 0 the clip is 0 and Fire draws straight from this count.
    ammo = s->reserve;
}

// ---- WeaponSet ----

bool WeaponSet::Resupply() {
    bool topped = false;
    // Slot 0 and the grenade's slot are outside this loop, so neither is topped up.
    for (int slot = 1; slot < GrenadeSlot(); ++slot) {
        Weapon* w = WeaponAt(slot);
        if (!w || !w->carried || w->stats.empty()) continue;
        // A gun taken up from the ground is not part of the kit: it keeps the rounds it came with.
        if (std::find(pickedUp_.begin(), pickedUp_.end(), slot) != pickedUp_.end()) continue;
        const WeaponStats* s = WeaponTable::Get().Find(w->stats);
        // Tops up only: a weapon holding more than its row's reserve keeps the surplus. The clip
        // is not touched.
        if (!s || w->ammo >= s->reserve) continue;
        w->ammo = s->reserve;
        topped = true;
    }
    return topped;
}

int WeaponSet::GrenadeSlot() {
    const WeaponTable& table = WeaponTable::Get();
    // Without a grenade row the grenade's slot follows the guns and holds nothing.
    return table.grenadeNumber() ? table.grenadeNumber()
                                 : static_cast<int>(table.rows().size()) + 1;
}

// The field of view is read before any aiming narrows it, since every zoom is worked out from this
// base.
void WeaponSet::FirstFrame() {
    if (eng::Camera* cam = eng::Camera::main()) baseFov_ = cam->fieldOfView;
    if (Select(firstWeapon)) return;
    // The first weapon is not carried: take the first gun that is.
    for (int slot = 0; slot < GrenadeSlot(); ++slot)
        if (Select(slot)) return;
}

void WeaponSet::Disabled() {
    // The view is not left narrowed when the weapons go away (death, the end of a level).
    aimLatched_ = aiming_ = false;
    aimBlend_ = 0;
    if (eng::Camera* cam = eng::Camera::main(); cam && baseFov_ > 0) cam->fieldOfView = baseFov_;
}

void WeaponSet::Frame() {
    // While time is stopped no button is read and no reload completes.
    if (eng::Time::timeScale() == 0) return;
    // Reload and aim come before the death check, so that a player who dies while aiming still has
    // the view eased back to its full width.
    if (reloading_ && eng::Time::time() >= reloadDoneAt_) FinishReload();
    UpdateAim();
    if (PlayerIsDead()) return;
    if (eng::Input::GetButtonDown("Reload")) Reload();
    static constexpr const char* kWeaponButtons[] = {"Weapon1", "Weapon2", "Weapon3"};
    for (int n = 1; n <= 3; ++n)
        if (eng::Input::GetButtonDown(kWeaponButtons[n - 1])) SelectCarried(n);
    if (eng::Input::GetButtonDown("LastWeapon")) SelectLast();
    float wheel = eng::Input::GetAxis("Mouse ScrollWheel");
    // Wheel up steps back through the carried guns, wheel down steps forward.
    if (wheel != 0) Cycle(wheel > 0 ? -1 : 1);
    if (selected_ < 0) return;
    Weapon* w = WeaponAt(selected_);
    if (!w) return;
    // A semi-automatic gun needs a new press for each shot; others fire as long as the button is
    // held, at the pace Fire allows.
    bool trigger =
        w->semiAuto ? eng::Input::GetButtonDown("Fire1") : eng::Input::GetButton("Fire1");
    if (trigger) Fire();
}

bool WeaponSet::AimWanted() const {
    // The latch itself is not cleared by a reload, so latched aim drops while reloading and comes
    // back when the reload is done.
    return (aimLatched_ || eng::Input::GetButton("Aim")) && WeaponAt(selected_) &&
           selected_ != GrenadeSlot() && !reloading_ && !PlayerIsDead();
}

void WeaponSet::SetAiming(bool on) {
    aimLatched_ = on;
    aiming_ = AimWanted();
}

void WeaponSet::UpdateAim() {
    Weapon* w = WeaponAt(selected_);
    aiming_ = AimWanted();
    // The share of the blend covered this frame: with aimTime 0.2 and a frame of 0.05 s it is
    // 0.25, so full aim takes four frames. An aimTime of 0 gets there in one.
    float step = aimTime > 0 ? eng::Time::deltaTime() / aimTime : 1;
    aimBlend_ = std::clamp(aimBlend_ + (aiming_ ? step : -step), 0.0f, 1.0f);
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    if (baseFov_ <= 0) baseFov_ = cam->fieldOfView;
    float zoom = w ? w->zoom : 1;
    // Blends from the base view to base times zoom: base 60, zoom 0.5 and a half-done blend give
    // 60 * (1 - 0.25) = 45 degrees.
    cam->fieldOfView = baseFov_ * (1 + (zoom - 1) * aimBlend_);
}

// Null for a slot out of range, an empty entry or an object without a Weapon. Callers rely on this
// to pass -1 or the grenade's slot unchecked.
Weapon* WeaponSet::WeaponAt(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(weaponOrder.size())) return nullptr;
    eng::GameObject* o = weaponOrder[static_cast<size_t>(slot)].get();
    return o ? o->GetComponent<Weapon>() : nullptr;
}

bool WeaponSet::Select(int slot) {
    Weapon* w = WeaponAt(slot);
    if (!w || !w->carried) return false;
    // Only the weapon in hand is shown; the grenade stays where it is (it is thrown off-hand).
    for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
        if (i == GrenadeSlot() && slot != GrenadeSlot()) continue;
        if (eng::GameObject* o = weaponOrder[static_cast<size_t>(i)].get())
            if (o->activeSelf() != (i == slot)) o->SetActive(i == slot);
    }
    // Choosing the slot already in hand leaves last_ alone, otherwise SelectLast would have
    // nothing to go back to.
    if (selected_ != slot) last_ = selected_;
    selected_ = slot;
    // Switching drops a reload under way. Rounds move only in FinishReload, so none are lost.
    reloading_ = false;
    // Runs after the slot and reload state are settled, so a hook that reads them sees the new
    // weapon.
    Hooks().weaponSwitch.Run(slot);
    return true;
}

// The order behind the number keys and the wheel: the first weapon, the rest of the kit by slot,
// then guns picked up in the order they were found. With firstWeapon 2, guns 1 to 4 carried and 4
// picked up before 3, the list is 2, 1, 4, 3.
std::vector<int> WeaponSet::CarriedGuns() const {
    std::vector<int> out;
    auto carried = [&](int slot) {
        Weapon* w = WeaponAt(slot);
        return w && w->carried;
    };
    auto listed = [&](int slot) { return std::find(out.begin(), out.end(), slot) != out.end(); };
    auto picked = [&](int slot) {
        return std::find(pickedUp_.begin(), pickedUp_.end(), slot) != pickedUp_.end();
    };
    if (firstWeapon != GrenadeSlot() && carried(firstWeapon)) out.push_back(firstWeapon);
    for (int slot = 0; slot < GrenadeSlot(); ++slot)
        if (carried(slot) && !listed(slot) && !picked(slot)) out.push_back(slot);
    // The listed check matters when the first weapon was itself picked up: it already stands at
    // the front and must not appear twice.
    for (int slot : pickedUp_)
        if (slot != GrenadeSlot() && carried(slot) && !listed(slot)) out.push_back(slot);
    return out;
}

bool WeaponSet::SelectCarried(int n) {
    std::vector<int> guns = CarriedGuns();
    // n counts from 1 along the carried list and is not a slot number.
    if (n < 1 || n > static_cast<int>(guns.size())) return false;
    int slot = guns[static_cast<size_t>(n - 1)];
    // Asking for the gun in hand stops here, as Select would cancel its reload.
    return slot != selected_ && Select(slot);
}

bool WeaponSet::Cycle(int step) {
    std::vector<int> guns = CarriedGuns();
    if (guns.size() < 2) return false;
    auto at = std::find(guns.begin(), guns.end(), selected_);
    // A selection outside the list, such as the grenade, steps as if from the first gun.
    int i = at == guns.end() ? 0 : static_cast<int>(at - guns.begin());
    int n = static_cast<int>(guns.size());
    // The remainder of a negative number is negative in C++, so n is added before the second one:
    // from index 0 of 3, a step of -1 gives (-1 + 3) % 3 = 2, the last gun.
    return Select(guns[static_cast<size_t>(((i + step) % n + n) % n)]);
}

bool WeaponSet::SelectLast() {
    // Select stores the slot being left in last_, so repeated calls swap between two weapons.
    return last_ >= 0 && last_ != selected_ && Select(last_);
}

void WeaponSet::NotePickedUp(int slot) {
    if (std::find(pickedUp_.begin(), pickedUp_.end(), slot) == pickedUp_.end())
        pickedUp_.push_back(slot);
}

eng::Vec3 WeaponSet::AimOrigin() const {
    if (eng::GameObject* cam = eng::FindWithTag(plat::tags::kMainCamera))
        return cam->transform.position();
    return transform().position();
}

eng::Vec3 WeaponSet::AimDirection() const {
    if (eng::GameObject* cam = eng::FindWithTag(plat::tags::kMainCamera))
        return cam->transform.forward();
    return transform().forward();
}

eng::Vec3 WeaponSet::Muzzle() const {
    // The front of the gun in hand: its model reaches forward from the weapon's pivot.
    const eng::Transform& t = transform();
    return t.position() + t.forward() * 0.6f;
}

bool WeaponSet::Fire() {
    if (throwing_ || reloading_ || selected_ == GrenadeSlot() || PlayerIsDead()) return false;
    Weapon* w = WeaponAt(selected_);
    if (!w || eng::Time::time() < nextShotAt_) return false;
    // A reference to the count this weapon fires from: the clip, or the whole supply when it has
    // no magazine. The decrement below therefore changes the weapon itself.
    int& rounds = w->magazine > 0 ? w->clip : w->ammo;
    if (rounds <= 0) {
        // The hammer falls on nothing: a click, and a fresh magazine when there are rounds.
        nextShotAt_ = eng::Time::time() + std::max(w->fireInterval, 0.25f);
        PlaySoundAt(w->emptySound, AimOrigin(), 0.8f);
        if (w->CanReload()) Reload();
        return false;
    }
    nextShotAt_ = eng::Time::time() + w->fireInterval;
    --rounds;
    eng::Vec3 origin = AimOrigin(), aim = AimDirection();
    PlaySoundAt(w->fireSound, origin);
    eng::Ref<WeaponSet> self(this);
    // Gunfire carries: enemies within earshot come to look, and those it flies past take cover.
    EnemyAI::HearShot(origin, aim);
    // The round is already spent, so the shot counts as fired even if this set is gone.
    if (!self) return true;
    // The player's own colliders never stop the player's shot.
    const uint32_t mask = eng::kDefaultRaycastLayers & ~(1u << eng::kLayerPlayer);
    const float cone = aiming_ ? w->aimSpread : w->spread;
    const eng::Vec3 muzzle = Muzzle();
    for (int p = 0; p < std::max(w->pellets, 1); ++p) {
        eng::Vec3 dir = aim;
        if (cone > 0) {
            // A direction within the cone: a random tilt off the aim, turned about it.
            float tilt = cone * std::sqrt(eng::Random::value());
            float turn = eng::Random::Range(0.0f, 360.0f);
            eng::Vec3 side = eng::Cross(aim, eng::Vec3::Up());
            // Aiming straight up or down makes the cross product vanish, and a zero axis could not
            // carry the tilt.
            if (side.SqrLength() < 1e-6f) side = eng::Vec3::Right();
            dir = eng::Quat::AngleAxis(turn, aim) * (eng::Quat::AngleAxis(tilt, side) * aim);
        }
        eng::RaycastHit hit;
        // Where nothing is struck, the tracer runs to the full range.
        eng::Vec3 end = origin + dir * w->range;
        if (eng::Physics::Raycast(origin, dir, hit, w->range, mask) && hit.collider &&
            !IsPlayerPart(hit.collider->gameObject())) {
            end = hit.point;
            DeliverHit(hit.collider->gameObject(), w->damage, hit.point, dir, hit.normal);
            if (!self) return true;
        }
        ShotEffects(muzzle, end);
    }
    // The last round of a magazine starts the reload at once, without waiting for a press on
    // empty.
    if (w->magazine > 0 && w->clip == 0 && w->CanReload()) Reload();
    return true;
}

void WeaponSet::ShotEffects(eng::Vec3 muzzle, eng::Vec3 end) {
    SpawnMuzzleFlash(muzzle, AimDirection());
    SpawnTracer(muzzle, end, eng::Color{1, 0.85f, 0.4f, 0.9f});
}

bool WeaponSet::Reload() {
    if (reloading_ || throwing_ || PlayerIsDead()) return false;
    Weapon* w = WeaponAt(selected_);
    if (!w || !w->CanReload()) return false;
    reloading_ = true;
    reloadDoneAt_ = eng::Time::time() + w->reloadTime;
    PlaySoundAt(w->reloadSound, AimOrigin());
    // A reload without a duration is done before this returns, so the next shot need not wait for
    // Frame.
    if (w->reloadTime <= 0) FinishReload();
    return true;
}

void WeaponSet::FinishReload() {
    reloading_ = false;
    Weapon* w = WeaponAt(selected_);
    if (!w || w->magazine <= 0) return;
    // Counts set from outside may be anything: a magazine holds from none to full.
    const int clip = std::clamp(w->clip, 0, w->magazine);
    // Limited by both the room left and the reserve: magazine 30, clip 12 and 10 rounds in reserve
    // move min(18, 10) = 10, leaving 22 and 0.
    int moved = std::min(w->magazine - clip, w->ammo);
    if (moved <= 0) return;
    w->clip = clip + moved;
    w->ammo -= moved;
}

std::string WeaponSet::AmmoText() const {
    Weapon* w = WeaponAt(selected_);
    if (!w) return "";
    if (reloading_) return "RELOADING";
    if (w->magazine <= 0) return std::to_string(w->ammo);
    return std::to_string(w->clip) + " / " + std::to_string(w->ammo);
}

double WeaponSet::SinceHit() const {
    // Real time, so the hit marker fades at the same pace when the game's time is slowed.
    return eng::Time::realtimeSinceStartup() - lastHitAt_;
}

double WeaponSet::SinceKill() const {
    return eng::Time::realtimeSinceStartup() - lastKillAt_;
}

void WeaponSet::DrawGui(eng::Gui& gui) {
    if (PlayerIsDead() || eng::Time::timeScale() == 0) return;
    const float cx = eng::kReferenceWidth / 2, cy = eng::kReferenceHeight / 2;
    // The crosshair opens with the spread of the weapon in hand.
    if (Weapon* w = WeaponAt(selected_); w && selected_ != GrenadeSlot()) {
        // The gap follows the same spread Fire uses: 2 degrees put the strokes 12 units from the
        // centre.
        float gap = 6 + 3 * (aiming_ ? w->aimSpread : w->spread);
        eng::Color c{1, 1, 1, 0.85f};
        gui.Line({cx - gap - 8, cy}, {cx - gap, cy}, 2, c);
        gui.Line({cx + gap, cy}, {cx + gap + 8, cy}, 2, c);
        gui.Line({cx, cy - gap - 8}, {cx, cy - gap}, 2, c);
        gui.Line({cx, cy + gap}, {cx, cy + gap + 8}, 2, c);
    }
    // Hit marker: four short diagonal strokes that fade out.
    if (double t = SinceHit(); t < 0.25) {
        float a = static_cast<float>(1 - t / 0.25);
        // Red while a kill is as fresh as the marker. DeliverHit gives a kill the same time as its
        // hit, so the two start together.
        eng::Color c = SinceKill() < 0.25 ? eng::Color{1, 0.2f, 0.15f, a} : eng::Color{1, 1, 1, a};
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                gui.Line({cx + sx * 9, cy + sy * 9}, {cx + sx * 17, cy + sy * 17}, 3, c);
    }
}

WeaponSet::HitResult WeaponSet::DeliverHit(eng::GameObject& target, float amount, eng::Vec3 point,
                                           eng::Vec3 direction, eng::Vec3 normal) {
    eng::Ref<eng::GameObject> t(&target);
    eng::Ref<WeaponSet> self(this);
    ImpactEffects* fx = PlayerEffects();
    if (fx)
        fx->SpawnHit(point, -direction);
    else
        SpawnEffect({"Effects/Hit"}, point, eng::Quat::LookRotation(-direction));
    if (!t) return HitResult::Nothing;
    // Without a surface normal the mark faces back along the shot.
    if (normal.SqrLength() == 0) normal = -direction;
    BulletMark::Leave(fx ? fx->bulletMark : eng::TemplateRef{"Effects/BulletMark"}, target, point,
                      normal);
    DamageReceiver* r = ReceiverOf(target);
    auto* box = dynamic_cast<HitBox*>(r);
    // A hit box names its enemy directly; for anything else the enemy is looked for up the
    // hierarchy.
    eng::Ref<EnemyAI> enemy(box ? box->owner() : nullptr);
    if (!enemy) enemy = target.GetComponentInParent<EnemyAI>();
    // Settled before the damage goes out, so a shot into a body already dead sounds like an impact
    // and gives no hit marker.
    const bool character = enemy && !enemy->dead();
    if (!character) PlaySoundAt(impactSound, point, 0.7f);
    if (!r) return HitResult::Nothing;
    DamageInfo info;
    info.amount = amount;
    info.kind = DamageKind::Weapon;
    info.point = point;
    info.direction = direction;
    info.attackerPosition = AimOrigin();
    if (PlayerBody* p = PlayerBody::Find()) info.attacker = &p->gameObject();
    info.fromPlayer = true;
    r->ReceiveDamage(info);
    if (!character) return HitResult::Hit;
    // An enemy removed by the damage leaves the Ref empty, which counts as a kill.
    const bool killed = !enemy || enemy->dead();
    if (self) {
        lastHitAt_ = eng::Time::realtimeSinceStartup();
        if (killed) lastKillAt_ = lastHitAt_;
    }
    return killed ? HitResult::Kill : HitResult::Hit;
}

bool WeaponSet::BeginGrenadeThrow() {
    if (throwing_ || PlayerIsDead()) return false;
    Weapon* g = WeaponAt(GrenadeSlot());
    if (!g || g->ammo <= 0) return false;
    // The grenade is paid for when the throw begins, not when it leaves the hand after throwDelay.
    --g->ammo;
    throwing_ = true;
    eng::Ref<WeaponSet> self(this);
    Hooks().grenadeThrow.Run();
    if (self) Invoke(&WeaponSet::ReleaseGrenade, throwDelay);
    return true;
}

void WeaponSet::ReleaseGrenade() {
    throwing_ = false;
    eng::Vec3 dir = AimDirection();
    eng::Vec3 pos = AimOrigin() + dir * 0.6f;
    eng::Quat rot = eng::Quat::LookRotation(dir);
    eng::GameObject* g = nullptr;
    // Pool index 0 means no pool is used. A pool that yields nothing falls through to the
    // template.
    if (grenadePoolIndex != 0)
        if (ObjectPool* pool = ObjectPool::Instance()) g = pool->Spawn(grenadePoolIndex, pos, rot);
    if (!g && !grenadeTemplate.empty())
        g = eng::World::Get().Instantiate(grenadeTemplate, pos, rot);
    if (!g) return;
    // The fixed upward part gives an arc: a level throw at speed 15 leaves at 15 forward and 2 up.
    if (auto* rb = g->GetComponent<eng::Rigidbody>())
        rb->SetVelocity(dir * throwSpeed + eng::Vec3::Up() * 2.0f);
}

WeaponSet* WeaponSet::Find() {
    static eng::KeptLookup<WeaponSet> kept;
    return kept.Get([] {
        if (eng::GameObject* o = eng::FindByName("FPS Weapons"))
            if (auto* ws = o->GetComponentInChildren<WeaponSet>()) return ws;
        return eng::World::Get().FindObjectOfType<WeaponSet>();
    });
}

// ---- ThrownGrenade ----

void ThrownGrenade::Enabled() {
    // A grenade switched on again starts afresh: an old fuse must not set it off early, and the
    // last flight's velocity must not be taken for a bounce.
    CancelInvokes();
    armed_ = true;
    lastVelocity_ = {};
    Invoke(&ThrownGrenade::Detonate, fuse);
}

void ThrownGrenade::PhysicsStep() {
    auto* rb = gameObject().GetComponent<eng::Rigidbody>();
    if (!rb || !armed_) return;
    eng::Vec3 v = rb->velocity();
    // Gravity alone changes the velocity by under 0.2 m/s a step; a strike changes it by more.
    float change = (v - lastVelocity_).Length();
    // The speed needed before the change keeps the launch itself, which starts from zero, from
    // sounding as a bounce. Falling at 6 m/s and rebounding at 3 is a change of 9, played at
    // volume 0.6.
    if (change > 1.5f && lastVelocity_.Length() > 1.0f &&
        eng::Time::time() - lastBounceAt_ > 0.15) {
        lastBounceAt_ = eng::Time::time();
        PlaySoundAt(bounceSound, transform().position(),
                    std::clamp(lastVelocity_.Length() / 10, 0.2f, 1.0f));
    }
    lastVelocity_ = v;
}

void ThrownGrenade::Disabled() {
    CancelInvokes();
}

void ThrownGrenade::Detonate() {
    if (!armed_) return;
    // Cleared before any damage goes out, so a further call during the blast does nothing.
    armed_ = false;
    eng::Vec3 pos = transform().position();
    // The explosive on the grenade does the blast; its remaining hit points + 1 always finish it.
    if (DamageReceiver* r = gameObject().GetComponent<DamageReceiver>()) {
        DamageInfo info;
        info.amount = r->CurrentHitPoints() + 1;
        info.kind = DamageKind::Fuse;
        info.point = pos;
        info.attackerPosition = pos;
        info.attacker = &gameObject();
        info.fromPlayer = true;
        r->ReceiveDamage(info);
        return;
    }
    if (ImpactEffects* fx = PlayerEffects())
        fx->SpawnExplosion(pos);
    else
        SpawnEffect({"Effects/Explosion"}, pos, {});
    // The blast may remove the grenade itself, so the object is held by Ref and destroyed only if
    // it is still there.
    eng::Ref<eng::GameObject> self(&gameObject());
    BlastAt(pos, explosionDamage, radius, blastForce, DamageKind::Explosion, self.get());
    if (self) eng::Destroy(self.get());
}

// ---- WeaponPickup ----

void WeaponPickup::TriggerEnter(eng::Collider& other) {
    if (IsPlayerPart(other.gameObject())) PickUp();
}

bool WeaponPickup::PickUp() {
    if (taken_ || PlayerIsDead()) return false;
    WeaponSet* ws = WeaponSet::Find();
    Weapon* w = ws ? ws->WeaponAt(weaponNumber) : nullptr;
    // Nothing is marked taken up to here, so a pickup without a matching weapon stays in the
    // world.
    if (!w) return false;
    // Set before the rounds are given, so a second collider of the player entering the trigger
    // cannot collect them again.
    taken_ = true;
    int rounds = std::max(ammo, 0);
    if (!w->carried) {
        // A gun new to the player comes loaded, as far as the rounds go.
        w->carried = true;
        // Clears the counts the weapon loaded from its table row, so it holds only what this
        // pickup brings: magazine 30 and 45 rounds give a clip of 30 and 15 in reserve.
        w->clip = 0;
        w->ammo = 0;
        if (w->magazine > 0) {
            w->clip = std::min(w->magazine, rounds);
            rounds -= w->clip;
        }
        ws->NotePickedUp(weaponNumber);
    }
    // For a gun already carried, all the rounds go to the reserve and the clip stays as it is. The
    // saturating sum stops a huge count from wrapping round.
    w->ammo = eng::SaturatingAdd(w->ammo, rounds);
    PlaySoundAt(pickupSound, transform().position());
    eng::Log::Info("picked up " + w->gameObject().name);
    eng::Destroy(&gameObject());
    return true;
}

}  // namespace plat
