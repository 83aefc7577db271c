/*
 * Keeps the game's clocks in static state that BeginFrame advances by one frame; a scale set in
 * mid-frame takes effect from the next BeginFrame on.
 */
#include "engine/time.h"

#include "engine/log.h"

namespace eng {

void Time::SetTimeScale(float scale) {
    if (scale < 0) scale = 0;
    bool changed = scale != scale_;
    scale_ = scale;
    if (changed) Trace::Emit("timescale: " + FormatNumber(scale));
}

void Time::BeginFrame(float realDelta) {
    unscaled_ = realDelta;
    delta_ = realDelta * scale_;
    real_ += realDelta;
    time_ += delta_;
    ++frames_;
}

void Time::Reset() {
    delta_ = unscaled_ = 0;
    scale_ = 1;
    time_ = real_ = 0;
    frames_ = 0;
}

}  // namespace eng
