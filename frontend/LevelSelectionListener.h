// The mode-selection menu ("Menus/ModeSelectionMenu", root tagged "ModeMenu"): mode, then chapter,
// then level, each with its description panel; writes the choices into the session record and
// "CurrentLevel", shows the cash and the locked levels, and starts a mission or a survival run.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "platform/SceneLoader.h"
#include "state/MissionTables.h"

class LevelSelectionListener : public eng::Component {
public:
    static constexpr int kLevels = missions::kLevels;
    static constexpr int kChapters = 4;

    // The live menu, set on its first frame; the briefings read the weapon lists through it.
    static inline eng::Ref<LevelSelectionListener> Instance;

    eng::Ref<eng::GameObject> chapterSelectionSub;
    eng::Ref<eng::GameObject> modeSelectionPanel;
    eng::Ref<eng::GameObject> ChaptersPanel;
    // Level panels and chapter-completed marks of chapters 1 to 4.
    std::vector<eng::Ref<eng::GameObject>> Chapters;
    std::vector<eng::Ref<eng::GameObject>> completed;
    // HUD weapon icons (one per gun of the weapon table is copied), and the briefings' pictures
    // and names, by weapon number - 1.
    std::vector<eng::Sprite> weaponsImgesArray;
    std::vector<eng::Sprite> realWeaponsImges;
    std::vector<std::string> realWeaponsNames;
    eng::Ref<eng::Text> totalCash;
    eng::Ref<eng::GameObject> MissionsPanel;
    eng::Ref<eng::GameObject> ModeDescriptionPanel;
    eng::Ref<eng::GameObject> ChaptersDescriptionPanel;
    // The level buttons of levels 1 to 20; the first child of each is its lock icon.
    std::vector<eng::Ref<eng::GameObject>> lockArray;
    eng::Ref<eng::GameObject> modeDemoText;
    eng::Ref<eng::GameObject> chaptersDemoText;
    eng::Ref<eng::GameObject> loadingPanel;
    eng::Ref<plat::SceneLoader> loader;
    // A short line saying why a locked level's button does not open it.
    eng::Ref<eng::GameObject> lockedNote;

    BRASTION_FIELDS(LevelSelectionListener, chapterSelectionSub, modeSelectionPanel, ChaptersPanel,
                    Chapters, completed, weaponsImgesArray, realWeaponsImges, realWeaponsNames,
                    totalCash, MissionsPanel, ModeDescriptionPanel, ChaptersDescriptionPanel,
                    lockArray, modeDemoText, chaptersDemoText, loadingPanel, loader, lockedNote)
    BRASTION_HANDLERS(LevelSelectionListener, SelectMode, ShowModessDesPanel, InitializeMode,
                      SelectChapter, ShowChaptersDesPanel, InitializeChap, SelectLevel,
                      ShowMissionsPanel, InitializeMission, CloseMissionsPanel,
                      BacktoChapterSelection, BacktoModeSelectionfromChapter,
                      BacktoModeSelectionfromStory, BacktoMainMenu, ShowStore, StoyLoad,
                      InitializeMenu, UpdateCashStatus)
    void FirstFrame() override;
    void Frame() override;

    void SelectMode(int modeNo);
    void ShowModessDesPanel();
    void InitializeMode();
    void SelectChapter(int chapNo);
    void ShowChaptersDesPanel();
    void InitializeChap();
    void SelectLevel(int lvlNo);
    void ShowMissionsPanel();
    void InitializeMission();
    void CloseMissionsPanel();
    void BacktoChapterSelection();
    void BacktoModeSelectionfromChapter();
    void BacktoModeSelectionfromStory();
    void BacktoMainMenu();
    void ShowStore();
    void StoyLoad();
    void InitializeMenu();
    void UpdateCashStatus();

    // The chapter level panel now shown, or none.
    eng::GameObject* currentPanelObject() const { return currentPanel.get(); }

private:
    static constexpr double kLockedNoteSeconds = 2.5;
    double noteUntil_ = 0;
    void HideLockedNote();

    // Covers the screen for 1.5 s of play time, then hands the scene to the loader.
    eng::Sequence StartScene(std::string scene);
    void ShowCompletedMarks(int unlocked);

    eng::Ref<eng::GameObject> currentPanel;
};
