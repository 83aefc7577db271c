// The phone's share sheet and store page as a live game shows them: a card over the menu saying
// what the phone would show, taken away by its close button or by the back key, which then asks
// nothing more; a headless run shows none and keeps its trace lines alone.
#include <gtest/gtest.h>

#include <string>

#include "frontend/menu_world.h"
#include "platform/PhoneSheet.h"

namespace {

constexpr const char* kOwnPage =
    "https://play.google.com/store/apps/details?id=com.brastion.commando";

class PhoneSheetTest : public menu_test::MenuWorld {
protected:
    void TearDown() override {
        plat::PhoneSheet::SetLive(false);
        MenuWorld::TearDown();
    }
    bool SheetOpen() { return world().Find("PhoneSheet") != nullptr; }
};

TEST_F(PhoneSheetTest, ShareAndStorePagesShowWhatThePhoneWouldAndCloseByButtonOrBackKey) {
    plat::PhoneSheet::SetLive(true);
    Open("Menus/MainMenu");
    const struct {
        const char* button;
        std::string traced;
        bool byBackKey;
    } cases[] = {
        {"ShareButton", std::string("share: Brastion | ") + kOwnPage, false},
        {"RateButton", std::string("url: ") + kOwnPage, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ClearTrace();
        Press(c.button);
        Step();
        ASSERT_TRUE(SheetOpen());
        EXPECT_NE(TextOf("PhoneSheetText").find(kOwnPage), std::string::npos);
        EXPECT_EQ(CountTraced(c.traced), 1);
        if (c.byBackKey) {
            Console("key escape\nframes 2");
        } else {
            Press("PhoneSheetClose");
            Step();
        }
        EXPECT_FALSE(SheetOpen());
        EXPECT_FALSE(Traced("open: Menus/QuitMenu"));
        EXPECT_EQ(world().FindWithTag("MainMenu") != nullptr, true);
    }
    // Over the more-games panel the back key takes the sheet only; the panel stays.
    Press("MoreGamesButton");
    Step();
    Press("MoreGameOneButton");
    Step();
    ASSERT_TRUE(SheetOpen());
    EXPECT_NE(TextOf("PhoneSheetText").find("com.brastion.skystrike"), std::string::npos);
    Console("key escape\nframes 2");
    EXPECT_FALSE(SheetOpen());
    EXPECT_NE(world().Find("MoreGamesBox"), nullptr);
}

TEST_F(PhoneSheetTest, AHeadlessGameShowsNone) {
    Open("Menus/MainMenu");
    Press("ShareButton");
    Press("RateButton");
    Step();
    EXPECT_FALSE(SheetOpen());
    EXPECT_TRUE(Traced(std::string("share: Brastion | ") + kOwnPage));
    EXPECT_TRUE(Traced(std::string("url: ") + kOwnPage));
}

}  // namespace
