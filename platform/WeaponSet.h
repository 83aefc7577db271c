// The shooter framework's weapons. Each weapon is an object under the weapon root with a `Weapon`
// component; the `WeaponSet` on the object named "FPS Weapons" holds the weapon order of 13
// slots (slot n is weapon number n; slot 0 is no inventory gun, slot 12 the grenade), selects the
// weapon in hand, fires it by ray cast and throws grenades off-hand.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/math.h"

namespace plat {

class DamageReceiver;

class Weapon : public eng::Component {
public:
    // Rounds (or, for the grenade, grenades) left.
    int ammo = 0;
    // Carried by the player: only carried weapons can be selected.
    bool carried = false;
    float damage = 25;
    float range = 100;
    // Seconds (scaled) between two shots.
    float fireInterval = 0.15f;
    // Fired by one press rather than held down.
    bool semiAuto = false;
    eng::ClipRef fireSound;

    BRASTION_FIELDS(Weapon, ammo, carried, damage, range, fireInterval, semiAuto, fireSound)
};

class WeaponSet : public eng::Component {
public:
    static constexpr int kSlots = 13;
    static constexpr int kGrenadeSlot = 12;

    // The weapon order: the weapon objects by slot; empty slots hold none.
    std::vector<eng::Ref<eng::GameObject>> weaponOrder =
        std::vector<eng::Ref<eng::GameObject>>(kSlots);
    // The weapon selected on the first frame.
    int firstWeapon = 1;
    // The template a thrown grenade is made from, and its object pool index (0: instantiate).
    eng::TemplateRef grenadeTemplate{"Weapons/Grenade"};
    int grenadePoolIndex = 0;
    // Seconds (scaled) from the start of a throw to the release of the grenade.
    float throwDelay = 0.4f;
    float throwSpeed = 12;

    BRASTION_FIELDS(WeaponSet, weaponOrder, firstWeapon, grenadeTemplate, grenadePoolIndex,
                    throwDelay, throwSpeed)
    BRASTION_HANDLERS(WeaponSet, SelectWeapon, ThrowGrenade, FireOnce)
    // Selects `firstWeapon`.
    void FirstFrame() override;
    // Fires the weapon in hand while "Fire1" (or the left pointer button) is held.
    void Frame() override;

    // The weapon component in `slot`, or nullptr.
    Weapon* WeaponAt(int slot) const;
    // Selects the carried weapon in `slot`: shows its object, hides the others and runs the
    // weapon-switch hook with `slot`. False (nothing changes) for an empty or uncarried slot.
    bool Select(int slot);
    int selected() const { return selected_; }
    // The handler form of Select, for buttons.
    void SelectWeapon(int slot) { Select(slot); }

    // One shot of the weapon in hand along the aim (the main camera, else the weapon root):
    // ray cast, damage to the receiver hit, hit effect. False when it cannot fire now (no weapon,
    // no ammunition, the interval has not passed, a throw is under way, the player is dead).
    bool Fire();
    // The handler form, for a fire button.
    void FireOnce() { Fire(); }
    // A hit of the player's weapon on `target` for `amount`, as a shot that struck it at `point`
    // flying along `direction` onto a surface facing `normal` (zero: against the shot): hit
    // effect, a bullet mark left on the target, then the receiver's damage. The ray-cast shots
    // and the console's `target-hit` both come through here.
    void DeliverHit(eng::GameObject& target, float amount, eng::Vec3 point, eng::Vec3 direction,
                    eng::Vec3 normal = {});

    // Begins an off-hand grenade throw: takes one grenade off the grenade weapon, runs the
    // grenade-throw hook, and releases the grenade `throwDelay` later. False when no grenade is
    // left, a throw is under way or the player is dead.
    bool BeginGrenadeThrow();
    // The handler form, for the use-grenade button.
    void ThrowGrenade() { BeginGrenadeThrow(); }
    bool throwing() const { return throwing_; }

    // The weapon set of the object named "FPS Weapons", else any active weapon set.
    static WeaponSet* Find();

private:
    void ReleaseGrenade();
    eng::Vec3 AimOrigin() const;
    eng::Vec3 AimDirection() const;
    int selected_ = -1;
    bool throwing_ = false;
    double nextShotAt_ = 0;
};

// A grenade in flight: when its fuse runs out it finishes the receiver on its own object (the
// game's explosive, with its hit points + 1); without one it blasts by itself (explosion effect,
// damage and push within `radius`) and goes away.
class ThrownGrenade : public eng::Component {
public:
    float fuse = 3;
    float explosionDamage = 150;
    float radius = 5;
    float blastForce = 10;
    BRASTION_FIELDS(ThrownGrenade, fuse, explosionDamage, radius, blastForce)
    // The fuse starts when the grenade is enabled (thrown, or handed out again by the pool).
    void Enabled() override;
    void Disabled() override;
    void Detonate();

private:
    bool armed_ = false;
};

// A gun lying on the ground: walking into it makes weapon number `weaponNumber` carried and adds
// `ammo` rounds, then the item goes.
class WeaponPickup : public eng::Component {
public:
    int weaponNumber = 1;
    int ammo = 30;
    eng::ClipRef pickupSound;
    BRASTION_FIELDS(WeaponPickup, weaponNumber, ammo, pickupSound)
    void TriggerEnter(eng::Collider& other) override;
    // Picked up by the player; false when already taken or no weapon set can take it.
    bool PickUp();

private:
    bool taken_ = false;
};

}  // namespace plat
