/*
 * Registers the component that only holds each chapter's level buttons.
 */
#include "frontend/ChaptersMenuScript.h"

#include "engine/registry.h"

BRASTION_COMPONENT(ChaptersMenuScript)
