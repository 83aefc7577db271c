// The game's version, set once in the build (CMake's project version).
#pragma once

#include <string_view>

namespace eng {

// "MAJOR.MINOR.PATCH", as printed by `brastion --version`.
std::string_view GameVersion();

}  // namespace eng
