// The shooter framework's weapons. Each weapon is an object under the weapon root with a `Weapon`
// component; the `WeaponSet` on the object named "FPS Weapons" holds the weapon order, a slot
// per row of the weapon table and slot 0 (slot n is weapon number n; slot 0 is no inventory gun,
// the last slot the grenade; 13 slots with the table's eleven guns), selects the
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
    // The row of the weapon table (assets/weapons.json) this weapon takes its numbers from, by
    // name ("Pistol"); empty: the fields below as set.
    std::string stats;
    // Rounds carried besides the magazine (for a weapon without a magazine, or the grenade: all
    // that is left).
    int ammo = 0;
    // Rounds in the magazine, and its size; a magazine of 0 fires straight from `ammo`.
    int clip = 0;
    int magazine = 0;
    // Carried by the player: only carried weapons can be selected.
    bool carried = false;
    float damage = 25;  // per pellet
    int pellets = 1;
    float range = 100;
    // Seconds (scaled) between two shots.
    float fireInterval = 0.15f;
    // Fired by one press rather than held down.
    bool semiAuto = false;
    // Cone half-angles in degrees of a shot from the hip and while aiming.
    float spread = 0;
    float aimSpread = 0;
    // Seconds (scaled) a reload takes.
    float reloadTime = 1.5f;
    // Field of view factor while aiming.
    float zoom = 0.75f;
    eng::ClipRef fireSound;
    eng::ClipRef reloadSound{"reload", nullptr};
    eng::ClipRef emptySound{"empty", nullptr};

    BRASTION_FIELDS(Weapon, stats, ammo, clip, magazine, carried, damage, pellets, range,
                    fireInterval, semiAuto, spread, aimSpread, reloadTime, zoom, fireSound,
                    reloadSound, emptySound)
    // Takes the numbers of the table row `stats`, with a full magazine and the row's reserve.
    void Created() override;
    // Rounds left in all: the magazine and the reserve.
    int TotalAmmo() const { return eng::SaturatingAdd(clip, ammo); }
    bool CanReload() const { return magazine > 0 && clip < magazine && ammo > 0; }
};

class WeaponSet : public eng::Component {
public:
    // The weapon order's slots, from the weapon table: 0 holds none, then the guns, then the
    // grenade.
    static int GrenadeSlot();
    static int Slots() { return GrenadeSlot() + 1; }

    // The weapon order: the weapon objects by slot; empty slots hold none.
    std::vector<eng::Ref<eng::GameObject>> weaponOrder =
        std::vector<eng::Ref<eng::GameObject>>(static_cast<size_t>(Slots()));
    // The weapon selected on the first frame.
    int firstWeapon = 1;
    // The template a thrown grenade is made from, and its object pool index (0: instantiate).
    eng::TemplateRef grenadeTemplate{"Weapons/Grenade"};
    int grenadePoolIndex = 0;
    // Seconds (scaled) from the start of a throw to the release of the grenade.
    float throwDelay = 0.4f;
    float throwSpeed = 12;
    // What a shot sounds like where it strikes something that is not a character.
    eng::ClipRef impactSound{"impact", nullptr};
    // Seconds the view takes to narrow when aiming starts.
    float aimTime = 0.15f;

    BRASTION_FIELDS(WeaponSet, weaponOrder, firstWeapon, grenadeTemplate, grenadePoolIndex,
                    throwDelay, throwSpeed, impactSound, aimTime)
    BRASTION_HANDLERS(WeaponSet, SelectWeapon, ThrowGrenade, FireOnce, ReloadWeapon)
    // Selects `firstWeapon`.
    void FirstFrame() override;
    // The keys of play: "Fire1" fires, "Aim" aims, "Reload" reloads, "Weapon1" to "Weapon3"
    // take the first to third carried gun, "LastWeapon" the one held before, the wheel axis
    // "Mouse ScrollWheel" the next or previous carried gun.
    void Frame() override;
    // Crosshair marks that open with the spread, and the hit marker over them (red for a kill).
    void DrawGui(eng::Gui& gui) override;
    void Disabled() override;

    // The weapon component in `slot`, or nullptr.
    Weapon* WeaponAt(int slot) const;
    // Selects the carried weapon in `slot`: shows its object, hides the others and runs the
    // weapon-switch hook with `slot`. False (nothing changes) for an empty or uncarried slot.
    // A reload under way is broken off.
    bool Select(int slot);
    int selected() const { return selected_; }
    // The handler form of Select, for buttons.
    void SelectWeapon(int slot) { Select(slot); }
    // The carried guns in the order the number keys take them: the first weapon, the other
    // guns carried from the start, then the guns picked up, in the order they were.
    std::vector<int> CarriedGuns() const;
    // Selects the n-th carried gun (1-based); false when there is none or it is in hand.
    bool SelectCarried(int n);
    // Selects the next (+1) or previous (-1) carried gun, round and round.
    bool Cycle(int step);
    // Selects the weapon held before the one in hand.
    bool SelectLast();
    // Weapon `slot` was picked up: it joins the number keys' order.
    void NotePickedUp(int slot);

