/*
 * Schedules removal once, on creation; changing the delay later moves nothing.
 */
#include "platform/Lifetime.h"

#include "engine/registry.h"
#include "engine/world.h"

namespace plat {

BRASTION_COMPONENT(Lifetime)

void Lifetime::Created() {
    if (seconds > 0) eng::Destroy(&gameObject(), seconds);
}

}  // namespace plat
