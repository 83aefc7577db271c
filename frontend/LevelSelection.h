// The level grid of the legacy menu: ten levels, each unlocked by a key of its own
// ("UnlockLevel1" to "UnlockLevel10"), a play button that is clickable for an unlocked level,
// and the level's picture and name.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/ui.h"

class LevelSelection : public eng::Component {
public:
    static constexpr int kGridLevels = 10;

    eng::Ref<eng::Button> LoadLevelBtn;
    std::vector<eng::Sprite> LevelImages;  // entry n - 1 for level n
    eng::Ref<eng::GameObject> LockImage;
    eng::Ref<eng::Text> LevelName;

    BRASTION_FIELDS(LevelSelection, LoadLevelBtn, LevelImages, LockImage, LevelName)
    BRASTION_HANDLERS(LevelSelection, OnClickLevel, onClickBack, OnClickNext)
    void Created() override;
    void FirstFrame() override;

    void OnClickLevel(int Level_No);
    void onClickBack();
    void OnClickNext();
};
