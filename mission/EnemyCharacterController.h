// Sits on an enemy and leaves a pickable copy of its gun where the gun was when the enemy dies.
#pragma once

#include "engine/assets.h"
#include "engine/component.h"

class EnemyCharacterController : public eng::Component {
public:
    // The pickable gun item left behind.
    eng::TemplateRef gunItem;
    // The gun model in the enemy's hands.
    eng::Ref<eng::GameObject> gunObj;

    BRASTION_FIELDS(EnemyCharacterController, gunItem, gunObj, gunInst)
    BRASTION_HANDLERS(EnemyCharacterController, DropGun)

    // Hides the held gun and puts a gun item at its world pose, not parented to the enemy, so the
    // item stays when the body is removed. Nothing happens without a gun model.
    void DropGun();

    eng::GameObject* droppedGun() const { return gunInst.get(); }

private:
    // The dropped item, once created.
    eng::Ref<eng::GameObject> gunInst;
};
