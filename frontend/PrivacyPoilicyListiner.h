// The privacy-policy panel ("Menus/PrivacyPolicy"): Accept closes it. Nothing is stored.
#pragma once

#include "engine/component.h"

class PrivacyPoilicyListiner : public eng::Component {
public:
    void Handlers(eng::HandlerMap& h) override { h("Accept", &PrivacyPoilicyListiner::Accept); }
    void Accept();
};
