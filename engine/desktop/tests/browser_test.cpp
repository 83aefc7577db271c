// Only web addresses go to the desktop browser.
#include <gtest/gtest.h>

#include "engine/desktop/browser.h"

namespace eng::desktop {
namespace {

TEST(BrowserTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://example.org/store/apps/details?id=com.brastion.commando", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"/home/player/file", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--version", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

TEST(BrowserTest, ARefusedAddressSaysWhy) {
    std::string error;
    EXPECT_FALSE(OpenInBrowser("file:///etc/passwd", error));
    EXPECT_EQ(error, "not a web address");
}

}  // namespace
}  // namespace eng::desktop
