// A piece thrown by an explosion (a wreck part) that falls, bounces and comes to rest, and from
// then on lies where it fell as scenery: its body stops moving and its collider goes, so that
// neither the player, the enemies nor shots are held up by the remains of what blew up.
#pragma once

#include "engine/component.h"

class Debris : public eng::Component {
public:
    // Below this speed (metres a second) for `restSeconds` the piece counts as at rest.
    float restSpeed = 0.3f;
    float restSeconds = 0.5f;
    // Seconds (scaled) after which a piece still moving (a wheel rolling on) is stopped anyway.
    float maxSeconds = 5;

    BRASTION_FIELDS(Debris, restSpeed, restSeconds, maxSeconds)
    void PhysicsStep() override;

    bool settled() const { return settled_; }

private:
    void Settle();
    bool settled_ = false;
    float age_ = 0, slowFor_ = 0;
};
