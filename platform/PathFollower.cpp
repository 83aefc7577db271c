/*
 * Plan fills a list of corners and resets an index into it; Next moves that index forward and
 * Remaining measures from it, so a walker calls Plan before the other two.
 */
#include "platform/PathFollower.h"

#include "engine/navmesh.h"
#include "platform/LevelNavigation.h"

namespace plat {

void PathFollower::Plan(eng::Vec3 here, eng::Vec3 goal, double now) {
    // An empty path leaves walking() false, so a failed search is tried again on the next call,
    // even before replanAt_.
    const bool due = !walking() || eng::Distance(goal, goal_) > regoal_ || now >= replanAt_;
    if (!due) return;
    path_.clear();
    corner_ = 0;
    goal_ = goal;
    replanAt_ = now + replan_;
    if (const eng::NavMesh* nav = LevelNavigation::Get()) nav->FindPath(here, goal, path_);
}

const eng::Vec3* PathFollower::Next(eng::Vec3 here) {
    while (corner_ < path_.size()) {
        eng::Vec3 to = path_[corner_] - here;
        to.y = 0;
        if (to.Length() > reach_) break;
        ++corner_;
    }
    return corner_ < path_.size() ? &path_[corner_] : nullptr;
}

float PathFollower::Remaining(eng::Vec3 here) const {
    if (!walking()) return 0;
    float gap = eng::Distance(here, path_[corner_]);
    for (size_t i = corner_ + 1; i < path_.size(); ++i)
        gap += eng::Distance(path_[i - 1], path_[i]);
    return gap;
}

}  // namespace plat
