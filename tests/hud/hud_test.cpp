// The HUD, its shops and panels where the console scenarios do not reach: the lookups that may
// find nothing, bad stored values and amounts, the desktop keys, and the HUD's own sequences
// outliving a hidden HUD.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/detail/scene_loader.h"
#include "engine/input.h"
#include "engine/time.h"
#include "frontend/menu_world.h"
#include "hud/ConsumableShop.h"
#include "hud/HudMenuListener.h"
#include "platform/AdNetworks.h"
#include "platform/PlayerBody.h"
#include "platform/hooks.h"

namespace {

class HudTest : public menu_test::MenuWorld {
protected:
    void TearDown() override {
        eng::Time::SetTimeScale(1);
        MenuWorld::TearDown();
    }

    // The HUD alone: no player, no session controller, no weapon set.
    void BareHud(int mode) {
        Constants::sceneToLoad = mode;
        BuildScene(R"({"objects": [{"name": "HUD", "template": "Menus/HudMenu"}]})");
        Step();
        ClearTrace();
    }

    // A mission level of chapter 1 with the given stored counts.
    void Mission(int granades, int medikits, int cash = 0) {
        Store("PrimaryWeaponIndex", 1);
        Store("TotalGranades", granades);
        Store("TotalMedikits", medikits);
        Store("TotalCash", cash);
        Constants::selectedLevel = 1;
        Constants::chapterToLoad = 1;
        Constants::sceneToLoad = 1;
        LoadScene("Chapters");
        // Without the rig's own regeneration, only medikits heal.
        Console("set playercontroller.regen 0");
        ClearTrace();
    }

    HudMenuListener& Hud() {
        HudMenuListener* hud = HudMenuListener::Instance.get();
        if (!hud) {
            ADD_FAILURE() << "no HUD";
            static HudMenuListener none;
            return none;
        }
        return *hud;
    }

    static void Tap(const char* button) {
        eng::Input::SetButton(button, true);
        eng::Input::SetButton(button, false);
    }
};

TEST_F(HudTest, TouchControlsShowOnlyOnATouchScreen) {
    Mission(0, 0);
    Step();
    for (const char* control : {"StickBase", "FireTouchButton", "SwitchTouchButton"})
        EXPECT_TRUE(Shown(control)) << control;
    eng::Input::SetTouchScreen(false);  // the window played with mouse and keys
    Step();
    for (const char* control : {"StickBase", "FireTouchButton", "SwitchTouchButton"})
        EXPECT_FALSE(Shown(control)) << control;
    EXPECT_TRUE(Shown("PauseButton"));  // the HUD's own buttons stay
    eng::Input::SetTouchScreen(true);   // a finger came
    Step();
    EXPECT_TRUE(Shown("FireTouchButton"));
}

TEST_F(HudTest, PauseOutsideThePlayModesCoversNothingAndStillOpensThePauseMenu) {
    BareHud(3);
    Press("PauseButton");
    EXPECT_EQ(eng::Time::timeScale(), 1);
    Wait(1.48);
    EXPECT_EQ(world().FindWithTag("PausedMenu"), nullptr);
    Step();
    EXPECT_NE(world().FindWithTag("PausedMenu"), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_TRUE(Shown("HUD"));  // no controller hid it
    Step();
    Press("ResumeButton");
    Step();
    EXPECT_EQ(world().FindWithTag("PausedMenu"), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 1);
}

TEST_F(HudTest, WithoutAnAdServiceThePauseStillCoversForItsTime) {
    // A template that makes no service: the ad service cannot be had.
    std::ifstream real(eng::AssetsDir() / "templates" / "AdsController.json");
    std::stringstream original;
    original << real.rdbuf();
    eng::SceneBuilder::DefineTemplate("AdsController", R"({"name": "NoAds", "components": []})");
    Mission(0, 0);
    Press("PauseButton");
    eng::SceneBuilder::DefineTemplate("AdsController", original.str());
    EXPECT_FALSE(Traced("log info: Show interstitial called"));
    EXPECT_TRUE(Shown("LoadingPanel"));
    Wait(1.5);
    EXPECT_NE(world().FindWithTag("PausedMenu"), nullptr);
    EXPECT_FALSE(Shown("LoadingPanel"));
    EXPECT_FALSE(Shown("HUD"));
}

TEST_F(HudTest, LookupsThatFindNothingAreSkipped) {
    BareHud(1);
    Store("TotalGranades", 2);
    Store("TotalMedikits", 1);
    Hud().BuyAndUpdateGranadesStatus();
    Hud().BuyAndUpdateMedikitStatus();

    // No weapon set: the use-grenade button throws nothing and takes nothing.
    Press("UseGrenadeButton");
    EXPECT_TRUE(Traced("log warning: use grenade: no weapon set"));
    EXPECT_EQ(Stored("TotalGranades"), 2);

    // No player: the medikit is used, the heal finds no body.
    Press("UseMedikitButton");
    EXPECT_EQ(Stored("TotalMedikits"), 0);
    Wait(1.3);
    EXPECT_TRUE(Traced("log warning: medikit: no player body to heal"));

    // No object tagged "GameManager": the fail goes no further.
    Hud().Fail();

    // The hooks with no HUD at all.
    world().Clear();
    plat::Hooks().grenadeThrow.Run();
    plat::Hooks().hostageDeath.Run();
    EXPECT_TRUE(Traced("log warning: a hostage died with no HUD to fail the mission"));
    EXPECT_EQ(Stored("TotalGranades"), 2);
}

TEST_F(HudTest, BadStoredValuesAndAmountsBuyNothing) {
    BareHud(0);
    struct Case {
        int cash, count, amount;
        int cashAfter, countAfter;
        const char* message;  // nullptr: none shows
    };
    const Case cases[] = {
        {5000, 0, 2499, 5000, 0, nullptr},   // no pack at that price
        {5000, 0, -2500, 5000, 0, nullptr},  // nor at a negative one
        {-100, 0, 2500, -100, 0, ConsumableShop::kNotEnoughCash},
        {2499, 0, 2500, 2499, 0, ConsumableShop::kNotEnoughCash},
        {2500, -4, 2500, 0, 1,
         ConsumableShop::kPaymentSuccessful},  // a negative count counts as none
        {5000, std::numeric_limits<int>::max() - 1, 5000, 0, std::numeric_limits<int>::max(),
         ConsumableShop::kPaymentSuccessful},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cash) + " cash, " + std::to_string(c.count) +
                     " carried, buying for " + std::to_string(c.amount));
        Store("TotalCash", c.cash);
        Store("TotalGranades", c.count);
        Open("Menus/GranadePanel");
        ClearTrace();
        Console("call GranadeMenuListener.BuyGranades " + std::to_string(c.amount));
        EXPECT_EQ(Stored("TotalCash"), c.cashAfter);
        EXPECT_EQ(Stored("TotalGranades"), c.countAfter);
        EXPECT_EQ(Shown("GranadePanelMessage"), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(TextOf("GranadePanelMessage"), c.message);
        } else {
            EXPECT_TRUE(Traced("log warning: grenade shop: no pack costs " +
                               std::to_string(c.amount) + "; nothing bought"));
        }
        world().DestroyImmediate(world().FindWithTag("GranadeMenu"));
    }
}

