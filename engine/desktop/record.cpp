/*
 * Writes a played game's input to a text file, reads it back and plays it again without a window.
 * Recorder puts each event on a line of its own and ends a frame with an "f" line; ReadRecord
 * gathers the events up to each "f" line into one RecordedFrame. RunReplay prepares a data folder
 * with the recorded store, boots the game with the recorded seed and passes every frame through
 * FrameInput, in the order size, events, BeforeFrame, world, AfterFrame. EventLine and ParseEvent
 * must agree on the letters, the order of the fields and their number.
 */
#include "engine/desktop/record.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <system_error>
#include <type_traits>

#include "engine/application.h"
#include "engine/desktop/desktop_gui.h"
#include "engine/desktop/input_map.h"
#include "engine/desktop/ui_view.h"
#include "engine/desktop/window.h"
#include "engine/number_text.h"
#include "engine/progress_store.h"
#include "engine/runtime.h"
#include "engine/text_lines.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace eng::desktop {

namespace {

// Longer than any line the recorder writes; a longer one is refused unread.
constexpr size_t kMaxRecordLine = 64 * 1024;

// The first word of the file; ReadRecord refuses a file that starts with anything else.
constexpr const char* kMagic = "brastion-record";

// Shortest text that reads back as the same float.
std::string Num(float v) {
    return ShortestText(v);
}

// The whole word has to be a number that fits the type of `v`: "12x" fails, and so does an integer
// too large for its field.
template <typename T>
bool Parse(std::string_view word, T& v) {
    if constexpr (std::is_floating_point_v<T>) {
        return ParseNumber(word, v);
    } else {
        auto r = std::from_chars(word.data(), word.data() + word.size(), v);
        return r.ec == std::errc() && r.ptr == word.data() + word.size();
    }
}

// Splits at spaces only, and a run of them yields no empty words. The words point into `line`, so
// they hold only until that text is changed or freed.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// SDL numbers its app events consecutively, so a range check covers them. The writer and the
// reader both use it and so accept the same types.
bool IsAppEvent(Uint32 type) {
    return type >= SDL_APP_TERMINATING && type <= SDL_APP_DIDENTERFOREGROUND;
}

// One event as a record line, or "" for a kind the input mapping does not take.
std::string EventLine(const SDL_Event& e) {
    // The first letter names the kind. Pressing A with no modifiers gives "k 1 97 4 0 0": down,
    // key code, scancode, modifiers, repeat.
    std::ostringstream s;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            s << "k " << (e.type == SDL_KEYDOWN) << ' ' << e.key.keysym.sym << ' '
              << e.key.keysym.scancode << ' ' << e.key.keysym.mod << ' '
              << static_cast<int>(e.key.repeat);
            break;
        case SDL_MOUSEMOTION:
            s << "m " << e.motion.x << ' ' << e.motion.y << ' ' << e.motion.xrel << ' '
              << e.motion.yrel << ' ' << e.motion.which << ' ' << e.motion.state;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The button and click count are 8-bit values, which a stream would write as
            // characters, hence the casts to int.
            s << "b " << (e.type == SDL_MOUSEBUTTONDOWN) << ' ' << static_cast<int>(e.button.button)
              << ' ' << e.button.x << ' ' << e.button.y << ' ' << e.button.which << ' '
              << static_cast<int>(e.button.clicks);
            break;
        case SDL_MOUSEWHEEL:
            s << "w " << e.wheel.x << ' ' << e.wheel.y << ' ' << e.wheel.which;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Finger positions are fractions, so they go through Num to come back as exactly the
            // same floats.
            s << "t "
              << (e.type == SDL_FINGERDOWN ? 'd'
                  : e.type == SDL_FINGERUP ? 'u'
                                           : 'm')
              << ' ' << e.tfinger.fingerId << ' ' << Num(e.tfinger.x) << ' ' << Num(e.tfinger.y)
              << ' ' << Num(e.tfinger.dx) << ' ' << Num(e.tfinger.dy) << ' '
              << Num(e.tfinger.pressure);
            break;
        case SDL_WINDOWEVENT:
            s << "v " << static_cast<int>(e.window.event) << ' ' << e.window.data1 << ' '
              << e.window.data2;
            break;
        default:
            if (!IsAppEvent(e.type)) return "";
            s << "a " << e.type;
            break;
    }
    return s.str();
}

