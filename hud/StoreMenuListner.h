// The store hub ("Menus/StoreMenu", root tagged "StoreMenu"), opened from the pause menu, from a
// shop when cash is short, and from the menus: it shows the cash, and its close resumes play and
// also removes any shop panel left beneath it.
#pragma once

#include "engine/component.h"
#include "engine/ui.h"

class StoreMenuListner : public eng::Component {
public:
    eng::Ref<eng::Text> cash;

    void FirstFrame() override;

    // Play resumed (also behind the pause menu), "back", and the hub closes 0.3 s later.
    void Close();
    // The open shops and the store hub go.
    void CloseAfterWait();

    BRASTION_FIELDS(StoreMenuListner, cash)
    BRASTION_HANDLERS(StoreMenuListner, Close, CloseAfterWait)
};

// The store hub's companion component, without fields or behaviour.
class StoreMenuScript : public eng::Component {};
