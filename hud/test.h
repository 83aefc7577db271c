// A button handler that asks the ad service for an interstitial, without its diagnostic lines.
#pragma once

#include "engine/component.h"

class test : public eng::Component {
public:
    BRASTION_HANDLERS(test, PlayAd)
    void PlayAd();
};
