// Places to take cover in the running level: beside each solid, standing piece of the level (a
// wall, a crate, a vehicle, a building's corner) a point on the navigation mesh at the middle of
// each of its sides, gathered the first time an enemy asks after the level was built. Whether a
// point covers from a threat is asked at the moment, by a ray from the threat.
#pragma once

#include <vector>

#include "engine/math.h"

namespace plat {

class CoverPoints {
public:
    // The points of the running scene (empty without a navigation mesh).
    static const std::vector<eng::Vec3>& Get();
    // Whether something solid of the level stands between `eye` and `point` + `height`.
    static bool Covers(eng::Vec3 eye, eng::Vec3 point, float height);
};

}  // namespace plat
