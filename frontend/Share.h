// Recommends the game through the phone's share sheet (a plain-text message: the game's title
// and its store listing address) and opens the same listing for rating.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/sequence.h"

class Share : public eng::Component {
public:
    std::string subject = "Brastion";
    std::string body;  // the game's own listing address, made when the component is created

    BRASTION_FIELDS(Share, subject, body)
    BRASTION_HANDLERS(Share, OnAndroidTextSharingClick, RateUs)
    void Created() override;

    void OnAndroidTextSharingClick();
    void RateUs();

private:
    // Waits for the end of the frame, then hands the message to the phone's chooser.
    eng::Sequence ShareSequence();
};