TEST_F(HudTest, KeysPressTheHudButtons) {
    Mission(1, 1);
    plat::PlayerBody::Find()->Damage(40);
    Tap("Grenade");
    Step();
    EXPECT_EQ(Stored("TotalGranades"), 0);
    Tap("Medikit");
    Step();
    EXPECT_EQ(Stored("TotalMedikits"), 0);
    Wait(1.3);
    EXPECT_EQ(plat::PlayerBody::Find()->hitPoints, 90);
    // With none left the use buttons are hidden, and the keys do nothing.
    Tap("Grenade");
    Tap("Medikit");
    Step();
    EXPECT_EQ(world().FindWithTag("GranadeMenu"), nullptr);
    EXPECT_EQ(world().FindWithTag("MedikitMenu"), nullptr);

    // A shop over the HUD has stopped play: the keys rest, as the covered buttons do.
    Press("BuyGrenadeButton");
    Tap("Pause");
    Step();
    EXPECT_FALSE(Traced("log info: Show interstitial called"));
    Press("GranadePanelCloseButton");
    Step();  // the tap of the last frame lets go

    Tap("Pause");
    Step();
    EXPECT_TRUE(Traced("log info: Show interstitial called"));
    // A second press during the cover opens no second pause menu.
    eng::Input::PressBackKey();
    Step();
    Wait(1.5);
    EXPECT_EQ(world().FindAllWithTag("PausedMenu").size(), 1u);
    // The HUD is hidden under the pause menu: its keys rest.
    Tap("Pause");
    Step();
    EXPECT_EQ(CountTraced("log info: Show interstitial called"), 1);
}

TEST_F(HudTest, TheBackKeyDuringAVideoOverThePauseMenuSkipsTheVideoOnly) {
    Mission(1, 1);
    Press("PauseButton");
    Wait(1.6);
    ASSERT_EQ(world().FindAllWithTag("PausedMenu").size(), 1u);
    plat::AdSimulation::SetLive(true);  // a video screen the player watches or skips
    Step();
    Press("PauseWatchVideoButton");
    ASSERT_TRUE(Traced("ad: video"));
    eng::Input::PressBackKey();
    Step(2);
    plat::AdSimulation::SetLive(false);
    EXPECT_TRUE(Traced("log info: The ad was skipped before reaching the end."));
    EXPECT_EQ(world().FindAllWithTag("PausedMenu").size(), 1u);
    EXPECT_EQ(eng::Time::timeScale(), 0);
}

