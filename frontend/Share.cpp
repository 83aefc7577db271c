/*
 * Sends a text message to Android's share sheet through the Java bridge. Created makes the body,
 * which stays empty when StoreListing refuses the identifier; a click is then logged and goes no
 * further. Otherwise ShareSequence fills an ACTION_SEND intent, wraps it in a chooser and starts
 * that from the current activity.
 */
#include "frontend/Share.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "frontend/StoreListing.h"
#include "platform/PhoneBridge.h"

BRASTION_COMPONENT(Share)

namespace {
constexpr const char* kIntent = "android.content.Intent";
}

void Share::Created() {
    // Built from the installed package's own identifier, so every build shares its own listing.
    body = StoreListing::OwnAddress();
}

void Share::OnAndroidTextSharingClick() {
    if (body.empty()) {
        eng::Log::Error("share: the game has no store listing address to share");
        return;
    }
    StartSequence(ShareSequence());
}

eng::Sequence Share::ShareSequence() {
    co_await eng::EndOfFrame();
    using plat::PhoneBridge;
    plat::JavaRef intent = PhoneBridge::New(kIntent);
    intent->Call("setAction", {PhoneBridge::GetStatic(kIntent, "ACTION_SEND")});
    intent->Call("setType", {std::string("text/plain")});
    intent->Call("putExtra", {PhoneBridge::GetStatic(kIntent, "EXTRA_SUBJECT"), subject});
    intent->Call("putExtra", {PhoneBridge::GetStatic(kIntent, "EXTRA_TEXT"), body});
    plat::JavaRef activity = PhoneBridge::CurrentActivity();
    // The chooser is started in place of the bare intent, so Android shows the list of apps under
    // this title.
    plat::JavaValue chooser =
        PhoneBridge::CallStatic(kIntent, "createChooser", {intent, std::string("Share Via")});
    activity->Call("startActivity", {chooser});
}

void Share::RateUs() {
    StoreListing::Open(eng::Application::identifier());
}
