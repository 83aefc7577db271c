// The privacy-policy panel ("Menus/PrivacyPolicy"): Accept closes it. Nothing is stored.
#pragma once

#include "engine/component.h"

class PrivacyPoilicyListiner : public eng::Component {
public:
    BRASTION_HANDLERS(PrivacyPoilicyListiner, Accept)
    void Accept();
};
