// The points at which the shooter framework, the enemy AI kit and the hostage and pickup systems
// call into the game. The platform never includes a game header: the game fills these hooks when
// it starts, usually from a start hook of its own folder:
//
//   static const bool registered = eng::Runtime::AddStartHook([] {
//       plat::Hooks().enemyDeath.Set("mission", [](eng::GameObject& enemy) { ... });
//   });
//
// Each hook holds any number of reports, each under a key of its owner's choosing; setting a key
// again replaces that report, so a start hook that runs at every runtime start registers once.
// Reports run in the order their keys were first set. An empty hook does nothing.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace eng {
class GameObject;
}

namespace plat {

class PlayerBody;

template <class... Args>
class Hook {
public:
    using Report = std::function<void(Args...)>;

    // Adds the report under `key`, or replaces the report already under it.
    void Set(const std::string& key, Report report) {
        for (auto& e : reports_)
            if (e.first == key) {
                e.second = std::move(report);
                return;
            }
        reports_.emplace_back(key, std::move(report));
    }
    void Remove(const std::string& key) {
        std::erase_if(reports_, [&](const auto& e) { return e.first == key; });
    }
    void Clear() { reports_.clear(); }
    bool empty() const { return reports_.empty(); }

    // Runs every report in order. A report may set or remove reports; those take effect at the
    // next run.
    void Run(Args... args) const {
        auto copy = reports_;
        for (auto& e : copy)
            if (e.second) e.second(args...);
    }

private:
    std::vector<std::pair<std::string, Report>> reports_;
};

struct GameHooks {
    // The enemy AI kit has finished killing `enemy` and has sent "OnAIDeath" to its object. Runs
    // once per enemy. Afterwards the kit removes the enemy's minimap marker and its body.
    Hook<eng::GameObject&> enemyDeath;
    // A rescue trigger fired for `hostage`: the hostage is marked following, ordered to its goal,
    // a follow sound played and the next trigger armed. Runs once per trigger.
    Hook<eng::GameObject&> hostageRescue;
    // A hostage's hit points fell to 0; runs 2 seconds (scaled) after its death handling.
    Hook<> hostageDeath;
    // The player picked up an intel item ("Birefcase Silver(Clone)", "File(Clone)",
    // "Newspaper(Clone)"); its minimap marker is already hidden. Afterwards the pickup sound
    // plays and the item is removed when it is set to be removed on use.
    Hook<eng::GameObject&> intelPickup;
    // The player body took `amount` damage (hit points already lowered, before a death). The
    // game shows the hit sides here, through PlayerBody::ShowHitSide.
    Hook<PlayerBody&, float> playerDamaged;
    // The player body died. The framework's after-death step follows 1.5 s (scaled) later.
    Hook<PlayerBody&> playerDeath;
    // The framework's own after-death step ran.
    Hook<PlayerBody&> afterPlayerDeath;
    // The weapon set selected the weapon at `index` of its weapon order.
    Hook<int> weaponSwitch;
    // The weapon set began an off-hand grenade throw (once per throw; it has already lowered
    // the grenade weapon's own ammunition).
    Hook<> grenadeThrow;
    // An enemy shot is about to hit the player: the player's facing and up axes and the shot's
    // direction of flight, all in world space. Runs before the player body takes the damage, so
    // the side can be marked for the damage handling.
    Hook<eng::Vec3, eng::Vec3, eng::Vec3> enemyHitSide;
    // The player's hit points: when the body starts and whenever they change (health bar).
    Hook<float> playerHitPoints;
};

// The process-wide hooks.
GameHooks& Hooks();

}  // namespace plat