// A record line back into the event; false for a damaged line.
bool ParseEvent(const std::vector<std::string_view>& w, SDL_Event& e) {
    // Fields the record does not carry, such as the timestamp and window id, stay zero in a
    // replay. The caller must pass at least one word; ReadRecord skips blank lines for this
    // reason.
    std::memset(&e, 0, sizeof e);
    const std::string_view kind = w[0];
    const size_t n = w.size();
    int down = 0, i1 = 0, i2 = 0;
    // The word count is part of each match, so a line with a word missing or left over reaches the
    // final `return false`.
    if (kind == "k" && n == 6) {
        int sym = 0, scancode = 0, mod = 0, repeat = 0;
        if (!Parse(w[1], down) || !Parse(w[2], sym) || !Parse(w[3], scancode) ||
            !Parse(w[4], mod) || !Parse(w[5], repeat))
            return false;
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // The pressed state is not in the record; it follows from the down flag, as it does for
        // mouse buttons below.
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        e.key.keysym.mod = static_cast<Uint16>(mod);
        e.key.repeat = static_cast<Uint8>(repeat);
        return true;
    }
    if (kind == "m" && n == 7) {
        e.type = SDL_MOUSEMOTION;
        return Parse(w[1], e.motion.x) && Parse(w[2], e.motion.y) && Parse(w[3], e.motion.xrel) &&
               Parse(w[4], e.motion.yrel) && Parse(w[5], e.motion.which) &&
               Parse(w[6], e.motion.state);
    }
    if (kind == "b" && n == 7) {
        if (!Parse(w[1], down) || !Parse(w[2], i1) || !Parse(w[6], i2)) return false;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.button = static_cast<Uint8>(i1);
        e.button.clicks = static_cast<Uint8>(i2);
        return Parse(w[3], e.button.x) && Parse(w[4], e.button.y) && Parse(w[5], e.button.which);
    }
    if (kind == "w" && n == 4) {
        e.type = SDL_MOUSEWHEEL;
        return Parse(w[1], e.wheel.x) && Parse(w[2], e.wheel.y) && Parse(w[3], e.wheel.which);
    }
    if (kind == "t" && n == 8) {
        // The letters are those EventLine writes; any other one makes the line damaged.
        if (w[1] == "d") {
            e.type = SDL_FINGERDOWN;
        } else if (w[1] == "u") {
            e.type = SDL_FINGERUP;
        } else if (w[1] == "m") {
            e.type = SDL_FINGERMOTION;
        } else {
            return false;
        }
        return Parse(w[2], e.tfinger.fingerId) && Parse(w[3], e.tfinger.x) &&
               Parse(w[4], e.tfinger.y) && Parse(w[5], e.tfinger.dx) && Parse(w[6], e.tfinger.dy) &&
               Parse(w[7], e.tfinger.pressure);
    }
    if (kind == "v" && n == 4) {
        if (!Parse(w[1], i1)) return false;
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(i1);
        return Parse(w[2], e.window.data1) && Parse(w[3], e.window.data2);
    }
    if (kind == "a" && n == 2) {
        // The range check keeps an "a" line from producing another kind of event: "a 768", the
        // number of SDL_KEYDOWN, is refused.
        return Parse(w[1], e.type) && IsAppEvent(e.type);
    }
    return false;
}

// The data folder's store: another process's game on it, or a folder that cannot be used,
// is an error here rather than an empty store.
bool OpenStore(ProgressStore& store, const std::filesystem::path& dataDir, std::string& error) {
    std::string why;
    // An empty folder path means the default data folder. The store's own reason is preferred,
    // with a general message when it gives none.
    if (store.Open(dataDir.empty() ? ProgressStore::DefaultDataDir() : dataDir, &why)) return true;
    error = why.empty() ? "cannot open the store in " + dataDir.string() : why;
    return false;
}

}  // namespace

