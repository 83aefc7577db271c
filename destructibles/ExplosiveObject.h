// A plain explosive: drums and similar props in the level, and the framework's grenades, which
// detonate through the explosive on the same object. When its hit points run out it blasts after
// a short delay and plays its own explosion sound; once the sound has finished it goes back to the
// object pool, armed again, or (placed in the scene) is destroyed.
#pragma once

#include "destructibles/detail/Explosive.h"

class ExplosiveObject : public destructibles::detail::Explosive {
public:
    ExplosiveObject() : Explosive(100) {}
    // 0: placed in the scene, destroyed after use; else its registration index in the object
    // pool, under which it is recycled.
    int objectPoolIndex = 0;

    BRASTION_DERIVED_FIELDS(ExplosiveObject, destructibles::detail::Explosive, objectPoolIndex)
    // Warns when there is no explosion sound on the object.
    void FirstFrame() override;
    // Waits for the explosion sound to end, then recycles or destroys the object.
    eng::Sequence DetectDestroyed();

    // Weapon hits, arrows, enemy shots, mines and the grenade's fuse all reach it.
    void ReceiveDamage(const plat::DamageInfo& info) override { ApplyDamage(info.amount); }

private:
    eng::Sequence Detonate() override;
    // Frees what is stuck to the object before it is destroyed: its bullet marks go, put away,
    // under the object pool; its arrows drop loose, for the player to pick up.
    void FreeStuckItems();
};
