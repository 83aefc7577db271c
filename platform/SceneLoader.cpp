/*
 * Turns a scene name into a load request on the world, putting the loading screen up first and
 * taking it down again if the request is refused. LoadFrom finds a loader to go through and falls
 * back on a bare request.
 */
#include "platform/SceneLoader.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace plat {

BRASTION_COMPONENT(SceneLoader)

bool SceneLoader::LoadScene(const std::string& name) {
    eng::World& w = eng::World::Get();
    if (w.SceneIndex(name) < 0) {
        eng::Log::Error("scene loader: no scene named '" + name + "'");
        return false;
    }
    if (eng::GameObject* screen = loadingScreen.get(); screen && !screen->activeSelf())
        screen->SetActive(true);
    if (w.RequestLoadScene(name)) return true;
    eng::Log::Error("scene loader: scene '" + name + "' cannot be loaded");
    if (eng::GameObject* screen = loadingScreen.get()) screen->SetActive(false);
    return false;
}

void SceneLoader::LoadFrom(const eng::Component& from, const std::string& scene) {
    SceneLoader* loader = from.gameObject().GetComponentInChildren<SceneLoader>(true);
    if (!loader) loader = eng::World::Get().FindObjectOfType<SceneLoader>(true);
    if (loader) {
        // The search may have found an inactive loader, so its object is switched on before the
        // request.
        loader->gameObject().SetActive(true);
        loader->LoadScene(scene);
        return;
    }
    eng::Log::Warning("no scene loader; loading " + scene + " directly");
    eng::World::Get().RequestLoadScene(scene);
}

}  // namespace plat
