#include "state/Cash.h"

#include <algorithm>
#include <limits>

#include "engine/progress_store.h"

int32_t Cash::SaturatingSum(int32_t balance, int64_t amount) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Clamp the addend first so that the 64-bit sum itself cannot overflow.
    const int64_t sum = static_cast<int64_t>(balance) + std::clamp(amount, 2 * kMin, 2 * kMax);
    return static_cast<int32_t>(std::clamp(sum, kMin, kMax));
}

int32_t Cash::Add(int64_t amount) {
    auto& store = eng::ProgressStore::Get();
    const int32_t total = SaturatingSum(store.GetInt("TotalCash"), amount);
    store.SetInt("TotalCash", total);
    return total;
}
