// What the clear and the fail screens share: the restart through the loading screen, and the
// way back to the menus behind the loading panel.
#pragma once

#include "engine/component.h"
#include "engine/sequence.h"

namespace mission::detail {

class EndScreen : public eng::Component {
public:
    eng::Ref<eng::GameObject> loadingPanel;

    BRASTION_FIELDS(EndScreen, loadingPanel)
    BRASTION_HANDLERS(EndScreen, Restart, Menu)

    // Closes the screen (its root, found by tag) and plays the level again.
    void Restart();
    // Back to the main menu, two seconds behind the loading panel.
    void Menu();
    eng::Sequence MenuDelay();

protected:
    explicit EndScreen(const char* rootTag) : rootTag_(rootTag) {}

private:
    const char* rootTag_;
};

}  // namespace mission::detail
