/*
 * Counts tagged scene objects into the Constants session record and resets the objective flags in
 * the same pass.
 */
#include "mission/PlayCounts.h"

#include <utility>

#include "engine/world.h"
#include "state/Constants.h"
#include "state/Names.h"

PlayCounts::Objects PlayCounts::Find(std::string_view tag) {
    std::vector<eng::GameObject*> found = eng::FindAllWithTag(tag);
    return {found.begin(), found.end()};
}

void PlayCounts::Take(const Objects& agents, Objects& targets, Objects& hostages) {
    targets = Find(names::tags::kExplodeable);
    Objects found = Find(names::tags::kHostage);
    const bool anyHostage = !found.empty();
    // With no hostage found, the caller's list and hostagesLeft both keep their earlier values, so
    // a count of zero is not written here.
    if (anyHostage) hostages = std::move(found);

    Constants::allEnemiesDead = false;
    Constants::allTargetsDestroyed = false;
    Constants::allPickupsCollected = false;
    Constants::allHostagesSaved = false;
    Constants::enemiesLeft = static_cast<int>(agents.size());
    Constants::targetsToDestroy = static_cast<int>(targets.size());
    // Counts from hostages because found has been moved from by now.
    if (anyHostage) Constants::hostagesLeft = static_cast<int>(hostages.size());
}
