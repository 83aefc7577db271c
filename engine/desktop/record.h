// A record of a game played in the window, and its replay without a window.
//
// `brastion play --record FILE` writes the seed, the data folder's store as it was before the game
// started, and per frame every window event the input mapping takes (keys, mouse, wheel, fingers,
// window and app events) with the window's size and the frame time the frame ran with.
// `brastion run --replay FILE` feeds the same events through the same mapping onto a fresh game
// at the recorded frame times, so its trace is the window's. The text format is in README.md.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/desktop/input_map.h"
#include "engine/desktop/lifecycle.h"

namespace eng::desktop {

class UiView;

// The input side of a window frame, shared by the window and the replay so that the two feed
// the game alike: each event through the input mapping and the app's lifecycle, then before the
// world runs the background state and the frame's input, and after it the pointer handed back
// when a menu opened over play.
class FrameInput {
public:
    // `menuOpened` is set by the trace sink WatchMenus makes, which may outlive this.
    FrameInput(UiView& ui, bool touch, std::shared_ptr<bool> menuOpened);
    // The window's size as the frame starts, in the units of its events: the mapping of its
    // events and the screen shape the HUD and the touch controls keep to.
    void SetWindowSize(int width, int height);
    void Event(const SDL_Event& e);
    // Returns true when the app went to the background or came back in front.
    bool BeforeFrame();
    void AfterFrame();
    // A trace sink that passes each line on and notes a menu that opens.
    static std::function<void(std::string_view)> WatchMenus(
        std::shared_ptr<bool> menuOpened, std::function<void(std::string_view)> sink);
    InputMapper& mapper() { return input_; }

private:
    InputMapper input_;
    LifecycleTracker lifecycle_;
    std::shared_ptr<bool> menuOpened_;
};

// The version this build writes and the only one it replays: another version's events or
// frames could mean something else, and a replay would drift instead of failing.
constexpr int kRecordVersion = 1;

struct RecordedFrame {
    std::vector<SDL_Event> events;  // in the order the window polled them
    float dt = 0;                   // the frame time the world ran with
    int width = 0, height = 0;      // the window's size in the units of its events
};

struct Record {
    uint32_t seed = 1;
    bool touch = false;                                  // the mouse was one finger (play --touch)
    std::vector<std::pair<std::string, int32_t>> store;  // sorted by key
    std::vector<RecordedFrame> frames;
};

// Writes a record while the window plays. Each frame is flushed as it ends, so a game that
// crashes leaves a record up to its last frame.
class Recorder {
public:
    bool Open(const std::filesystem::path& file, uint32_t seed, bool touch,
              const std::vector<std::pair<std::string, int32_t>>& store, std::string& error);
    bool active() const { return out_.is_open(); }
    // An event the window passed to the input mapping; kinds the mapping ignores are left out.
    void Event(const SDL_Event& e);
    void Frame(float dt, int width, int height);
    void Close();

private:
    std::ofstream out_;
};

// Reads a whole record. False with a reason for a file that is not a record, a record of
// another version, or a damaged line.
bool ReadRecord(const std::filesystem::path& file, Record& record, std::string& error);

// The store of a data folder as it stands, read without keeping the folder open.
bool ReadStore(const std::filesystem::path& dataDir,
               std::vector<std::pair<std::string, int32_t>>& store, std::string& error);

struct ReplayOptions {
    std::filesystem::path record;
    std::filesystem::path dataDir;  // empty: a temporary folder, removed afterwards
    double until = -1;              // stop once the recorded frame times reach this; < 0: all
    std::function<void(std::string_view)> traceSink;
    // Runs after the replayed frames, with the game still up (the console's commands).
    std::function<int()> then;
};

// Replays a record headless. Returns the exit code: 0, 1 when the game cannot start on the
// data folder, 2 for a record that cannot be replayed (said on standard error).
int RunReplay(const ReplayOptions& options);

}  // namespace eng::desktop
