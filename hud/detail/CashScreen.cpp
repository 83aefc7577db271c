/*
 * Fills the cash text on the first frame; FirstFrame overrides must call the base.
 */
#include "hud/detail/CashScreen.h"

#include "state/Cash.h"

namespace hud::detail {

void CashScreen::FirstFrame() {
    UpdateCashStatus();
}

void CashScreen::UpdateCashStatus() {
    Cash::Show(cash.get());
}

}  // namespace hud::detail
