// A test world for the platform layer: the game's reports are taken out of the hooks, so a test
// sees only the reports it sets itself.
#pragma once

#include <string>
#include <vector>

#include "platform/hooks.h"
#include "support/test_world.h"

namespace platform_test {

class PlatformWorld : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        plat::Hooks() = plat::GameHooks{};
    }
    void TearDown() override {
        plat::Hooks() = plat::GameHooks{};
        TestWorld::TearDown();
    }

    // Runs console lines and returns what they printed.
    std::vector<std::string> Run(std::string_view script) { return Console(script); }

    // What the hooks reported, in order.
    std::vector<std::string> events;
};

}  // namespace platform_test
