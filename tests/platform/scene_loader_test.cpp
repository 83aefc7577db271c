/*
 * Checks that a known scene replaces the current one only when the frame ends, with the loading
 * screen shown meanwhile, and that an unknown name changes nothing but the log.
 */
#include <gtest/gtest.h>

#include "platform/SceneLoader.h"
#include "platform_world.h"

namespace platform_test {

class SceneLoaderTest : public PlatformWorld {
protected:
    plat::SceneLoader& Build() {
        BuildScene(R"({"objects": [
            {"name": "Loading", "active": false},
            {"name": "Loader", "components": [{"type": "SceneLoader", "loadingScreen": "@Loading"}]}]})");
        Step();
        return *world().Find("Loader")->GetComponent<plat::SceneLoader>();
    }
};

TEST_F(SceneLoaderTest, ShowsTheLoadingScreenAndLoadsTheSceneAtTheEndOfTheFrame) {
    plat::SceneLoader& loader = Build();
    EXPECT_TRUE(loader.LoadScene("Survival"));
    // Find skips inactive objects, so a result here means that the loading screen was switched on.
    EXPECT_NE(world().Find("Loading"), nullptr);
    Step();
    EXPECT_EQ(world().activeSceneName(), "Survival");
    // The old scene's objects are gone, so `loader` must not be used after the step.
    EXPECT_EQ(world().Find("Loader"), nullptr);
}

TEST_F(SceneLoaderTest, AnUnknownSceneIsRefusedWithAnError) {
    plat::SceneLoader& loader = Build();
    EXPECT_FALSE(loader.LoadScene("Nowhere"));
    EXPECT_TRUE(Traced("log error: scene loader: no scene named 'Nowhere'"));
    EXPECT_EQ(world().Find("Loading"), nullptr);
    Step();
    EXPECT_NE(world().Find("Loader"), nullptr);
}

}  // namespace platform_test
