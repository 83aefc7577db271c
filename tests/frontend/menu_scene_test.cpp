// The menu scene as the game starts it: the sound registry with the game's eight sounds, each a
// real clip, the ad service, and the main menu.
#include <gtest/gtest.h>

#include <set>

#include "hud/kv_AdsController.h"
#include "state/AudioManager.h"
#include "state/Constants.h"
#include "support/test_world.h"

namespace {

class MenuSceneTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Constants::ResetToInitial();
    }
};

TEST_F(MenuSceneTest, RegistryHoldsEveryNamedSoundWithARealClipAndLoopingMusic) {
    LoadScene("MainMenu");
    AudioManager* registry = AudioManager::Instance.get();
    ASSERT_NE(registry, nullptr);
    std::set<std::string> names;
    for (const Sound& s : registry->sounds) {
        SCOPED_TRACE(s.name);
        names.insert(s.name);
        ASSERT_TRUE(s.source);
        ASSERT_NE(s.clip.clip, nullptr);
        EXPECT_EQ(s.clip.clip->sampleRate, 22050);
        EXPECT_GT(s.clip.length(), 0.04f);
        EXPECT_EQ(s.source->loop, s.name == "mainmenu");
    }
    EXPECT_EQ(names, (std::set<std::string>{"buttonclick", "back", "clickbutton", "extrabutton",
                                            "wavestarted", "waveended", "healthup", "objective",
                                            "objectivecomplete", "mainmenu"}));
    EXPECT_EQ(registry->sounds.size(), names.size());
    // The music is a phrase of a few seconds that keeps playing.
    EXPECT_GE(registry->Find("mainmenu")->clip.length(), 4.0f);
    Wait(registry->Find("mainmenu")->clip.length() + 0.5);
    EXPECT_TRUE(registry->Find("mainmenu")->source->isPlaying());
    EXPECT_FALSE(registry->Find("buttonclick")->source->isPlaying());
}

TEST_F(MenuSceneTest, StartsTheAdServiceAndOpensTheMainMenu) {
    LoadScene("MainMenu");
    EXPECT_TRUE(Traced("open: AdsController"));
    EXPECT_TRUE(Traced("sound: mainmenu"));
    Step();
    EXPECT_NE(world().FindWithTag("MainMenu"), nullptr);
    EXPECT_NE(world().FindObjectOfType<kv_AdsController>(), nullptr);

    // Coming back to the menu scene keeps the first registry and the one ad service.
    AudioManager* first = AudioManager::Instance.get();
    LoadScene("MainMenu");
    Step();
    EXPECT_EQ(AudioManager::Instance.get(), first);
    EXPECT_EQ(world().FindObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_EQ(world().FindObjectsOfType<kv_AdsController>().size(), 1u);
}

}  // namespace
