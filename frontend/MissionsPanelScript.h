// The mission briefing inside the selection menu: the level's briefing text, its cash bonus, the
// level picture and the stored primary and secondary weapons. It publishes its bonus table as the
// one the clear screen pays from (state/MissionBonus.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/ui.h"

class MissionsPanelScript : public eng::Component {
public:
    static inline eng::Ref<MissionsPanelScript> Instance;

    // Cash bonus of level n at entry n - 1: 400 + 50 x (n - 1).
    std::vector<int> missionBonusCash = {400, 450, 500,  550,  600,  650,  700,  750,  800,  850,
                                         900, 950, 1000, 1050, 1100, 1150, 1200, 1250, 1300, 1350};
    std::vector<eng::Sprite>
        levelImagesArray;  // kept for the template; the panel shows levelSprite
    eng::Sprite levelSprite;
    eng::Ref<eng::Image> imagePanel;
    eng::Ref<eng::Image> primaryImage;
    eng::Ref<eng::Image> secondaryImage;
    eng::Ref<eng::Text> bonusCashText;
    eng::Ref<eng::Text> descriptionText;
    eng::Ref<eng::Text> primaryWeaponText;
    eng::Ref<eng::Text> secondaryWeaponText;
    // The level's objectives as its template and chapter make them ("Objectives: eliminate 9
    // enemies, destroy 3 targets").
    eng::Ref<eng::Text> objectivesText;

    BRASTION_FIELDS(MissionsPanelScript, levelImagesArray, levelSprite, imagePanel, primaryImage,
                    secondaryImage, bonusCashText, descriptionText, primaryWeaponText,
                    secondaryWeaponText, objectivesText)
    void Created() override;
    // Fills the panel; the selection menu calls it again to refresh a panel already shown.
    void Enabled() override;

    // What a level holds for its objectives, counted from its template as the mission
    // controller will find it: its enemies, the targets standing and spawned at its markers,
    // its hostages, and the intel the level needs. None when the template cannot be read.
    struct LevelCounts {
        int enemies = 0, targets = 0, hostages = 0, intel = 0;
    };
    static std::optional<LevelCounts> CountObjectives(const std::string& templatePath, int level);
    // What `counts` ask of the player in `chapter` (level `level`), in one line; empty when
    // nothing.
    static std::string DescribeObjectives(const LevelCounts& counts, int chapter, int level);
    // The two together for mission level `level`; empty when the level has no template.
    static std::string ObjectivesOf(int level, int chapter);
    // Back to a process in which no briefing panel was created, its bonus table unpublished
    // (tests).
    static void ForgetBonusTable();

    int currentLevel() const { return currentLevel_; }
    int primaryWeapon() const { return primaryWeapon_; }
    int secondaryWeapon() const { return secondaryWeapon_; }

private:
    static const std::vector<std::string> kDescription;

    int currentLevel_ = 0;
    int primaryWeapon_ = 0;
    int secondaryWeapon_ = 0;
};
