/*
 * Keeps the stored cash balance within 32 bits by summing in 64 bits, and writes that balance to a
 * text.
 */
#include "state/Cash.h"

#include <algorithm>
#include <climits>

#include "engine/progress_store.h"
#include "engine/ui.h"
#include "state/Names.h"

int32_t Cash::Add(int64_t amount) {
    auto& store = eng::ProgressStore::Get();
    // The addend is clamped first so that the 64-bit sum itself cannot overflow.
    constexpr int64_t kMin = INT32_MIN, kMax = INT32_MAX;
    const int64_t sum =
        store.GetInt(names::keys::kTotalCash) + std::clamp(amount, 2 * kMin, 2 * kMax);
    // A balance of 2147483600 plus 100 sums to 2147483700 and is stored as 2147483647.
    const auto total = static_cast<int32_t>(std::clamp(sum, kMin, kMax));
    store.SetInt(names::keys::kTotalCash, total);
    return total;
}

void Cash::Show(eng::Text* text) {
    if (text)
        text->text = std::to_string(eng::ProgressStore::Get().GetInt(names::keys::kTotalCash));
}