// The flag is shared with the trace sink: the sink sets it while the world runs, and AfterFrame
// reads and clears it.
FrameInput::FrameInput(UiView& ui, bool touch, std::shared_ptr<bool> menuOpened)
    : input_(ui), menuOpened_(std::move(menuOpened)) {
    input_.SetTouchMode(touch);
}

// The mapper and the UI's screen shape are set together, so that touches and the controls drawn
// for them keep to the same window.
void FrameInput::SetWindowSize(int width, int height) {
    input_.SetWindowSize(width, height);
    UiScreen::SetWindowShape(static_cast<float>(width), static_cast<float>(height));
}

// The tracker only notes the change here; BeforeFrame passes it on to the application.
void FrameInput::Event(const SDL_Event& e) {
    input_.Handle(e);
    lifecycle_.Handle(e);
}

// Compares the tracker with the application's state instead of acting on each event, so a switch
// to the background and back between two frames changes nothing and returns false.
bool FrameInput::BeforeFrame() {
    // Frames go on in the background, so that the pause the game starts there completes.
    bool changed = lifecycle_.background() != Application::inBackground();
    if (changed) {
        if (lifecycle_.background()) {
            Application::EnterBackground();
        } else {
            Application::EnterForeground();
        }
    }
    input_.BeginFrame();
    return changed;
}

// The flag is cleared even when the pointer was free, so that a menu opened in this frame cannot
// release a pointer captured in a later one.
void FrameInput::AfterFrame() {
    // A menu opening over play (pause, shops, the clear and fail screens) hands the pointer
    // back, so that its buttons can be clicked at once.
    if (input_.mouseLook() && (*menuOpened_ || Time::timeScale() == 0)) input_.SetMouseLook(false);
    *menuOpened_ = false;
}

std::function<void(std::string_view)> FrameInput::WatchMenus(
    std::shared_ptr<bool> menuOpened, std::function<void(std::string_view)> sink) {
    // The sink owns a share of the flag, so it can go on setting it after the FrameInput is gone.
    return [menuOpened = std::move(menuOpened), sink = std::move(sink)](std::string_view line) {
        // A menu is recognised by the text of its trace line, so a change to that wording has to
        // be made here too.
        if (line.find("] open: Menus/") != std::string_view::npos) *menuOpened = true;
        if (sink) sink(line);
    };
}

// Truncates an existing file, then writes the version, seed, touch flag and store, which
// ReadRecord expects ahead of the frames. The flush puts this header on file before the first
// frame runs.
bool Recorder::Open(const std::filesystem::path& file, uint32_t seed, bool touch,
                    const std::vector<std::pair<std::string, int32_t>>& store, std::string& error) {
    out_.open(file, std::ios::trunc);
    if (!out_) {
        error = "cannot write the record " + file.string();
        return false;
    }
    out_ << kMagic << ' ' << kRecordVersion << "\nseed " << seed << "\ntouch " << touch << '\n';
    for (auto& [key, value] : store)
        out_ << "store " << value << ' ' << key << '\n';
    out_.flush();
    return true;
}

// Events are written before the "f" line of the frame that takes them, and Frame's flush carries
// them out.
void Recorder::Event(const SDL_Event& e) {
    if (!active()) return;
    std::string line = EventLine(e);
    if (!line.empty()) out_ << line << '\n';
}

// The "f" line closes the group: the events written since the one before it belong to this frame.
void Recorder::Frame(float dt, int width, int height) {
    if (!active()) return;
    out_ << "f " << Num(dt) << ' ' << width << ' ' << height << '\n';
    out_.flush();
}

// Afterwards active() is false, so later calls to Event and Frame do nothing.
void Recorder::Close() {
    if (out_.is_open()) out_.close();
}

