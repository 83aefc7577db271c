#include "mission/EnemyCharacterController.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(EnemyCharacterController)

void EnemyCharacterController::DropGun() {
    eng::GameObject* gun = gunObj.get();
    if (!gun) return;
    // The pose is taken before anything else moves: the body may fall or go right after this.
    const eng::Vec3 position = gun->transform.position();
    const eng::Quat rotation = gun->transform.rotation();
    gun->SetActive(false);
    if (gunItem.empty()) {
        eng::Log::Warning(gameObject().name + ": no gun item to drop");
        return;
    }
    gunInst = eng::Instantiate(gunItem, position, rotation);
}
