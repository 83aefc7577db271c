// Starting and stopping the runtime: the data folder and its store, the seed, the trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

struct RuntimeOptions {
    std::filesystem::path dataDir;  // empty: the default data folder
    uint32_t seed = 1;
    int fps = 60;
    std::function<void(std::string_view)> traceSink;  // each trace line, time-stamped
};

class Runtime {
public:
    // Opens the store, seeds random numbers, installs the trace and runs the start-up hooks of
    // every layer. A store in use by another process refuses the start: false with the reason,
    // and nothing is started. A folder that cannot be used leaves the game on an in-memory
    // store, said in the log.
    static bool Start(const RuntimeOptions& options, std::string* error = nullptr);
    // Loads scene 0 and runs one frame, so the first scene has started.
    static bool BootFirstScene(int fps);
    // Commits and closes the store, destroys the world.
    static void Stop();
    // Start-up hooks, registered by layers that wire themselves together at start (the game
    // registers its reports into the platform's hooks here).
    static bool AddStartHook(std::function<void()> hook);
};

}  // namespace eng
