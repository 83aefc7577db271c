/*
 * Handles clicks on the buttons of the mode selection panel, one listener per button object.
 * FirstFrame wires the button to OnClick, which picks the action from the object's name, so
 * renaming an object changes what it does. Choosing a mode stores its numbers and swaps this panel
 * for a store menu; a locked mode shows a timed message instead.
 */
#include "frontend/GameModeSelectionListener.h"

#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "state/Constants.h"

BRASTION_COMPONENT(GameModeSelectionListener)

namespace {
constexpr float kDialogueSeconds = 2;
// The word in a mode button's object name for each stored "GameMode".
constexpr const char* kModeWords[] = {"WaterScene", "JungleScene", "KnightScene", "BoatScene"};
}  // namespace

void GameModeSelectionListener::FirstFrame() {
    if (DialogPanel && DialogPanel->activeInHierarchy()) DialogPanel->SetActive(false);
    if (auto* button = gameObject().GetComponent<eng::Button>()) {
        eng::Ref<GameModeSelectionListener> self(this);
        // The captured Ref is tested at click time, so a click that comes after this component is
        // gone does nothing.
        button->listeners.push_back([self] {
            if (self) self->OnClick(self->gameObject().name);
        });
    }
}

// The lookup comes before the new menu exists, so it cannot pick that one. Destroy only marks the
// old panel, which lets the click handler running on it return first.
void GameModeSelectionListener::ReplaceWith(const char* templatePath) {
    eng::Destroy(eng::FindWithTag("GameModeSelection"));
    eng::Instantiate(templatePath);
}

void GameModeSelectionListener::OnClick(const std::string& btn) {
    auto& store = eng::ProgressStore::Get();
    if (btn == "OneOnOne") {
        store.SetInt("GameMode", 0);
        store.SetInt("scene", 1);
        Constants::sceneToLoad = 1;
        ReplaceWith("Menu/StoreMenu1v1");
    } else if (btn == "TagTeam") {
        // Only a stored 1 unlocks the mode; other values lead to the message.
        if (store.GetInt("UnlockModeTT") == 1) {
            TT();
            return;
        }
        // Ends an earlier message's sequence, so repeated clicks don't leave several working on
        // the same panel.
        StopAllSequences();
        StartSequence(
            ShowDialogue("Unlock All Enemy Characters of One-On-One Mode to Unlock TagTeam Mode"));
    } else if (btn == "RoyalRumble") {
        if (store.GetInt("UnlockModeRR") == 1) {
            RR();
            return;
        }
        StopAllSequences();
        StartSequence(ShowDialogue("Unlock All Teams of Tag-Team Mode to Unlock RoyalRumble Mode"));
    } else if (btn == "BackButton") {
        ReplaceWith("Menu/MainMenu");
    } else if (btn != "NextButton") {
        // A button this panel does not know: a scene-data slip, not a player's error.
        eng::Log::Warning("GameModeSelectionListener: no action for button '" + btn + "'");
    }
}

void GameModeSelectionListener::TT() {
    auto& store = eng::ProgressStore::Get();
    store.SetInt("GameMode", 2);
    store.SetInt("scene", 2);
    Constants::sceneToLoad = 2;
    ReplaceWith("Menu/StoreMenuTT");
}

void GameModeSelectionListener::RR() {
    auto& store = eng::ProgressStore::Get();
    store.SetInt("GameMode", 3);
    Constants::sceneToLoad = 3;
    store.SetInt("scene", 3);
    ReplaceWith("Menu/StoreMenuRR");
}

void GameModeSelectionListener::ChangeModeHighlighterPosition() {
    int mode = eng::ProgressStore::Get().GetInt("GameMode");
    // A stored 2 selects "KnightScene", and only an object with that word in its name goes on to
    // move the frame; -1 or 4 moves nothing.
    if (mode < 0 || mode >= static_cast<int>(std::size(kModeWords))) return;
    if (gameObject().name.find(kModeWords[mode]) == std::string::npos) return;
    eng::GameObject* hl = modeHighLighter.get();
    if (!hl) return;
    hl->transform.SetPosition(transform().position());
    // On a menu the place that shows is the rectangle's: centre the frame on this object's.
    auto* mine = gameObject().GetComponent<eng::RectTransform>();
    auto* frame = hl->GetComponent<eng::RectTransform>();
    // Adds the gap between the centres: 300 against 280 shifts the frame by 20. Without both
    // rectangles the position set above stands.
    if (mine && frame)
        frame->anchoredPosition =
            frame->anchoredPosition + (mine->ScreenCentre() - frame->ScreenCentre());
}

eng::Sequence GameModeSelectionListener::ShowDialogue(std::string msg) {
    return eng::ShowMessage(DialogPanel, std::move(msg), kDialogueSeconds);
}
