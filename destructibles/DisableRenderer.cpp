/*
 * Switches off just the renderer; an object without one is left as is.
 */
#include "destructibles/DisableRenderer.h"

#include "engine/registry.h"
#include "engine/render.h"

BRASTION_COMPONENT(DisableRenderer)

void DisableRenderer::FirstFrame() {
    if (auto* r = gameObject().GetComponent<eng::Renderer>()) r->SetEnabled(false);
}
