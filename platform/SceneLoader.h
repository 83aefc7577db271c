// The scene loader with its loading screen: shows the loading screen object and asks the world to
// load a scene by name (at the end of the frame).
#pragma once

#include <string>

#include "engine/component.h"

namespace plat {

class SceneLoader : public eng::Component {
public:
    eng::Ref<eng::GameObject> loadingScreen;

    BRASTION_FIELDS(SceneLoader, loadingScreen)
    BRASTION_HANDLERS(SceneLoader, LoadScene)

    // Shows the loading screen and requests the scene. An unknown name logs an error, hides the
    // loading screen again and returns false.
    bool LoadScene(const std::string& name);

    // Loads `scene` for a screen without a loader field of its own: through the loader inside
    // `from`'s hierarchy, else the first one in the scene (either may be inactive). Without any
    // the scene still loads, only without the loading screen.
    static void LoadFrom(const eng::Component& from, const std::string& scene);
};

}  // namespace plat
