// A clickable spawner: each press on its object drops a random box, randomly turned, near the
// emitter point.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/component.h"

class BoxEmitter : public eng::Component {
public:
    std::vector<eng::TemplateRef> boxes;
    // The point around which boxes appear.
    eng::Ref<eng::GameObject> emitter;

    BRASTION_FIELDS(BoxEmitter, boxes, emitter)
    BRASTION_HANDLERS(BoxEmitter, EmitBox)
    void PointerDown(const eng::PointerEvent&) override { EmitBox(); }

    // One box: a random template at the emitter plus (i, 0, k), i and k from -4 to 3.
    void EmitBox();
};
