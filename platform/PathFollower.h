// A walk along the level's navigation mesh towards a goal that may move, as the enemies and the
// autoplayer walk: the path is found again when the goal has moved more than `regoal` metres from
// the one it was found for, every `replan` seconds anyway, and once it is walked; a corner within
// `reach` metres of the walker, across the ground, counts as passed.
#pragma once

#include <vector>

#include "engine/math.h"

namespace plat {

class PathFollower {
public:
    PathFollower(float regoal, double replan, float reach)
        : regoal_(regoal), replan_(replan), reach_(reach) {}

    // Finds the path from `here` to `goal` again when that is due (at `now`, in seconds). Without
    // a navigation mesh, or with no way there, the path is empty.
    void Plan(eng::Vec3 here, eng::Vec3 goal, double now);
    // Passes the corners within reach of `here`; the next corner to walk to, or nullptr once the
    // path is walked or when it is empty.
    const eng::Vec3* Next(eng::Vec3 here);
    // Forgets the path; the next Plan finds one.
    void Clear() { path_.clear(); }

    const std::vector<eng::Vec3>& path() const { return path_; }
    // The goal the path was found for.
    eng::Vec3 goal() const { return goal_; }
    // Some of the path is still to walk.
    bool walking() const { return corner_ < path_.size(); }
    // Metres from `here` along the corners still to walk; 0 once the path is walked.
    float Remaining(eng::Vec3 here) const;

private:
    float regoal_;
    double replan_;
    float reach_;
    std::vector<eng::Vec3> path_;
    size_t corner_ = 0;
    eng::Vec3 goal_;
    double replanAt_ = 0;
};

}  // namespace plat
