// A mission target (rocket launcher, radar, gun, truck): takes the player's weapon hits and
// blasts, shows its hit points on a health bar and, when they run out, blasts after a short delay,
// hands the show to its BoomBox, removes its minimap marker and counts itself off the target
// objective, telling the mission controller when the last target is gone. Afterwards it stays in
// the scene, invisible and solid, unless its BoomBox removes it.
#pragma once

#include "destructibles/detail/Explosive.h"
#include "engine/ui.h"

class ExplodeableObject : public destructibles::detail::Explosive {
public:
    ExplodeableObject() : Explosive(0) {}
    eng::Ref<eng::Image> healthBar;

    BRASTION_DERIVED_FIELDS(ExplodeableObject, destructibles::detail::Explosive, healthBar)

    // Only the player's weapon hits reach a target from outside; blasts call ApplyDamage.
    void ReceiveDamage(const plat::DamageInfo& info) override;

private:
    void Damaged() override;
    eng::Sequence Detonate() override;
    void CountOff();
};
