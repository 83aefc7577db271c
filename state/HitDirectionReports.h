// The game's half of an enemy hit on the player: the shot marks the side it came from in the
// session record, and the player's damage handling shows and clears the marked sides.
#pragma once

namespace plat {
class PlayerBody;
}

class HitDirectionReports {
public:
    // Fills the platform's enemy-hit-side and player-damaged hooks.
    static void Register();
    // Tests the flags in the order front, back, left, right; each set flag is cleared and its
    // screen edge marker shown.
    static void ShowMarkedSides(plat::PlayerBody& body);
};