TEST_F(HudTest, AHealUnderWayWhenTheHudIsHiddenFinishesAfterTheResume) {
    Mission(0, 1);
    plat::PlayerBody::Find()->Damage(50);
    Press("UseMedikitButton");
    Step(6);
    Press("PauseButton");
    Wait(1.5);  // the heal came during the cover; the flash is on when the pause menu opens
    ASSERT_NE(world().FindWithTag("PausedMenu"), nullptr);
    EXPECT_EQ(plat::PlayerBody::Find()->hitPoints, 80);
    Wait(3);
    EXPECT_TRUE(Object("HealEffect").activeSelf());  // halted with play
    Press("ResumeButton");
    Wait(0.7);
    EXPECT_FALSE(Object("HealEffect").activeSelf());
}

TEST_F(HudTest, ASecondMessageReplacesTheTextAndTheFirstEndHidesThePanel) {
    BareHud(1);
    std::vector<std::string> ran;
    Hud().StartSequence(Hud().ShowDialogue("Wave 1", [&] { ran.push_back("first"); }));
    Wait(1);
    Hud().StartSequence(Hud().ShowDialogue("Wave 2", [&] { ran.push_back("second"); }));
    EXPECT_EQ(TextOf("DialogPanel"), "Wave 2");
    Wait(1);
    EXPECT_FALSE(Shown("DialogPanel"));
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    Wait(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

}  // namespace

// The app going to the background (the phone's app switcher; the window hidden) and back.
namespace {

class LifecycleTest : public HudTest {
protected:
    void TearDown() override {
        eng::Application::EnterForeground();
        HudTest::TearDown();
    }
    std::string StoreFile() {
        std::ifstream f(dataDir() / "progress.store", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // A looping sound of the world, playing.
    eng::AudioSource& Siren() {
        eng::GameObject* o = world().CreateObject("Siren");
        auto* a = o->AddComponent<eng::AudioSource>();
        a->clip = eng::ClipRef{"buttonclick", eng::LoadClip("buttonclick")};
        a->loop = true;
        a->Play();
        return *a;
    }
};

TEST_F(LifecycleTest, InPlayTheAppPausesCommitsAndFallsSilentAndComesBackToThePauseMenu) {
    Mission(0, 0);
    eng::AudioSource& siren = Siren();
    ASSERT_TRUE(siren.isPlaying());
    // A write of the frame in progress: on disk only once something commits it.
    Store("TotalCash", 777);
    const std::string before = StoreFile();
    eng::Application::EnterBackground();
    EXPECT_NE(StoreFile(), before);  // committed before any frame ran or the app came back
    EXPECT_TRUE(Traced("log info: Show interstitial called"));
    EXPECT_TRUE(Shown("LoadingPanel"));
    EXPECT_FALSE(siren.isPlaying());
    // Frames go on in the background; the pause flow ends with its menu and play stopped.
    Wait(1.6);
    EXPECT_NE(world().FindWithTag("PausedMenu"), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_FALSE(siren.isPlaying());
    eng::Application::EnterForeground();
    EXPECT_TRUE(siren.isPlaying());
    Step();
    EXPECT_NE(world().FindWithTag("PausedMenu"), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 0);
    // A second trip while paused opens nothing more.
    eng::Application::EnterBackground();
    eng::Application::EnterForeground();
    Wait(1.6);
    EXPECT_EQ(world().FindAllWithTag("PausedMenu").size(), 1u);
    EXPECT_EQ(CountTraced("log info: Show interstitial called"), 1);
}

TEST_F(LifecycleTest, PlayAlreadyStoppedOrOutsidePlayIsLeftAsItIs) {
    // A shop open over the game: play is stopped already, the shop stays, no pause menu.
    Mission(0, 0);
    Press("BuyGrenadeButton");
    Step();
    eng::Application::EnterBackground();
    eng::Application::EnterForeground();
    Wait(1.6);
    EXPECT_EQ(world().FindWithTag("PausedMenu"), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 0);
    // The main menu: no HUD, nothing to pause; the store still commits.
    LoadScene("MainMenu");
    eng::Time::SetTimeScale(1);
    Store("TotalCash", 4242);
    const std::string before = StoreFile();
    eng::Application::EnterBackground();
    EXPECT_NE(StoreFile(), before);
    Wait(1.6);
    EXPECT_EQ(world().FindWithTag("PausedMenu"), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 1);
}

}  // namespace
