// Hostages and their rescue triggers. A hostage (tagged "npcMove", with a CharacterDamage for its
// health) waits until the player's body enters a rescue trigger of its route; the trigger fires
// once: it marks the hostage following, orders it to walk or run to the trigger's goal, plays one
// of its follow sounds, arms the next trigger of the route and runs the hostage-rescue hook. The
// hostage stops following when it reaches the goal, so the next trigger can fire. It finds its way
// there on the level's navigation mesh (out of the room it was held in, down the stairs), and
// goes straight where there is no mesh.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/math.h"

namespace plat {

class PlayerBody;

class Hostage : public eng::Component {
public:
    float walkSpeed = 1.5f;
    float runSpeed = 3.5f;
    float arriveDistance = 0.3f;

    BRASTION_FIELDS(Hostage, walkSpeed, runSpeed, arriveDistance)
    void Frame() override;

    // Walks (or runs) to `goal`; following until it gets there.
    void MoveTo(eng::Vec3 goal, bool run);
    void Stop();
    bool following() const { return following_; }
    // False once its CharacterDamage has died.
    bool alive() const;

private:
    // The next point to walk towards: the path's next corner, or the goal itself.
    eng::Vec3 NextPoint();

    bool following_ = false;
    bool run_ = false;
    eng::Vec3 goal_;
    std::vector<eng::Vec3> path_;
    size_t corner_ = 0;
    double repathAt_ = 0;
};

class RescueTrigger : public eng::Component {
public:
    eng::Ref<Hostage> hostage;
    eng::Ref<eng::GameObject> goal;
    bool run = false;
    std::vector<eng::ClipRef> followSounds;
    // The next trigger of the route; it is armed (its object activated) when this one fires.
    eng::Ref<RescueTrigger> nextTrigger;

    BRASTION_FIELDS(RescueTrigger, hostage, goal, run, followSounds, nextTrigger)
    void TriggerEnter(eng::Collider& other) override;
    void TriggerStay(eng::Collider& other) override;

    // The player's body is inside: fires when not fired yet and the hostage is alive and not
    // following. True when it fired.
    bool PlayerInside(PlayerBody& body);
    bool fired() const { return fired_; }
    // Could fire now: armed (active), not fired, hostage alive and not following.
    bool Ready() const;

private:
    bool fired_ = false;
};

}  // namespace plat
