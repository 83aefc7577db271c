// The main menu and its dialogues: first-run cash, the road into the inventory, the stacked quit
// dialogues, settings, more games, and the store pages and share sheet.
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/version.h"
#include "frontend/MainMenuListener.h"
#include "frontend/MoreGamesListner.h"
#include "frontend/PrivacyPoilicyListiner.h"
#include "frontend/QuitMenuListiner.h"
#include "frontend/SettingsMenuListener.h"
#include "frontend/StoreListing.h"
#include "frontend/menu_world.h"
#include "platform/AdNetworks.h"
#include "platform/PhoneBridge.h"
#include "state/AudioManager.h"

namespace {

// Works the main menu through button presses and the escape key, and checks what follows in the
// trace, in the objects found by tag, name or type, and in the pages and shares that PhoneBridge
// records. Menus are replaced, covered or closed over one or more frames, so a test steps or waits
// before it looks for the result. Clearing the trace before a press ties the entries that follow
// to that press.
class MainMenuTest : public menu_test::MenuWorld {
protected:
    // The identifier and the time scale are static and would carry over into the next test. gtest
    // runs this even after a fatal failure, so they are put back when a test stops halfway too.
    void TearDown() override {
        eng::Application::SetIdentifier("com.brastion.commando");
        eng::Time::SetTimeScale(1);
        MenuWorld::TearDown();
    }
    int Count(const char* tag) { return static_cast<int>(world().FindAllWithTag(tag).size()); }
};

TEST_F(MainMenuTest, FirstStartStoresAndShowsTheFirstRunCashLaterStartsShowTheStoredCash) {
    Open("Menus/MainMenu");
    EXPECT_EQ(Stored("TotalCash"), 3000);
    EXPECT_EQ(TextOf("CashText"), "3000");

    // 0 is the telling case: a stored zero is still a stored balance, so the first-run 3000 must
    // not replace it.
    for (int cash : {0, 12345}) {
        world().Destroy(world().FindWithTag("MainMenu"));
        Step();
        Store("TotalCash", cash);
        Open("Menus/MainMenu");
        EXPECT_EQ(Stored("TotalCash"), cash);
        EXPECT_EQ(TextOf("CashText"), std::to_string(cash));
    }
    // The store changes behind the open menu; UpdateCashStatus brings the label up to date without
    // reopening it.
    Store("TotalCash", 777);
    MainMenuListener::Instance->UpdateCashStatus();
    EXPECT_EQ(TextOf("CashText"), "777");
}

TEST_F(MainMenuTest, PlayAndInventoryBothLeadIntoTheInventory) {
    for (const char* button : {"PlayButton", "InventoryButton"}) {
        SCOPED_TRACE(button);
        Open("Menus/MainMenu");
        ClearTrace();
        Press(button);
        EXPECT_EQ(CountTraced("sound: buttonclick"), 1);
        EXPECT_TRUE(Traced("open: Menus/Inventory"));
        Step();
        EXPECT_EQ(Count("MainMenu"), 0);
        EXPECT_EQ(Count("InventoryMenu"), 1);
        // The inventory has taken the main menu's place, so it is removed for the next button to
        // start without it.
        world().Destroy(world().FindWithTag("InventoryMenu"));
        Step();
    }
}

TEST_F(MainMenuTest, TheBackKeyOpensOneQuitDialogueAndClosesItAgain) {
    Open("Menus/MainMenu");
    Console("key escape\nframes 1");
    EXPECT_EQ(world().FindObjectsOfType<QuitMenuListiner>().size(), 1u);
    ClearTrace();
    // A second press answers the dialogue as its No does, rather than stacking another.
    Console("key escape\nframes 2");
    EXPECT_TRUE(world().FindObjectsOfType<QuitMenuListiner>().empty());
    EXPECT_FALSE(Traced("open: Menus/QuitMenu"));
    EXPECT_FALSE(Traced("quit"));
    // A third press shows that the menu answers the key again once the dialogue is gone.
    Console("key escape\nframes 1");
    EXPECT_EQ(world().FindObjectsOfType<QuitMenuListiner>().size(), 1u);
}

// Every panel the main menu opens is closed by the back key, which then asks nothing more.
TEST_F(MainMenuTest, TheBackKeyClosesThePanelOverTheMenuAndOpensNoOther) {
    // Each case sets one of `tag` and `object` and leaves the other null; the `open` lambda below
    // picks its lookup by testing `tag`.
    struct Case {
        const char* button;
        const char* tag;  // the panel's root is found by its component otherwise
        const char* object;
    } cases[] = {
        {"SettingsButton", "SettingsMenu", nullptr},
        {"StoreButton", "StoreMenu", nullptr},
        {"MoreGamesButton", nullptr, "MoreGamesBox"},
        {"PrivacyButton", nullptr, "PrivacyPanel"},
    };
    Open("Menus/MainMenu");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Press(c.button);
        Step();
        auto open = [&] {
            return c.tag ? world().FindWithTag(c.tag) != nullptr
                         : world().Find(c.object) != nullptr;
        };
        ASSERT_TRUE(open());
        ClearTrace();
        // The half second is for panels that close with a delay: the settings menu takes between
        // 0.25 and 0.35 seconds to go.
        Console("key escape\nwait 0.5");
        EXPECT_FALSE(open());
        EXPECT_FALSE(Traced("open: Menus/QuitMenu"));
        EXPECT_TRUE(world().FindObjectsOfType<QuitMenuListiner>().empty());
    }
}

