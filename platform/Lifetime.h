// Removes its object a fixed time after it appears: a dropped gun that nobody picks up, say, so
// that a long survival run does not pile them up.
#pragma once

#include "engine/component.h"

namespace plat {

class Lifetime : public eng::Component {
public:
    // Seconds (scaled) from the object's creation to its removal; 0 or less keeps it.
    float seconds = 30;

    BRASTION_FIELDS(Lifetime, seconds)
    void Created() override;
};

}  // namespace plat
