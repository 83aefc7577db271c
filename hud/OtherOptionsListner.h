// The other-options panel ("Menus/OtherOptions", root tagged "OtherOptionsPanel"), opened by the
// HUD's more-options button with play stopped: a no-ads button that answers with a message, and
// a close button.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/sequence.h"

class OtherOptionsListner : public eng::Component {
public:
    static constexpr const char* kNoAd = "No Ad avalible";

    // The message panel; its first text receives the message.
    eng::Ref<eng::GameObject> dialogPanel;

    void NoAds();
    // The panel's message: `msg` for 2.5 seconds of real time (play is stopped).
    eng::Sequence ShowDialogue(std::string msg);
    // "back", play resumed, the panel gone.
    void CloseOtherOptions();

    BRASTION_FIELDS(OtherOptionsListner, dialogPanel)
    BRASTION_HANDLERS(OtherOptionsListner, NoAds, CloseOtherOptions)
};