// A video watched from the menu takes the key: it is skipped, and no quit dialogue opens.
TEST_F(MainMenuTest, TheBackKeyOverAVideoSkipsItAndAsksNothing) {
    plat::AdSimulation::SetLive(true);
    Open("Menus/MainMenu");
    Press("WatchVideoButton");
    Step();
    // Without this, the later check that the video is gone would pass even if none had ever
    // opened.
    ASSERT_NE(world().Find("RewardedVideo"), nullptr);
    ClearTrace();
    Console("key escape\nframes 2");
    plat::AdSimulation::SetLive(false);
    EXPECT_EQ(world().Find("RewardedVideo"), nullptr);
    EXPECT_FALSE(Traced("open: Menus/QuitMenu"));
    EXPECT_TRUE(world().FindObjectsOfType<QuitMenuListiner>().empty());
}

TEST_F(MainMenuTest, QuitButtonsEndTheApplication) {
    Open("Menus/MainMenu");
    Press("QuitButton");
    EXPECT_TRUE(Traced("sound: buttonclick"));
    EXPECT_TRUE(Traced("open: Menus/QuitMenu"));
    Press("QuitYesButton");
    EXPECT_TRUE(Traced("quit"));
}

TEST_F(MainMenuTest, EachMenuButtonPlaysItsClickAndOpensItsScreen) {
    // Each screen opens over the menu and covers it until its own close takes it away.
    const struct {
        const char* button;
        // `opened` serves twice: as the template's name in the trace and, with "(Clone)" added, as
        // the name of the root object.
        const char* opened;
        const char* close;
    } cases[] = {
        {"StoreButton", "StoreMenu", "StoreCloseButton"},
        {"MoreGamesButton", "MoreGamesPanel", "CloseMoreGamesButton"},
        {"SettingsButton", "SettingsMenu", "CloseSettingsButton"},
        {"PrivacyButton", "PrivacyPolicy", "AcceptButton"},
    };
    Open("Menus/MainMenu");
    for (const auto& c : cases) {
        ClearTrace();
        Press(c.button);
        // Comparing the whole trace fixes the order, click before screen, and rules out any
        // further entry.
        EXPECT_EQ(trace(), (std::vector<std::string>{"sound: buttonclick",
                                                     std::string("open: Menus/") + c.opened}))
            << c.button;
        Step();
        EXPECT_EQ(Count("MainMenu"), 1) << c.button;
        const std::string root = std::string(c.opened) + "(Clone)";
        EXPECT_NE(world().Find(root), nullptr) << c.button;
        Press(c.close);
        Console("wait 0.5");
        EXPECT_EQ(world().Find(root), nullptr) << c.close;
    }
}

TEST_F(MainMenuTest, StorePagesOpenTheListingsOfTheGameAndOfTheOtherTitles) {
    Open("Menus/MainMenu");
    Press("RateButton");
    Press("MoreGamesButton");
    Press("MoreGameOneButton");
    Press("MoreGameTwoButton");
    const std::string host = "https://play.google.com/store/apps/details?id=";
    EXPECT_EQ(plat::PhoneBridge::StorePages(),
              (std::vector<std::string>{host + "com.brastion.commando",
                                        host + std::string(StoreListing::kMoreGameOne),
                                        host + std::string(StoreListing::kMoreGameTwo)}));
    EXPECT_TRUE(Traced("url: " + host + "com.brastion.commando"));
    EXPECT_EQ(CountTraced("sound: buttonclick"), 4);
}

TEST_F(MainMenuTest, AnIdentifierThatIsNoPackageNameOpensNothing) {
    // Among the rules of Android package names broken here are the need for a dot, for no empty
    // part between dots, and for no part starting with a digit. The last entry is a good name up
    // to its line break, so the check must cover the whole string.
    for (const char* id : {"", "brastion", "com.brastion&x=1", "com..brastion", "com.brastion/../x",
                           "com.9lives", "com.brastion.commando\nurl: evil"}) {
        EXPECT_FALSE(StoreListing::IsPackageId(id)) << id;
        EXPECT_EQ(StoreListing::AddressOf(id), "") << id;
    }
    for (const char* id : {"com.brastion.commando", "a.b", "org.example.Game_2"})
        EXPECT_TRUE(StoreListing::IsPackageId(id)) << id;

    eng::Application::SetIdentifier("com.brastion&referrer=x");
    Open("Menus/MainMenu");
    ClearTrace();
    Press("RateButton");
    EXPECT_TRUE(plat::PhoneBridge::StorePages().empty());
    Press("ShareButton");
    // A share goes out only at the end of the frame, so without this step the list would be empty
    // whatever the identifier.
    Step();
    EXPECT_TRUE(plat::PhoneBridge::Shares().empty());
}