// Nothing is written to `record` until the header is accepted. After that a damaged line can leave
// it partly filled, so it is to be used only when this returns true.
bool ReadRecord(const std::filesystem::path& file, Record& record, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the record " + file.string();
        return false;
    }
    std::string line;
    ReadLine(in, line, kMaxRecordLine);
    auto head = Words(line);
    int version = 0;
    if (head.size() != 2 || head[0] != kMagic || !Parse(head[1], version)) {
        error = file.string() + " is not a brastion record";
        return false;
    }
    if (version != kRecordVersion) {
        error = file.string() + " is a record of version " + std::to_string(version) +
                "; this build replays version " + std::to_string(kRecordVersion) + " only";
        return false;
    }
    record = Record{};
    // Collects events until an "f" line supplies the frame's time and size.
    RecordedFrame pending;
    int number = 1;
    bool seedSeen = false;
    for (LineRead read; (read = ReadLine(in, line, kMaxRecordLine)) != LineRead::kEnd;) {
        ++number;
        if (read == LineRead::kTooLong) {
            error = file.string() + ":" + std::to_string(number) + ": a line longer than " +
                    std::to_string(kMaxRecordLine) + " bytes";
            return false;
        }
        auto w = Words(line);
        if (w.empty()) continue;
        bool ok = false;
        // Header lines count only before the first frame. A later "seed" falls through to
        // ParseEvent, which knows no such kind, and the file is refused.
        if (w[0] == "seed" && w.size() == 2 && record.frames.empty()) {
            ok = Parse(w[1], record.seed);
            seedSeen = true;
        } else if (w[0] == "touch" && w.size() == 2 && record.frames.empty()) {
            // Read as a number so that only 0 and 1 pass; "touch 2" is a damaged line.
            int touch = 0;
            ok = Parse(w[1], touch) && (touch == 0 || touch == 1);
            record.touch = touch == 1;
        } else if (w[0] == "store" && w.size() == 3 && record.frames.empty() &&
                   pending.events.empty()) {
            int32_t value = 0;
            ok = Parse(w[1], value);
            record.store.emplace_back(std::string(w[2]), value);
        } else if (w[0] == "f" && w.size() == 4) {
            // The comparison with zero refuses a negative frame time and also a NaN, which
            // compares false with everything.
            ok = Parse(w[1], pending.dt) && Parse(w[2], pending.width) &&
                 Parse(w[3], pending.height) && pending.dt >= 0;
            record.frames.push_back(std::move(pending));
            // A moved-from frame keeps its old time and size, so the next one starts from a fresh
            // value.
            pending = RecordedFrame{};
        } else {
            SDL_Event e;
            ok = ParseEvent(w, e);
            pending.events.push_back(e);
        }
        if (!ok) {
            error = file.string() + ":" + std::to_string(number) +
                    ": not a record line: " + Excerpt(line);
            return false;
        }
    }
    // Without this check a replay would run on Record's default seed and differ from the game
    // played. A missing touch line is accepted and means false.
    if (!seedSeen) {
        error = file.string() + " has no seed line";
        return false;
    }
    // Events after the last frame came as the window closed: no frame ran with them.
    return true;
}

bool ReadStore(const std::filesystem::path& dataDir,
               std::vector<std::pair<std::string, int32_t>>& store, std::string& error) {
    ProgressStore s;
    if (!OpenStore(s, dataDir, error)) return false;
    store = s.All();
    // Closed at once, so that a game can open the same folder next.
    s.Close();
    return true;
}

