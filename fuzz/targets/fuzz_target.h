// What every coverage-guided fuzz target shares: the game started once, headless, on a scratch
// data folder, before the first input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Starts the runtime and loads scene 0 on first use.
void StartGameOnce();

// A scratch folder of this process, made on first use.
const std::string& ScratchDir();

}  // namespace fuzzing
