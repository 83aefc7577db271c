/*
 * Registers a marker component without fields or hooks.
 */
#include "frontend/FakeLoadingScript.h"

#include "engine/registry.h"

BRASTION_COMPONENT(FakeLoadingScript)
