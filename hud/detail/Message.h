// The message panels of the HUD, the shops and the other-options panel: a panel shown with its
// first text set to the message, hidden again when the message's time is up.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/sequence.h"

namespace hud_detail {

enum class Clock { Scaled, Real };

// Shows `msg` on `panel` for `seconds` of the given clock, hides the panel, then runs `then`
// when given. Holds only a reference to the panel, so any component may run it.
eng::Sequence ShowMessage(eng::Ref<eng::GameObject> panel, std::string msg, double seconds,
                          Clock clock, std::function<void()> then = {});

}  // namespace hud_detail
