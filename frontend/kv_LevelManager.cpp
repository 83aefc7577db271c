/*
 * Registers the component type, which adds nothing to its base class.
 */
#include "frontend/kv_LevelManager.h"

#include "engine/registry.h"

BRASTION_COMPONENT(kv_LevelManager)
