/*
 * Leads the player from mode to chapter to level by switching panels and noting each choice in
 * Constants. A Select method records the choice and shows its description panel, and the matching
 * Initialize method then acts on it. InitializeMode and InitializeChap take no argument and use
 * whatever was recorded last. Survival and the campaign missions both start through StartScene,
 * which covers the menu with a loading panel before it asks for the scene.
 */
#include "frontend/LevelSelectionListener.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"
#include "frontend/ChaptersDescriptionScript.h"
#include "frontend/MissionsPanelScript.h"
#include "frontend/ModeDescription.h"
#include "state/AudioManager.h"
#include "state/Cash.h"
#include "state/Constants.h"
#include "state/Names.h"
#include "state/Screens.h"

BRASTION_COMPONENT(LevelSelectionListener)

namespace {
eng::ProgressStore& Store() {
    return eng::ProgressStore::Get();
}

void SetActive(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// Shows a description panel: the first time its activation fills it, later the live panel is
// refreshed in place.
template <class Panel>
void ShowOrRefresh(const eng::Ref<eng::GameObject>& panel) {
    if (!panel) return;
    if (!panel->activeSelf()) {
        panel->SetActive(true);
        return;
    }
    // The component is looked for on the panel object first, then through the class's own
    // Instance. With neither, the visible panel keeps its content.
    if (Panel* p = panel->GetComponent<Panel>())
        p->Enabled();
    else if (Panel* live = Panel::Instance.get())
        live->Enabled();
}

// A description panel's button: the click, the placeholder text (if any) hidden, the panel shown.
template <class Panel>
void ShowDescription(const eng::Ref<eng::GameObject>& placeholder,
                     const eng::Ref<eng::GameObject>& panel) {
    AudioManager::PlayNamed("buttonclick");
    if (placeholder && placeholder->activeSelf()) placeholder->SetActive(false);
    ShowOrRefresh<Panel>(panel);
}
}  // namespace

void LevelSelectionListener::FirstFrame() {
    Instance = this;
    UpdateCashStatus();

    // Only as many sprites are copied as both arrays hold, so neither is overrun; any further
    // entries in Constants keep their values.
    size_t icons = std::min(weaponsImgesArray.size(), Constants::gunsImagesArray.size());
    std::copy_n(weaponsImgesArray.begin(), icons, Constants::gunsImagesArray.begin());

    int current = Store().GetInt(names::keys::kCurrentLevel);
    // Levels count from 1, so a stored 0 is taken as no choice yet and replaced by level 1.
    if (current == 0) {
        Store().SetInt(names::keys::kCurrentLevel, 1);
        current = 1;
    }
    Constants::selectedLevel = current;

    // The stored value is the number of levels opened beyond the first, so with twenty levels its
    // ceiling is 19. A stored 20 or more is brought down to that.
    if (Store().GetInt(names::keys::kUnlockedLevels) >= kLevels)
        Store().SetInt(names::keys::kUnlockedLevels, kLevels - 1);

    // Levels 1 to "UnlockedLevels" + 1 are open.
    int unlocked = Store().GetInt(names::keys::kUnlockedLevels);
    // A stored count of 3 clears the badge from entries 0 to 3, which are levels 1 to 4. The
    // second bound covers a menu with fewer buttons than open levels.
    for (int i = 0; i <= unlocked && i < static_cast<int>(lockArray.size()); ++i) {
        eng::GameObject* button = lockArray[static_cast<size_t>(i)].get();
        if (button && button->transform.childCount() > 0)
            button->transform.GetChild(0)->gameObject().SetActive(false);
    }
}

void LevelSelectionListener::SelectMode(int modeNo) {
    AudioManager::PlayNamed("buttonclick");
    // Recorded before the panel is shown, so the choice is already in place when the description
    // is filled or refreshed.
    Constants::selectedMode = modeNo;
    ShowModessDesPanel();
}

void LevelSelectionListener::ShowModessDesPanel() {
    ShowDescription<ModeDescription>(modeDemoText, ModeDescriptionPanel);
}

void LevelSelectionListener::InitializeMode() {
    int unlocked = Store().GetInt(names::keys::kUnlockedLevels);
    eng::Log::Info("levels unlocked " + std::to_string(unlocked));
    AudioManager::PlayNamed("buttonclick");
    // Mode 1 stays in this menu and opens the chapters, while mode 2 leaves it for a scene.
    switch (Constants::selectedMode) {
        case 1:
            Constants::sceneToLoad = 1;
            SetActive(ChaptersPanel, true);
            ShowCompletedMarks(unlocked);
            SetActive(modeSelectionPanel, false);
            break;
        case 2:
            Constants::sceneToLoad = 2;
            StartSequence(StartScene("Survival"));
            break;
        default:
            // The third mode has a description but no start.
            break;
    }
}

void LevelSelectionListener::ShowCompletedMarks(int unlocked) {
    // The last chapter asks for 19 and not 20, because FirstFrame caps the stored count at 19. A
    // count of 12 marks the first two chapters. Marks are only switched on here, never off.
    static constexpr int kNeeded[kChapters] = {5, 10, 15, 19};
    for (int c = 0; c < kChapters && c < static_cast<int>(completed.size()); ++c)
        if (unlocked >= kNeeded[c]) SetActive(completed[static_cast<size_t>(c)], true);
}

void LevelSelectionListener::SelectChapter(int chapNo) {
    AudioManager::PlayNamed("buttonclick");
    Constants::selectedChapter = chapNo;
    ShowChaptersDesPanel();
}

void LevelSelectionListener::ShowChaptersDesPanel() {
    ShowDescription<ChaptersDescriptionScript>(chaptersDemoText, ChaptersDescriptionPanel);
}

void LevelSelectionListener::InitializeChap() {
    AudioManager::PlayNamed("buttonclick");
    int chapter = Constants::selectedChapter;
    // A chapter outside the range changes no panel and leaves chapterToLoad at its earlier value.
    if (chapter >= 1 && chapter <= kChapters) {
        Constants::chapterToLoad = chapter;
        SetActive(chapterSelectionSub, false);
        if (static_cast<size_t>(chapter) <= Chapters.size()) {
            // Chapter 3 opens entry 2. The panel is remembered so that BacktoChapterSelection
            // knows which one to hide.
            currentPanel = Chapters[static_cast<size_t>(chapter - 1)];
            SetActive(currentPanel, true);
        }
    }
    eng::Log::Info("chapter Selected " + std::to_string(Constants::chapterToLoad));
}

void LevelSelectionListener::Frame() {
    // The locked-level note goes after its time (real time: the menus run with play stopped too).
    if (noteUntil_ > 0 && eng::Time::realtimeSinceStartup() >= noteUntil_) HideLockedNote();
}

void LevelSelectionListener::HideLockedNote() {
    // 0 means that no note is pending, which keeps Frame from hiding it again on every frame.
    noteUntil_ = 0;
    if (eng::GameObject* note = lockedNote.get()) note->SetActive(false);
}

void LevelSelectionListener::SelectLevel(int lvlNo) {
    AudioManager::PlayNamed("buttonclick");
    // With a stored count of 3, level 4 is open and level 5 is locked, since 5 >= 3 + 2. The
    // saturating sum keeps a very large stored count from overflowing to a negative number, which
    // would lock every level. Numbers below 1 usually pass this test and are turned away by the
    // range check further down.
    if (lvlNo >= eng::SaturatingAdd(Store().GetInt(names::keys::kUnlockedLevels), 2)) {
        // Locked: nothing is chosen, but the player is told what opens it.
        if (eng::GameObject* note = lockedNote.get()) {
            note->SetActive(true);
            if (eng::Text* t = eng::FirstTextInHierarchy(*note))
                t->text = "LEVEL " + std::to_string(lvlNo) + " is locked: clear LEVEL " +
                          std::to_string(lvlNo - 1) + " first.";
            // Clicking another locked level while the note is up rewrites its text and restarts
            // its time.
            noteUntil_ = eng::Time::realtimeSinceStartup() + kLockedNoteSeconds;
        }
        return;
    }
    HideLockedNote();
    // Only the twenty campaign levels have a briefing and a level to play.
    if (lvlNo < 1 || lvlNo > kLevels) {
        eng::Log::Warning("no mission level " + std::to_string(lvlNo));
        return;
    }
    // The level is written to the store and to Constants before the briefing panel is shown, so
    // both already hold the new level when the panel fills.
    Store().SetInt(names::keys::kCurrentLevel, lvlNo);
    eng::Log::Error("Current Level  " + std::to_string(Store().GetInt(names::keys::kCurrentLevel)));
    Constants::selectedLevel = lvlNo;
    ShowMissionsPanel();
}

void LevelSelectionListener::ShowMissionsPanel() {
    ShowDescription<MissionsPanelScript>(nullptr, MissionsPanel);
}

void LevelSelectionListener::InitializeMission() {
    // The scene name is the same for every mission; which level was chosen is held by the store
    // and Constants::selectedLevel, set in SelectLevel.
    StartSequence(StartScene("Chapters"));
}

// The name is taken by value because the sequence goes on after the caller has returned. A
// reference to the temporary string built from "Chapters" would dangle once the wait is over.
eng::Sequence LevelSelectionListener::StartScene(std::string scene) {
    SetActive(loadingPanel, true);
    co_await eng::Seconds(1.5);
    SetActive(loadingPanel, false);
    if (plat::SceneLoader* l = loader.get()) {
        // The loader's object is activated before LoadScene is called on it, so it may be kept
        // inactive in the menu until needed.
        l->gameObject().SetActive(true);
        l->LoadScene(scene);
    } else {
        // Without a loader in the menu the scene still loads, only without its loading screen.
        eng::Log::Warning("no scene loader in the menu; loading " + scene + " directly");
        eng::World::Get().RequestLoadScene(scene);
    }
}

void LevelSelectionListener::CloseMissionsPanel() {
    AudioManager::PlayNamed("back");
    SetActive(MissionsPanel, false);
}

void LevelSelectionListener::BacktoChapterSelection() {
    if (MissionsPanel && MissionsPanel->activeSelf()) MissionsPanel->SetActive(false);
    AudioManager::PlayNamed("back");
    SetActive(currentPanel, false);
    // Forgetting the panel makes a second call hide no chapter panel.
    currentPanel = nullptr;
    SetActive(chapterSelectionSub, true);
}

void LevelSelectionListener::BacktoModeSelectionfromChapter() {
    AudioManager::PlayNamed("back");
    if (eng::GameObject* o = eng::FindWithTag("ChaptersMenu")) o->SetActive(false);
    SetActive(modeSelectionPanel, true);
}

void LevelSelectionListener::BacktoModeSelectionfromStory() {
    AudioManager::PlayNamed("back");
    if (eng::GameObject* o = eng::FindWithTag("StoryMenu")) o->SetActive(false);
    SetActive(modeSelectionPanel, true);
}

void LevelSelectionListener::BacktoMainMenu() {
    AudioManager::PlayNamed("back");
    eng::Destroy(eng::FindWithTag(names::tags::kModeMenu));
    eng::Instantiate(names::templates::kMainMenu);
}

void LevelSelectionListener::ShowStore() {
    Screens::OpenWithClick(names::templates::kStoreMenu);
}

void LevelSelectionListener::StoyLoad() {
    // Set before the loading template is created, so that the value is in place from the moment
    // the template exists.
    Constants::sceneToLoad = 3;
    eng::Instantiate(names::templates::kLoading);
}

void LevelSelectionListener::InitializeMenu() {
    eng::Destroy(eng::FindWithTag("LevelSelection"));
    // The legacy path ends in the main menu, which opens a new selection screen: this one must
    // not stay behind it, or two selection screens would answer to one tag.
    eng::Destroy(eng::FindWithTag(names::tags::kModeMenu));
    eng::Instantiate("Menu/VahicleSelectionSky");
}

void LevelSelectionListener::UpdateCashStatus() {
    Cash::Show(totalCash.get());
}
