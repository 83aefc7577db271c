#include <gtest/gtest.h>

#include "engine/application.h"
#include "platform/PhoneBridge.h"
#include "platform_world.h"

namespace platform_test {

class PhoneBridgeTest : public PlatformWorld {};

// The share sheet as the game asks for it: a plain-text send intent through a chooser.
TEST_F(PhoneBridgeTest, APlainTextSendThroughAChooserIsAShare) {
    using plat::JavaValue;
    using plat::PhoneBridge;
    const std::string cls = "android.content.Intent";
    plat::JavaRef intent = PhoneBridge::New(cls);
    intent->Call("setAction", {PhoneBridge::GetStatic(cls, "ACTION_SEND")});
    intent->Call("setType", {std::string("text/plain")});
    intent->Call("putExtra",
                 {PhoneBridge::GetStatic(cls, "EXTRA_SUBJECT"), std::string("Brastion")});
    intent->Call("putExtra",
                 {PhoneBridge::GetStatic(cls, "EXTRA_TEXT"), std::string("https://x/y?id=a.b")});
    plat::JavaRef activity = PhoneBridge::CurrentActivity();
    JavaValue chooser =
        PhoneBridge::CallStatic(cls, "createChooser", {intent, std::string("Share Via")});
    ASSERT_TRUE(std::holds_alternative<plat::JavaRef>(chooser));
    // Building the intent and wrapping it in a chooser shares nothing yet; only startActivity
    // does.
    EXPECT_TRUE(PhoneBridge::Shares().empty());
    activity->Call("startActivity", {chooser});
    EXPECT_TRUE(Traced("share: Brastion | https://x/y?id=a.b"));
    ASSERT_EQ(PhoneBridge::Shares().size(), 1u);
    const plat::BridgeCall& last = PhoneBridge::Calls().back();
    EXPECT_EQ(last.className, "android.app.Activity");
    EXPECT_EQ(last.method, "startActivity");
    // Object arguments are recorded by their class name, and the chooser is itself an Intent.
    EXPECT_EQ(last.args, (std::vector<std::string>{"android.content.Intent"}));
}

TEST_F(PhoneBridgeTest, AnIntentThatIsNotAPlainTextSendSharesNothing) {
    const std::string cls = "android.content.Intent";
    plat::JavaRef intent = plat::PhoneBridge::New(cls);
    intent->Call("setAction", {plat::PhoneBridge::GetStatic(cls, "ACTION_SEND")});
    // The action is the same as for a text share, so the action alone must not be enough.
    intent->Call("setType", {std::string("image/png")});
    plat::PhoneBridge::CurrentActivity()->Call("startActivity", {intent});
    EXPECT_TRUE(plat::PhoneBridge::Shares().empty());
}

TEST_F(PhoneBridgeTest, StorePagesOpenThroughTheApplicationsAddressOpener) {
    plat::PhoneBridge::OpenStorePage(eng::Application::identifier());
    const std::string address =
        "https://play.google.com/store/apps/details?id=" + eng::Application::identifier();
    EXPECT_TRUE(Traced("url: " + address));
    EXPECT_EQ(plat::PhoneBridge::StorePages(), std::vector<std::string>{address});
}

TEST_F(PhoneBridgeTest, AnAddressIsNeverBuiltFromSomethingThatIsNotAPackageIdentifier) {
    // Characters such as &, =, #, / or a space could change the meaning of the address the
    // identifier is put into, so nothing may be opened.
    for (const char* id : {"", "a.b&x=1", "a b", "../a", "a.b#c"}) {
        plat::PhoneBridge::OpenStorePage(id);
    }
    EXPECT_TRUE(plat::PhoneBridge::StorePages().empty());
    for (const std::string& e : trace())
        EXPECT_NE(e.rfind("url:", 0), 0u) << e;
}

}  // namespace platform_test
