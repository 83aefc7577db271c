// An arrow: a projectile that sticks in what it hits. While stuck it hangs under the struck
// object, its rigid body kinematic and its box collider a trigger, so that it moves with the
// object and blocks nothing. Whatever frees it (an explosive that goes away) detaches it, makes
// it solid and dynamic again and marks it as falling.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace plat {

class Arrow : public eng::Component {
public:
    // Held by an object it struck.
    bool stuck = false;
    // Freed from what it was stuck in; it falls like any loose body.
    bool falling = false;

    BRASTION_FIELDS(Arrow, stuck, falling)

    // Sticks the arrow into `target` at `point`, pointing along `direction` (a zero direction
    // keeps its rotation): parented under the target, kinematic, its box collider a trigger.
    void StickTo(eng::GameObject& target, eng::Vec3 point, eng::Vec3 direction);
    // Marks the arrow as falling. It detaches and changes nothing by itself: the one freeing it
    // does that.
    void SetFalling();
};

}  // namespace plat
