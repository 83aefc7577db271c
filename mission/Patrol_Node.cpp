/*
 * Registers the patrol marker as a component; it adds no behaviour.
 */
#include "mission/Patrol_Node.h"

#include "engine/registry.h"

BRASTION_COMPONENT(Patrol_Node)
