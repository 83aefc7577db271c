// Shows the survival run in the HUD's objective panel: the wave running and the enemies left in
// it, or, between waves, the count-down to the next and how many it brings; and says on the
// panel's message line when the player's guns were refilled (a wave's end, an ammunition crate),
// and, as the run starts, that the arena's crates refill them.
// It sits beside the wave sequencer and reads it.
#pragma once

#include "engine/component.h"

class WavePanel : public eng::Component {
public:
    void Frame() override;

private:
    // Refills seen so far; -1 before the first frame.
    int refills_ = -1;
};
