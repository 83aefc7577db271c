// The short-lived sights of a shot: the flash at the muzzle and the tracer along its path, for
// the player's and the enemies' shots alike.
#pragma once

#include "engine/math.h"

namespace plat {

// A bright flash with a light for a few frames at `muzzle`, facing along `direction`.
void SpawnMuzzleFlash(eng::Vec3 muzzle, eng::Vec3 direction);
// A thin streak from `from` to `to` that goes a moment later.
void SpawnTracer(eng::Vec3 from, eng::Vec3 to, eng::Color color);

}  // namespace plat
