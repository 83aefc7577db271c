// One-shot sounds of the shooter framework and the AI kit: shots, reloads, impacts, pain,
// deaths, footsteps and bounces, played at a point of the world so that the window attenuates
// them by the distance to the listener.
#pragma once

#include "engine/assets.h"
#include "engine/math.h"

namespace plat {

// Plays `clip` once at `position`. A clip named but not loaded yet (a default named in code) is
// loaded on first use; a name without a file is logged once and stays silent.
void PlaySoundAt(eng::ClipRef& clip, eng::Vec3 position, float volume = 1);

// A clip reference by name, loaded now (empty when there is no such file).
eng::ClipRef NamedClip(const std::string& name);

}  // namespace plat
