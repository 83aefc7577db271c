// The end screens reach the scene loader without a field of their own: the loader inside the
// screen, else the first one in the scene. Without any the scene still loads, only without the
// loading screen.
#pragma once

#include <string>

#include "engine/component.h"

class SceneLoaderLookup {
public:
    static void Load(const eng::Component& from, const std::string& scene);
};
