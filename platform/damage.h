// One damage interface for everything that can be hurt: the player body, characters and their
// body parts, the enemy AI kit's hit boxes, breakables, hanging props, land mines, and the game's
// own explosive objects, which derive from DamageReceiver so that weapon hits reach them.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace plat {

enum class DamageKind {
    Weapon,     // a shot of the player's weapon
    Melee,      // a blow at close range
    EnemyShot,  // a shot of an enemy of the AI kit
    Explosion,  // a blast (explosives, grenades, mines)
    Arrow,      // a projectile that sticks
    Mine,       // a land mine stepped on
    Fuse,       // a grenade's fuse ran out: the amount always finishes it
    Fall,       // fall damage
};

struct DamageInfo {
    float amount = 0;
    DamageKind kind = DamageKind::Weapon;
    eng::Vec3 point;                     // where it struck, world space
    eng::Vec3 direction;                 // direction of travel; zero when there is none
    eng::Vec3 attackerPosition;          // where it came from
    eng::Ref<eng::GameObject> attacker;  // who dealt it; may be empty
    bool fromPlayer = false;             // dealt by the player
};

// A component that takes damage. Lookups: GetComponent<DamageReceiver>() finds any receiver.
class DamageReceiver : public eng::Component {
public:
    // Takes the damage.
    virtual void ReceiveDamage(const DamageInfo& info) = 0;
    // Still standing: not yet destroyed or dead (the console's `target-hit` skips the others).
    virtual bool IsStanding() const { return true; }
    // The hit points left, where the receiver has them (a grenade's fuse deals this + 1).
    virtual float CurrentHitPoints() const { return 0; }
};

// The receiver that a hit on `o` reaches: on the object itself, else on its nearest parent.
DamageReceiver* ReceiverOf(eng::GameObject& o);

}  // namespace plat
