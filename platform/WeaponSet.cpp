#include "platform/WeaponSet.h"

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/physics/physics.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/BulletMark.h"
#include "platform/DamageReceivers.h"
#include "platform/ImpactEffects.h"
#include "platform/ObjectPool.h"
#include "platform/PlayerBody.h"
#include "platform/damage.h"
#include "platform/hooks.h"

namespace plat {

BRASTION_COMPONENT(Weapon)
BRASTION_COMPONENT(WeaponSet)
BRASTION_COMPONENT(ThrownGrenade)
BRASTION_COMPONENT(WeaponPickup)

namespace {

ImpactEffects* PlayerEffects() {
    if (PlayerBody* p = PlayerBody::Find())
        if (ImpactEffects* e = p->effects.get()) return e;
    return eng::World::Get().FindObjectOfType<ImpactEffects>();
}

bool IsPlayerPart(eng::GameObject& o) {
    return o.GetComponentInParent<PlayerBody>() != nullptr;
}

// The player has died: its weapons neither fire nor throw any more, even in the moments before
// the after-death step takes them away (a shot then could still meet an objective).
bool PlayerIsDead() {
    PlayerBody* p = PlayerBody::FindIncludingInactive();
    return p && p->dead();
}

}  // namespace

// ---- Weapon ----

// ---- WeaponSet ----

void WeaponSet::FirstFrame() {
    if (Select(firstWeapon)) return;
    // The first weapon is not carried: take the first gun that is.
    for (int slot = 0; slot < kGrenadeSlot; ++slot)
        if (Select(slot)) return;
}

void WeaponSet::Frame() {
    if (selected_ < 0 || eng::Time::timeScale() == 0) return;
    Weapon* w = WeaponAt(selected_);
    if (!w) return;
    bool trigger =
        w->semiAuto ? eng::Input::GetButtonDown("Fire1") : eng::Input::GetButton("Fire1");
    if (trigger) Fire();
}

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
        if (i == kGrenadeSlot && slot != kGrenadeSlot) continue;
        if (eng::GameObject* o = weaponOrder[static_cast<size_t>(i)].get())
            if (o->activeSelf() != (i == slot)) o->SetActive(i == slot);
    }
    selected_ = slot;
    Hooks().weaponSwitch.Run(slot);
    return true;
}

eng::Vec3 WeaponSet::AimOrigin() const {
    if (eng::GameObject* cam = eng::FindWithTag("MainCamera")) return cam->transform.position();
    return transform().position();
}

eng::Vec3 WeaponSet::AimDirection() const {
    if (eng::GameObject* cam = eng::FindWithTag("MainCamera")) return cam->transform.forward();
    return transform().forward();
}

bool WeaponSet::Fire() {
    if (throwing_ || selected_ == kGrenadeSlot || PlayerIsDead()) return false;
    Weapon* w = WeaponAt(selected_);
    if (!w || w->ammo <= 0 || eng::Time::time() < nextShotAt_) return false;
    nextShotAt_ = eng::Time::time() + w->fireInterval;
    --w->ammo;
    eng::Vec3 origin = AimOrigin(), dir = AimDirection();
    if (!w->fireSound.empty()) eng::AudioSource::PlayClipAtPoint(w->fireSound, origin);
    // The player's own colliders never stop the player's shot.
    const uint32_t mask = eng::kDefaultRaycastLayers & ~(1u << eng::kLayerPlayer);
    eng::RaycastHit hit;
    if (eng::Physics::Raycast(origin, dir, hit, w->range, mask) && hit.collider &&
        !IsPlayerPart(hit.collider->gameObject()))
        DeliverHit(hit.collider->gameObject(), w->damage, hit.point, dir, hit.normal);
    return true;
}

void WeaponSet::DeliverHit(eng::GameObject& target, float amount, eng::Vec3 point,
                           eng::Vec3 direction, eng::Vec3 normal) {
    eng::Ref<eng::GameObject> t(&target);
    ImpactEffects* fx = PlayerEffects();
    if (fx)
        fx->SpawnHit(point, -direction);
    else
        SpawnEffect({"Effects/Hit"}, point, eng::Quat::LookRotation(-direction));
    if (!t) return;
    if (normal.SqrLength() == 0) normal = -direction;
    BulletMark::Leave(fx ? fx->bulletMark : eng::TemplateRef{"Effects/BulletMark"}, target, point,
                      normal);
    DamageReceiver* r = ReceiverOf(target);
    if (!r) return;
    DamageInfo info;
    info.amount = amount;
    info.kind = DamageKind::Weapon;
    info.point = point;
    info.direction = direction;
    info.attackerPosition = AimOrigin();
    if (PlayerBody* p = PlayerBody::Find()) info.attacker = &p->gameObject();
    info.fromPlayer = true;
    r->ReceiveDamage(info);
}

bool WeaponSet::BeginGrenadeThrow() {
    if (throwing_ || PlayerIsDead()) return false;
    Weapon* g = WeaponAt(kGrenadeSlot);
    if (!g || g->ammo <= 0) return false;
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
    if (grenadePoolIndex != 0)
        if (ObjectPool* pool = ObjectPool::Instance()) g = pool->Spawn(grenadePoolIndex, pos, rot);
    if (!g && !grenadeTemplate.empty())
        g = eng::World::Get().Instantiate(grenadeTemplate, pos, rot);
    if (!g) return;
    if (auto* rb = g->GetComponent<eng::Rigidbody>())
        rb->SetVelocity(dir * throwSpeed + eng::Vec3::Up() * 2.0f);
}

WeaponSet* WeaponSet::Find() {
    if (eng::GameObject* o = eng::FindByName("FPS Weapons"))
        if (auto* ws = o->GetComponentInChildren<WeaponSet>()) return ws;
    return eng::World::Get().FindObjectOfType<WeaponSet>();
}

// ---- ThrownGrenade ----

void ThrownGrenade::Enabled() {
    CancelInvokes();
    armed_ = true;
    Invoke(&ThrownGrenade::Detonate, fuse);
}

void ThrownGrenade::Disabled() {
    CancelInvokes();
}

void ThrownGrenade::Detonate() {
    if (!armed_) return;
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
    eng::Ref<eng::GameObject> self(&gameObject());
    BlastAt(pos, explosionDamage, radius, blastForce, DamageKind::Explosion, self.get());
    if (self) eng::Destroy(self.get());
}

// ---- WeaponPickup ----

void WeaponPickup::TriggerEnter(eng::Collider& other) {
    if (IsPlayerPart(other.gameObject())) PickUp();
}

bool WeaponPickup::PickUp() {
    if (taken_) return false;
    WeaponSet* ws = WeaponSet::Find();
    Weapon* w = ws ? ws->WeaponAt(weaponNumber) : nullptr;
    if (!w) return false;
    taken_ = true;
    w->carried = true;
    w->ammo += ammo;
    if (!pickupSound.empty())
        eng::AudioSource::PlayClipAtPoint(pickupSound, transform().position());
    eng::Destroy(&gameObject());
    return true;
}

}  // namespace plat