TEST_F(MainMenuTest, ShareSendsTheTitleAndTheListingAtTheEndOfTheFrameEachPress) {
    Open("Menus/MainMenu");
    Press("ShareButton");
    EXPECT_TRUE(plat::PhoneBridge::Shares().empty());
    Press("ShareButton");
    Step();
    const std::pair<std::string, std::string> share{
        "Brastion", "https://play.google.com/store/apps/details?id=com.brastion.commando"};
    // Two presses within one frame give two shares; they are not merged into one.
    EXPECT_EQ(plat::PhoneBridge::Shares(), (std::vector{share, share}));
    EXPECT_TRUE(Traced("share: Brastion | " + share.second));
}

TEST_F(MainMenuTest, SettingsVolumeSetsEverySoundAndCloseWorksWithPlayStopped) {
    Open("Menus/MainMenu");
    Press("SettingsButton");
    Step();
    EXPECT_EQ(TextOf("VersionLabel"), "v" + std::string(eng::GameVersion()));
    eng::Slider* slider = Object("VolumeSlider").GetComponent<eng::Slider>();
    // SetValue also sets off the slider's handler, which logs the volume and passes it to the
    // sounds. 0.5 is exact in a float, so plain equality works below.
    slider->SetValue(0.5f);
    EXPECT_TRUE(Traced("log error: Volume   0.5"));
    for (auto& s : AudioManager::Instance->sounds)
        EXPECT_EQ(s.source->volume, 0.5f) << s.name;
    // A music volume unlike the slider's: closing must leave it at 0.045 while "back" stays at
    // 0.5.
    AudioManager::Instance->SetBgMusicVolume("mainmenu", 0.045f);

    Press("QualityLowButton");
    EXPECT_EQ(SettingsMenuListener::qualityLevel(), 0);
    Press("QualityHighButton");
    EXPECT_EQ(SettingsMenuListener::qualityLevel(), 2);

    // Scaled time stands still from here, so the menu can close only if its delay runs on unscaled
    // time. It is still there after 0.25 seconds and gone after 0.35.
    eng::Time::SetTimeScale(0);
    ClearTrace();
    Press("CloseSettingsButton");
    EXPECT_TRUE(Traced("sound: back"));
    Wait(0.25);
    EXPECT_EQ(Count("SettingsMenu"), 1);
    Wait(0.1);
    EXPECT_EQ(Count("SettingsMenu"), 0);
    EXPECT_EQ(AudioManager::Instance->Find("mainmenu")->source->volume, 0.045f);
    EXPECT_EQ(AudioManager::Instance->Find("back")->source->volume, 0.5f);
}

TEST_F(MainMenuTest, SettingsReopenOnTheVolumeAndQualityInUse) {
    Open("Menus/MainMenu");
    // Looks the button up on each call, because reopening the menu builds new objects and a kept
    // pointer would refer to the old ones.
    auto label = [&](const char* button) {
        return Object(button).GetComponent<eng::Text>()->color;
    };
    const eng::Color gold{1, 0.84f, 0.3f, 1}, white{1, 1, 1, 1};
    Press("SettingsButton");
    Step();
    Object("VolumeSlider").GetComponent<eng::Slider>()->SetValue(0.4f);
    Press("QualityLowButton");
    EXPECT_EQ(label("QualityLowButton"), gold);
    EXPECT_EQ(label("QualityHighButton"), white);
    Press("CloseSettingsButton");
    Wait(0.4);
    // The old menu must be gone first, otherwise the checks below could read its slider and labels
    // instead of the reopened ones.
    ASSERT_EQ(Count("SettingsMenu"), 0);

    Press("SettingsButton");
    Step();
    EXPECT_EQ(Object("VolumeSlider").GetComponent<eng::Slider>()->value, 0.4f);
    EXPECT_EQ(label("QualityLowButton"), gold);
    EXPECT_EQ(label("QualityMediumButton"), white);
    Press("QualityMediumButton");
    EXPECT_EQ(label("QualityMediumButton"), gold);
    EXPECT_EQ(label("QualityLowButton"), white);
}

TEST_F(MainMenuTest, ExitPanelNoHidesIt) {
    eng::GameObject* menu = Open("Menus/MainMenu");
    auto* listener = menu->GetComponent<MainMenuListener>();
    // The panel is switched on by hand, so that the No button has something to hide.
    listener->ExitPanel->SetActive(true);
    Press("ExitNoButton");
    EXPECT_FALSE(Shown("ExitPanel"));
    listener->ShowAd();
    EXPECT_TRUE(Traced("log info: Show interstitial called"));
}

}  // namespace
