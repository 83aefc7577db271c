// Payments into "TotalCash" stop at the largest value a stored key holds instead of wrapping.
#include <gtest/gtest.h>

#include <limits>

#include "state/Cash.h"
#include "support/test_world.h"

namespace {

// The balance is stored as a 32-bit value, so these two are the limits at which a sum must stop.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

class CashTest : public testing_support::TestWorld {};

TEST_F(CashTest, AddStoresTheSumAtOnceWithinTheStoredRange) {
    struct Case {
        int32_t balance;
        int64_t amount;
        int32_t sum;
    };
    // kMax - 100 + 600 would pass the limit by 500 and stops at kMax, while kMax - 1 + 1 reaches
    // it exactly. The 64-bit extremes check that the amount is not cut to 32 bits before it is
    // added.
    for (const Case c : {Case{0, 600, 600}, Case{3000, -1500, 1500}, Case{kMax - 100, 600, kMax},
                         Case{kMax, 1, kMax}, Case{kMax - 1, 1, kMax}, Case{-50, 100, 50},
                         Case{kMin, -1, kMin}, Case{0, std::numeric_limits<int64_t>::max(), kMax},
                         Case{5, std::numeric_limits<int64_t>::min(), kMin}}) {
        store().SetInt("TotalCash", c.balance);
        EXPECT_EQ(Cash::Add(c.amount), c.sum) << c.balance << " + " << c.amount;
        // Read straight back from the store, so a sum that was returned but not stored would fail.
        EXPECT_EQ(store().GetInt("TotalCash"), c.sum);
    }
    store().ResetInMemory();
    EXPECT_EQ(Cash::Add(500), 500) << "an absent key reads 0";
}

}  // namespace
