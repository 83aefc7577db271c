// A clickable clearer: each release of the pointer over its object removes every box and every
// shrapnel piece from the scene.
#pragma once

#include "engine/component.h"

class ClearScene : public eng::Component {
public:
    BRASTION_HANDLERS(ClearScene, RemoveOldObjects)
    void PointerUp(const eng::PointerEvent&) override { RemoveOldObjects(); }

    // Destroys every object tagged "box", then every object tagged "shrapnel".
    void RemoveOldObjects();
};