int RunReplay(const ReplayOptions& o) {
    Record record;
    std::string error;
    if (!ReadRecord(o.record, record, error)) {
        std::cerr << "error: " << error << "\n";
        return 2;
    }
    // A replay never plays on someone's progress: without a folder it gets a fresh one, and a
    // given folder must be empty or hold exactly the store the record started from.
    std::filesystem::path dir = o.dataDir;
    bool temporary = false;
    if (dir.empty()) {
        // mkdtemp replaces the X's in place, so `pattern` holds the new folder's path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "brastion-replay-XXXXXX");
        if (!mkdtemp(pattern.data())) {
            std::cerr << "error: cannot make a temporary data folder\n";
            return 1;
        }
        dir = pattern;
        temporary = true;
    }
    // Declared before the store and the runtime are opened, so the folder is removed after both
    // are done with it, on every return from here on. For a folder the caller gave, the path is
    // empty and nothing is deleted. The error code keeps remove_all from throwing in a destructor.
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } cleanup{temporary ? dir : std::filesystem::path{}};
    {
        // The inner block ends the store's use of the folder before Runtime::Start is given the
        // same one.
        ProgressStore store;
        if (!OpenStore(store, dir, error)) {
            std::cerr << "error: " << error << "; not replayed\n";
            return 1;
        }
        auto now = store.All();
        // An empty store is filled from the record; a filled one has to match it in every key and
        // value, or the replay would start from other progress.
        if (!now.empty() && now != record.store) {
            std::cerr << "error: the store in " << dir.string()
                      << " is not the one the record started from; give an empty --data "
                         "folder\n";
            return 1;
        }
        for (auto& [key, value] : record.store)
            store.SetInt(key, value);
        store.Close();
    }

    RuntimeOptions ro;
    ro.dataDir = dir;
    ro.seed = record.seed;
    ro.fps = kFps;
    // Made here because the trace sink is part of the start options, while the FrameInput that
    // shares the flag is built only after the first scene has loaded.
    auto menuOpened = std::make_shared<bool>(false);
    ro.traceSink = FrameInput::WatchMenus(menuOpened, o.traceSink);
    if (!Runtime::Start(ro, &error)) {
        std::cerr << "error: " << error << "; not replayed\n";
        return 1;
    }
    DesktopGui gui;
    World::Get().SetGui(&gui);
    bool quit = false;
    Application::SetQuitHandler([&quit] { quit = true; });
    // From here on failures set `code` instead of returning, so that the teardown at the end
    // always runs.
    int code = 0;
    if (!Runtime::BootFirstScene(kFps)) {
        std::cerr << "error: the first scene did not load (see the log above)\n";
        code = 1;
    } else {
        // The window's input mapping and pointer handling, driven by the recorded events.
        UiView ui;
        // The picker holds these by reference and so uses the size of the frame being replayed,
        // even when the window was resized during play.
        int ww = 0, wh = 0;
        ui.SetPicker([&ww, &wh](Vec2 point) {
            UiScale scale = UiScale::ForWindow(static_cast<float>(ww), static_cast<float>(wh));
            return PickSceneObject(scale.ToWindow(point), ww, wh);
        });
        FrameInput input(ui, record.touch, menuOpened);
        // The first frame's events are handled before the world has run, so the UI is laid out
        // once ahead of them. Each later frame meets the layout made after the one before.
        ui.Layout();
        double elapsed = 0;
        for (const RecordedFrame& f : record.frames) {
            // Checked before a frame runs, so the last one may pass the limit: with `until` 1 and
            // frames of 0.4, three run and the replay stops at 1.2. With 0 none run.
            if (o.until >= 0 && elapsed >= o.until) break;
            ww = f.width;
            wh = f.height;
            // The size comes before the events, because their positions are mapped with it.
            input.SetWindowSize(ww, wh);
            for (const SDL_Event& e : f.events)
                input.Event(e);
            input.BeforeFrame();
            World::Get().RunFrame(f.dt);
            elapsed += f.dt;
            if (quit || Application::quitRequested()) break;
            input.AfterFrame();
            ui.Layout();
        }
        // Also runs when the replay stopped early, through `until` or a quit, and its result
        // becomes the exit code.
        if (o.then) code = o.then();
    }
    // The GUI and the quit flag are locals of this function, so the world and the application let
    // go of them before it returns.
    World::Get().SetGui(nullptr);
    Application::SetQuitHandler(nullptr);
    Runtime::Stop();
    return code;
}

}  // namespace eng::desktop
