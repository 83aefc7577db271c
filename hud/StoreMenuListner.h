// The store hub ("Menus/StoreMenu", root tagged "StoreMenu"), opened from the pause menu, from a
// shop when cash is short, and from the menus: it shows the cash, and its close resumes play (not
// under the pause menu) and also removes any shop panel left beneath it. Its watch-video button
// earns cash, and the reward refreshes its cash through `Instance`.
#pragma once

#include "engine/component.h"
#include "engine/ui.h"
#include "hud/detail/CashScreen.h"

class StoreMenuListner : public hud::detail::CashScreen {
public:
    // The open store hub, set on its first frame.
    static inline eng::Ref<StoreMenuListner> Instance;

    void FirstFrame() override;

    // Play resumed (left stopped under the pause menu), "back", and the hub closes 0.3 s later
    // (real time, so it closes with play stopped too).
    void Close();
    // The open shops and the store hub go.
    void CloseAfterWait();

    BRASTION_DERIVED_HANDLERS(StoreMenuListner, hud::detail::CashScreen, Close, CloseAfterWait)
};

// The store hub's companion component, without fields or behaviour.
class StoreMenuScript : public eng::Component {};
