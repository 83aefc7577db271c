// The legacy level wheel ("Menu/LevelSelectionSky"): on its first frame it turns to the stored
// level and takes the lock badge off every level icon up to the stored count of cleared levels.
#pragma once

#include <vector>

#include "engine/component.h"

class LevelManagerSky : public eng::Component {
public:
    // One entry per level icon; the first child of each is its lock badge.
    std::vector<eng::Ref<eng::GameObject>> lockArray;
    // Part of the wheel's layout; no behaviour.
    eng::Ref<eng::GameObject> highlighter;

    void FirstFrame() override;
    BRASTION_FIELDS(LevelManagerSky, lockArray, highlighter)
};
