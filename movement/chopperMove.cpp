/*
 * Moves a frame's step along the gap, or lands exactly on the target when the step would reach it:
 * a step of 1 covers a quarter of a gap of 4.
 */
#include "movement/chopperMove.h"

#include "engine/registry.h"
#include "engine/time.h"

BRASTION_COMPONENT(chopperMove)

void chopperMove::Frame() {
    if (!MoveTowards) return;
    eng::Transform& t = transform();
    const eng::Vec3 from = t.position(), to = MoveTowards->transform.position();
    const eng::Vec3 gap = to - from;
    const float reach = moveSpeed * eng::Time::deltaTime();
    const float dist = gap.Length();
    if (dist <= reach || dist <= 1e-6f)
        t.SetPosition(to);
    else if (reach > 0)
        t.SetPosition(from + gap * (reach / dist));
}
