/*
 * Rebuilds the panel's two rows each frame from the wave sequencer's counters and keeps nothing
 * but the last refill total. That total adds the sequencer's resupplies to the crates' uses, so
 * one comparison with the previous frame notices either kind. Without a sequencer or a panel the
 * frame ends early and the stored total stays as it was.
 */
#include "survival/WavePanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"
#include "hud/ObjectivePanel.h"
#include "platform/AmmoCrate.h"
#include "survival/MyWaveManager.h"

BRASTION_COMPONENT(WavePanel)

namespace {

constexpr const char* kRefilled = "Ammunition resupplied";
constexpr const char* kCratesHint = "Ammo crates by the start refill your guns";

std::string Wave(int n) {
    return "Wave " + std::to_string(n);
}

}  // namespace

void WavePanel::Frame() {
    const MyWaveManager* waves = MyWaveManager::Instance.get();
    if (!waves) return;
    int refills = waves->resupplies();
    bool crates = false;
    eng::World::Get().ForEachObjectOfType<plat::AmmoCrate>([&](plat::AmmoCrate* c) {
        refills += c->uses();
        crates = true;
    });
    ObjectivePanel* panel = eng::World::Get().FindObjectOfType<ObjectivePanel>();
    if (!panel) return;

    const int wave = waves->wave(), left = waves->enemiesLeft();
    const double next = waves->secondsToNextWave();
    // Before the first wave the enemy count already holds that wave's size, hence the test on
    // `wave`.
    if (wave > 0 && left > 0) {
        panel->ShowRows(Wave(wave), "Enemies left: " + std::to_string(left));
    } else if (next >= 0) {
        // Rounded up: 4.2 s left reads "5 s".
        const int seconds = static_cast<int>(std::ceil(next));
        panel->ShowRows(Wave(wave + 1) + " in " + std::to_string(seconds) + " s",
                        "Next: " + std::to_string(waves->nextWaveSize()) + " enemies");
    } else {
        // A wave announced with nobody to fight (no spawner): nothing to count down to.
        panel->ShowRows(Wave(wave), "Enemies left: " + std::to_string(std::max(left, 0)));
    }
    // `refills_` is -1 until a frame first gets this far, so the first total is not announced as a
    // refill.
    if (refills_ < 0 && crates) panel->Announce(kCratesHint);
    if (refills_ >= 0 && refills > refills_) panel->Announce(kRefilled);
    refills_ = refills;
}
