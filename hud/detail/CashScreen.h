// What the screens over play that show the cash share, the pause menu and the store hub: the cash
// text, filled when the screen opens and again by UpdateCashStatus, which a rewarded video's cash
// reward calls through the open screen.
#pragma once

#include "engine/component.h"
#include "engine/ui.h"

namespace hud::detail {

class CashScreen : public eng::Component {
public:
    eng::Ref<eng::Text> cash;

    BRASTION_FIELDS(CashScreen, cash)
    BRASTION_HANDLERS(CashScreen, UpdateCashStatus)
    void FirstFrame() override;
    // Shows "TotalCash" in `cash`.
    void UpdateCashStatus();
};

}  // namespace hud::detail
