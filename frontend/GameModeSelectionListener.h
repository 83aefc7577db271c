// One button of the legacy mode selection ("Menu/GameModeSelection", root tagged
// "GameModeSelection"). Each button object carries this component, which wires its own button:
// a click passes the button object's name to OnClick, and the name picks the mode.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/sequence.h"

class GameModeSelectionListener : public eng::Component {
public:
    // Moved onto the button of the stored mode by ChangeModeHighlighterPosition.
    eng::Ref<eng::GameObject> modeHighLighter;
    // Message panel with a text among its children.
    eng::Ref<eng::GameObject> DialogPanel;

    void FirstFrame() override;

    void OnClick(const std::string& btn);
    void TT();
    void RR();
    void ChangeModeHighlighterPosition();
    eng::Sequence ShowDialogue(std::string msg);

    BRASTION_FIELDS(GameModeSelectionListener, modeHighLighter, DialogPanel)
    BRASTION_HANDLERS(GameModeSelectionListener, OnClick, TT, RR, ChangeModeHighlighterPosition)
private:
    // Closes the mode selection and opens the next panel.
    static void ReplaceWith(const char* templatePath);
};
