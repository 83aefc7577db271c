/*
 * Holds one bonus table for the process; each publish replaces it whole.
 */
#include "state/MissionBonus.h"

#include <utility>

void MissionBonus::Publish(std::vector<int> table) {
    published_ = std::move(table);
}

std::optional<int> MissionBonus::ForLevel(int level) {
    // Testing for levels below 1 first keeps a negative level from being cast to a huge index.
    if (level < 1 || static_cast<size_t>(level) > published_.size()) return std::nullopt;
    return published_[static_cast<size_t>(level - 1)];
}

void MissionBonus::Forget() {
    published_.clear();
}
