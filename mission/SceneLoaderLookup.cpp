/*
 * Picks a scene loader, searching the caller's own children before the whole world, and falls back
 * to a direct scene request.
 */
#include "mission/SceneLoaderLookup.h"

#include "engine/log.h"
#include "engine/world.h"
#include "platform/SceneLoader.h"

void SceneLoaderLookup::Load(const eng::Component& from, const std::string& scene) {
    plat::SceneLoader* loader = from.gameObject().GetComponentInChildren<plat::SceneLoader>(true);
    if (!loader) loader = eng::World::Get().FindObjectOfType<plat::SceneLoader>(true);
    if (loader) {
        // The loader found may be inactive, so it is switched on before LoadScene is called.
        loader->gameObject().SetActive(true);
        loader->LoadScene(scene);
        return;
    }
    eng::Log::Warning("no scene loader; loading " + scene + " directly");
    eng::World::Get().RequestLoadScene(scene);
}
