// What both gameplay controllers, the mission's and the survival's, count into the session
// record when play starts: the enemies, targets and hostages present, with the four objective
// flags cleared.
#pragma once

#include <string_view>
#include <vector>

#include "engine/object.h"

namespace eng {
class GameObject;
}

class PlayCounts {
public:
    using Objects = std::vector<eng::Ref<eng::GameObject>>;

    // Every active object with `tag`, in creation order.
    static Objects Find(std::string_view tag);
    // Finds every target ("Explodeable") into `targets` and, only when any exists, every
    // hostage ("npcMove") into `hostages`; clears the four objective flags; sets
    // `Constants.enemiesLeft` to the number of `agents`, `targetsToDestroy` to the number of
    // targets and, when hostages exist, `hostagesLeft` to theirs.
    static void Take(const Objects& agents, Objects& targets, Objects& hostages);
};