    // One shot of the weapon in hand along the aim (the main camera, else the weapon root):
    // a ray cast per pellet within the spread, damage to the receiver hit, hit effect, tracer
    // and muzzle flash. False when it cannot fire now (no weapon, an empty magazine, a reload or
    // throw under way, the interval has not passed, the player is dead). An empty magazine
    // clicks and starts a reload when rounds are left.
    bool Fire();
    // The handler form, for a fire button.
    void FireOnce() { Fire(); }
    // Starts reloading the weapon in hand; false when it has no magazine, the magazine is full,
    // no rounds are left or a reload is under way.
    bool Reload();
    bool reloading() const { return reloading_; }
    // The handler form, for a reload button.
    void ReloadWeapon() { Reload(); }
    // Aiming narrows the view and the spread. The console and buttons latch it; the right
    // button holds it.
    void SetAiming(bool on);
    bool aiming() const { return aiming_; }
    // A hit of the player's weapon on `target` for `amount`, as a shot that struck it at `point`
    // flying along `direction` onto a surface facing `normal` (zero: against the shot): hit
    // effect, a bullet mark left on the target, then the receiver's damage. The ray-cast shots
    // and the console's `target-hit` both come through here. Returns what it did to the target.
    enum class HitResult { Nothing, Hit, Kill };
    HitResult DeliverHit(eng::GameObject& target, float amount, eng::Vec3 point,
                         eng::Vec3 direction, eng::Vec3 normal = {});

    // Begins an off-hand grenade throw: takes one grenade off the grenade weapon, runs the
    // grenade-throw hook, and releases the grenade `throwDelay` later. False when no grenade is
    // left, a throw is under way or the player is dead.
    bool BeginGrenadeThrow();
    // The handler form, for the use-grenade button.
    void ThrowGrenade() { BeginGrenadeThrow(); }
    bool throwing() const { return throwing_; }

    // Tops the reserve of every gun the player brought up to what it brings into a level (its
    // table row's reserve); a gun that has more keeps it, a gun picked up in play keeps what it
    // has, and the grenades are left alone. False when no gun was short.
    bool Resupply();

    // The HUD's readout of the weapon in hand: "12 / 48" (magazine / reserve), "RELOADING",
    // or the rounds left for a weapon without a magazine; empty without a weapon.
    std::string AmmoText() const;
    // Real seconds since the last hit on a character and the last kill (large when none).
    double SinceHit() const;
    double SinceKill() const;

    // The weapon set of the object named "FPS Weapons", else any active weapon set.
    static WeaponSet* Find();

private:
    void ReleaseGrenade();
    void FinishReload();
    void UpdateAim();
    bool AimWanted() const;
    void ShotEffects(eng::Vec3 muzzle, eng::Vec3 end);
    eng::Vec3 AimOrigin() const;
    eng::Vec3 AimDirection() const;
    eng::Vec3 Muzzle() const;
    int selected_ = -1;
    int last_ = -1;
    bool throwing_ = false;
    bool reloading_ = false;
    bool aimLatched_ = false, aiming_ = false;
    float aimBlend_ = 0;
    float baseFov_ = 0;
    double nextShotAt_ = 0, reloadDoneAt_ = 0;
    double lastHitAt_ = -1e9, lastKillAt_ = -1e9;
    std::vector<int> pickedUp_;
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
    // Heard when the grenade strikes the ground or a wall.
    eng::ClipRef bounceSound{"grenadebounce", nullptr};
    BRASTION_FIELDS(ThrownGrenade, fuse, explosionDamage, radius, blastForce, bounceSound)
    // The fuse starts when the grenade is enabled (thrown, or handed out again by the pool).
    void Enabled() override;
    void Disabled() override;
    // A bounce is a sudden change of the grenade's velocity.
    void PhysicsStep() override;
    void Detonate();

private:
    bool armed_ = false;
    eng::Vec3 lastVelocity_;
    double lastBounceAt_ = -1e9;
};

// A gun lying on the ground: walking into it makes weapon number `weaponNumber` carried for this
// level (a gun not carried yet comes with a loaded magazine) and adds `ammo` rounds, then the
// item goes.
class WeaponPickup : public eng::Component {
public:
    int weaponNumber = 1;
    int ammo = 30;
    eng::ClipRef pickupSound{"pickup", nullptr};
    BRASTION_FIELDS(WeaponPickup, weaponNumber, ammo, pickupSound)
    void TriggerEnter(eng::Collider& other) override;
    // Picked up by the player; false when already taken or no weapon set can take it.
    bool PickUp();

private:
    bool taken_ = false;
};

}  // namespace plat
