/*
 * Builds the one hook set on first use and looks up damage receivers through parents.
 */
#include "platform/hooks.h"

#include "engine/gameobject.h"
#include "platform/damage.h"

namespace plat {

GameHooks& Hooks() {
    static GameHooks hooks;
    return hooks;
}

DamageReceiver* ReceiverOf(eng::GameObject& o) {
    return o.GetComponentInParent<DamageReceiver>();
}

}  // namespace plat
