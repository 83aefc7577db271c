/*
 * Checks that a plat::Hook runs its reports in key order, swaps a report without moving it, and
 * finishes a pass undisturbed when a report edits the hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hooks.h"

namespace platform_test {

TEST(HookTest, ReportsRunInTheOrderTheirKeysWereFirstSetAndAKeyIsReplacedInPlace) {
    plat::Hook<int> hook;
    std::vector<std::string> ran;
    hook.Set("a", [&](int v) { ran.push_back("a" + std::to_string(v)); });
    hook.Set("b", [&](int v) { ran.push_back("b" + std::to_string(v)); });
    hook.Set("a", [&](int v) { ran.push_back("A" + std::to_string(v)); });
    hook.Run(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"A1", "b1"}));
    hook.Remove("A");  // no such key: nothing changes
    hook.Remove("a");
    ran.clear();
    hook.Run(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"b2"}));
    hook.Clear();
    EXPECT_TRUE(hook.empty());
    hook.Run(3);  // an empty hook does nothing
    EXPECT_EQ(ran.size(), 1u);
}

TEST(HookTest, AReportThatChangesTheHookDoesNotDisturbTheRunningPass) {
    plat::Hook<> hook;
    int runs = 0;
    hook.Set("self", [&] {
        ++runs;
        // Both edits wait for the next pass: the first Run leaves runs at 1, and the second calls
        // only "later", giving 1 + 10 = 11.
        hook.Remove("self");
        hook.Set("later", [&] { runs += 10; });
    });
    hook.Run();
    EXPECT_EQ(runs, 1);
    hook.Run();
    EXPECT_EQ(runs, 11);
}

}  // namespace platform_test
