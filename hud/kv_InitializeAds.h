// Put in a scene so that the ad service exists from the start of that scene.
#pragma once

#include "engine/component.h"

class kv_InitializeAds : public eng::Component {
public:
    void Created() override;
};
