// The automation console: its commands, print forms and bad lines, in process and through the
// real `brastion run`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/assets.h"
#include "engine/detail/scene_loader.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "support/binary_test.h"
#include "support/test_world.h"

namespace {

using eng::GameObject;
using eng::Ref;

// A component for the commands to act on. Its fields cover a number of each kind, a string, an
// object reference and a component reference, and its handlers write what they were called with
// into calls, so a test can compare the order and the arguments at once.
class TestProbeConsole : public eng::Component {
public:
    int count = 0;
    float speed = 0;
    std::string title;
    Ref<GameObject> target;
    Ref<eng::Text> label;
    std::vector<std::string> calls;
    // The number of each frame in which the back key was seen going down, to show that one key
    // press lasts one frame.
    std::vector<long long> backKeyFrames;

    // These names are what set and print field can reach; calls and backKeyFrames are left out, as
    // the tests read them directly.
    BRASTION_FIELDS(TestProbeConsole, count, speed, title, target, label)
    BRASTION_HANDLERS(TestProbeConsole, Hit, Scale, Say, Ping, Open)
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    // Lets a script build a template in the middle of a run, which is how a test gets a broken one
    // refused while the script is going.
    void Open(const std::string& path) { eng::Instantiate(path); }
    // FormatNumber keeps the text short: 0.25 gives "Scale 0.25" and 2 gives "Scale 2".
    void Scale(float f) { calls.push_back("Scale " + eng::FormatNumber(f)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void Ping() { calls.push_back("Ping"); }
    // Notes the frame in which the key goes down, not how long it is held.
    void Frame() override {
        if (eng::Input::BackKeyDown()) backKeyFrames.push_back(eng::Time::frameCount());
    }
};
// Makes the class known by name, both to the "type" entries of the scene below and to the
// commands.
BRASTION_COMPONENT(TestProbeConsole)

struct TestProbeRecord {
    // The fields are static, so the commands reach them without any object in the world, and their
    // values outlast a test unless SetUp clears them.
    static inline int level = 0;
    static inline std::vector<int> list;
};
// Registers the record while the program's statics are initialised, before any test runs. The
// table is a static inside the lambda, so it stays alive after the lambda returns.
[[maybe_unused]] const bool kRecord = [] {
    static const eng::FieldTable fields(nullptr, BRASTION_FIELD_LIST(TestProbeRecord, level, list));
    eng::Console::RegisterRecord("TestProbeRecord", fields);
    return true;
}();

// The inactive Sleeper comes before the active Probe on purpose: a command that simply took the
// first component made would hit the wrong one, which their counts 1 and 2 tell apart. The buttons
// cover a plain name, a name with a space and one that cannot be pressed.
constexpr const char* kScene = R"({"objects": [
    {"name": "Sleeper", "active": false, "tag": "TestConsoleTag",
     "components": [{"type": "TestProbeConsole", "count": 1}]},
    {"name": "Probe", "tag": "TestConsoleTag",
     "components": [{"type": "TestProbeConsole", "count": 2, "title": "first",
                     "label": "@Panel/Title"}]},
    {"name": "Panel", "children": [
        {"name": "Title", "components": [{"type": "Text", "text": "Hello"}]},
        {"name": "OK", "components": [{"type": "Button",
            "onClick": [{"target": "@Probe", "call": "TestProbeConsole.Ping"}]}]},
        {"name": "Play Again", "components": [{"type": "Button",
            "onClick": [{"target": "@Probe", "call": "TestProbeConsole.Hit", "arg": 9}]}]},
        {"name": "Locked", "components": [{"type": "Button", "interactable": false,
            "onClick": [{"target": "@Probe", "call": "TestProbeConsole.Ping"}]}]}]}]})";

// Runs the console inside the test process, where the tests can look at the components and the
// store directly.
class ConsoleTest : public testing_support::TestWorld {
protected:
    // The record's fields are static and would otherwise carry over from the test before.
    void SetUp() override {
        TestWorld::SetUp();
        TestProbeRecord::level = 0;
        TestProbeRecord::list.clear();
    }
    // Looks the probe up afresh on each call, so the scene must have been built first.
    TestProbeConsole* Probe() { return world().Find("Probe")->GetComponent<TestProbeConsole>(); }
    // Runs one line; returns the reason when it is a bad line, "" when it is good.
    std::string BadLine(const std::string& line) {
        // The context a single line needs: the frame rate, and an output that throws away whatever
        // the line prints.
        eng::Console::Context ctx;
        ctx.fps = kFps;
        ctx.out = [](std::string_view) {};
        std::string error;
        bool ok = eng::Console::RunLine(line, ctx, error);
        // An empty string stands for a good line, so an expected reason can be compared directly.
        return ok ? "" : error;
    }
    using V = std::vector<std::string>;
};

// Exit code 0 is a run without trouble, 1 a script that ran to its end although a template was
// refused, and 2 a bad line. The last case has both troubles, and the bad line decides.
TEST_F(ConsoleTest, ATemplateRefusedWhileTheScriptRunsFailsTheRun) {
    BuildScene(kScene);
    eng::SceneBuilder::DefineTemplate("ConsoleTest/Fine", R"({"name": "Fine"})");
    eng::SceneBuilder::DefineTemplate(
        "ConsoleTest/Broken", R"({"name": "Broken", "components": [{"type": "NoSuchClass"}]})");
    const struct {
        const char* script;
        int code;
    } cases[] = {
        {"call TestProbeConsole.Open \"ConsoleTest/Fine\"\nframes 1", 0},
        {"call TestProbeConsole.Open \"ConsoleTest/Broken\"\nframes 1\nprint scene", 1},
        {"call TestProbeConsole.Open \"ConsoleTest/Broken\"\nno-such-command", 2},
    };
    for (const auto& c : cases) {
        // Each script must be judged by its own log lines.
        ClearTrace();
        std::istringstream in(c.script);
        std::ostringstream out, err;
        EXPECT_EQ(eng::Console::Run(in, out, err, kFps), c.code) << c.script;
        // The refusal is said in the log as ever, and the script ran on to its end.
        const bool refused = std::string(c.script).find("Broken") != std::string::npos;
        // Compares in both directions: the refusal has to be logged for the broken template and
        // must not appear for the fine one.
        EXPECT_EQ(std::any_of(trace().begin(), trace().end(),
                              [](const std::string& l) {
                                  return l.find("log error: ") != std::string::npos &&
                                         l.find("NoSuchClass") != std::string::npos;
                              }),
                  refused)
            << c.script;
        // The print comes after the refused template in that script, so its output shows that the
        // run went on.
        if (c.code == 1) {
            EXPECT_NE(out.str().find("scene "), std::string::npos);
        }
    }
}

TEST_F(ConsoleTest, FramesAndWaitRunWholeFrames) {
    struct Case {
        const char* line;
        long long frames;
    };
    // At 60 frames a second 0.5 seconds is 30 frames. 0.01 seconds is 0.6 of a frame and still
    // runs one, while 0 runs none. The doubled blank in the last case must not matter.
    const Case cases[] = {{"frames 3", 3},  {"frames 0", 0}, {"wait 0.5", 30}, {"wait 1.5", 90},
                          {"wait 0.01", 1}, {"wait 0", 0},   {"wait 2", 120},  {"frames  2", 2}};
    for (const Case& c : cases) {
        long long before = eng::Time::frameCount();
        Console(c.line);
        EXPECT_EQ(eng::Time::frameCount() - before, c.frames) << c.line;
    }
    // wait counts real seconds: at half speed one second of waiting moves the game's clock by 0.5.
    double real = eng::Time::realtimeSinceStartup();
    eng::Time::SetTimeScale(0.5f);
    double game = eng::Time::time();
    Console("wait 1");
    EXPECT_NEAR(eng::Time::realtimeSinceStartup() - real, 1, 1e-4);
    EXPECT_NEAR(eng::Time::time() - game, 0.5, 1e-4);
}

// Runs each print form once and compares the whole output, so an extra or missing line fails too.
TEST_F(ConsoleTest, PrintFormsShowTheWorldAndTheStore) {
    LoadScene("Chapters");
    BuildScene(kScene);
    store().ResetInMemory();  // only the keys below, whatever the scene stored
    // b is stored before a, yet the listing below must come out sorted by key.
    store().SetInt("b", -102);
    store().SetInt("a", 1);
    // A value with no exact float form; it must print as 0.045, without a tail of digits.
    eng::Time::SetTimeScale(0.045f);
    // Object names run to the end of the line, so "Play Again" needs no quotes. Inactive objects
    // are found as well: the tag counts 2 with 1 active. A reference to a Text prints its text, an
    // empty reference prints none, and a key that is not stored prints absent instead of failing.
    EXPECT_EQ(Console("print scene\n"
                      "print timescale\n"
                      "print store\n"
                      "print store a zz\n"
                      "print tag TestConsoleTag\n"
                      "print tag TestNoTag\n"
                      "print object Sleeper\n"
                      "print object Probe\n"
                      "print object Play Again\n"
                      "print object Nobody\n"
                      "print text Panel\n"
                      "print field TestProbeConsole.count\n"
                      "print field TestProbeConsole.title\n"
                      "print field TestProbeConsole.target\n"
                      "print field TestProbeConsole.label\n"
                      "print field TestProbeRecord.list"),
              (V{"scene 1 Chapters", "timescale 0.045", "store a = 1", "store b = -102",
                 "store a = 1", "store zz absent", "tag TestConsoleTag count=2 active=1",
                 "tag TestNoTag count=0 active=0", "object Sleeper active=0",
                 "object Probe active=1", "object Play Again active=1", "object Nobody absent",
                 "text Panel = \"Hello\"", "field TestProbeConsole.count = 2",
                 "field TestProbeConsole.title = \"first\"", "field TestProbeConsole.target = none",
                 "field TestProbeConsole.label = \"Hello\"", "field TestProbeRecord.list = []"}));
}

TEST_F(ConsoleTest, SetChangesTheStoreRecordsAndTheFirstLiveComponent) {
    BuildScene(kScene);
    // Quotes allow blanks in a key or a string, a reference is set by the object's name, and a
    // list is written in brackets with blanks between its items.
    Console(
        "set store level.3 5\n"
        "set store \"with space\" -7\n"
        "set TestProbeConsole.count 7\n"
        "set TestProbeConsole.speed 2.5\n"
        "set TestProbeConsole.title \"two words\"\n"
        "set TestProbeConsole.target Sleeper\n"
        "set TestProbeRecord.level 4\n"
        "set TestProbeRecord.list [3 1 2]");
    EXPECT_EQ(store().GetInt("level.3"), 5);
    EXPECT_EQ(store().GetInt("with space"), -7);
    TestProbeConsole* p = Probe();
    EXPECT_EQ(p->count, 7) << "the active one, not the inactive one made before it";
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->title, "two words");
    // Sleeper is inactive, so this also shows that a reference can be set to an object that is
    // switched off.
    EXPECT_EQ(p->target.get(), world().FindIncludingInactive("Sleeper"));
    EXPECT_EQ(TestProbeRecord::level, 4);
    EXPECT_EQ(TestProbeRecord::list, (std::vector<int>{3, 1, 2}));
    // Reads the values back through the console: a reference prints as the object's name, and none
    // clears it.
    EXPECT_EQ(Console("print field TestProbeConsole.target\n"
                      "set TestProbeConsole.target none\n"
                      "print field TestProbeConsole.target\n"
                      "print field TestProbeRecord.level"),
              (V{"field TestProbeConsole.target = Sleeper", "field TestProbeConsole.target = none",
                 "field TestProbeRecord.level = 4"}));
}

// Calls handlers by name and through buttons. The probe's list shows that they ran in script order
// and with the right arguments.
TEST_F(ConsoleTest, CallAndPressRunHandlersAsButtonsWould) {
    BuildScene(kScene);
    // Scale takes the whole number 2 as a float, and the quotes around "hi there" are not part of
    // the argument. "Play Again" passes the 9 from its onClick entry.
    Console(
        "call TestProbeConsole.Hit 3\n"
        "call TestProbeConsole.Scale 0.25\n"
        "call TestProbeConsole.Scale 2\n"
        "call TestProbeConsole.Say \"hi there\"\n"
        "call TestProbeConsole.Ping\n"
        "press OK\n"
        "press Play Again");
    EXPECT_EQ(Probe()->calls,
              (V{"Hit 3", "Scale 0.25", "Scale 2", "Say hi there", "Ping", "Ping", "Hit 9"}));
    // A button that is locked or not there gives a note, not a bad line, and runs no handler, so
    // the list stays at seven calls.
    EXPECT_EQ(Console("press Locked\npress Nothing"),
              (V{"note: press: button 'Locked' is not interactable",
                 "note: press: no active button named 'Nothing'"}));
    EXPECT_EQ(Probe()->calls.size(), 7u);

    // With only an inactive one left, that one is the first live component.
    world().Destroy(world().Find("Probe"));
    // Runs a frame so that the destroyed Probe is gone before the next command looks for a
    // component.
    Step();
    Console("call TestProbeConsole.Hit 1");
    auto* sleeper = world().FindIncludingInactive("Sleeper")->GetComponent<TestProbeConsole>();
    EXPECT_EQ(sleeper->calls, (V{"Hit 1"}));
}

// Tells two kinds of failure apart: a right name with no component in the world is a note and the
// script goes on, while a wrong name or value is a bad line.
TEST_F(ConsoleTest, NothingToActOnIsANoteAndTheRunGoesOn) {
    BuildScene(R"({"objects": [{"name": "Other"}]})");
    // Three notes and nothing else: the frames command after them still runs and prints nothing.
    EXPECT_EQ(Console("call TestProbeConsole.Ping\n"
                      "set TestProbeConsole.count 3\n"
                      "print field TestProbeConsole.count\n"
                      "frames 1"),
              (V{"note: call: no live TestProbeConsole", "note: set: no live TestProbeConsole",
                 "note: print: no live TestProbeConsole"}));
    // The class, handler, field and value must still exist and fit.
    EXPECT_EQ(BadLine("call TestProbeConsole.Nope"), "TestProbeConsole has no handler 'Nope'");
    // No component exists here either, and yet these lines are refused, so names and values are
    // checked before a component is looked for.
    EXPECT_EQ(BadLine("set TestProbeConsole.nope 1"), "TestProbeConsole has no field 'nope'");
    EXPECT_EQ(BadLine("set TestProbeConsole.count lots"),
              "'lots' does not fit TestProbeConsole.count");
    EXPECT_EQ(BadLine("print field TestProbeConsole.nope"), "TestProbeConsole has no field 'nope'");
}

// The command takes effect in the frame after it, now + 1. Three frames run, so a key that stayed
// down or came back would add entries.
TEST_F(ConsoleTest, KeyEscapeGoesDownInTheNextFrameOnly) {
    BuildScene(kScene);
    Step();
    long long now = eng::Time::frameCount();
    Console("key escape\nframes 3");
    EXPECT_EQ(Probe()->backKeyFrames, (std::vector<long long>{now + 1}));
}

TEST_F(ConsoleTest, InputCommandsHoldAxesAndButtonsAndPlayPointerAndTouches) {
    // Inputs are set first and seen once a frame has run. A name with a blank may be quoted, as
    // here, or not, as further down.
    Console("input axis Vertical -1\ninput axis \"Mouse X\" 0.5\ninput button Jump down\nframes 1");
    EXPECT_EQ(eng::Input::GetAxisRaw("Vertical"), -1);
    EXPECT_EQ(eng::Input::GetAxis("Mouse X"), 0.5f);
    EXPECT_TRUE(eng::Input::GetButtonDown("Jump"));
    // After more frames the axis and the button still hold, but GetButtonDown was true for the
    // first frame alone.
    Console("frames 3");
    EXPECT_EQ(eng::Input::GetAxisRaw("Vertical"), -1) << "held until changed";
    EXPECT_TRUE(eng::Input::GetButton("Jump"));
    EXPECT_FALSE(eng::Input::GetButtonDown("Jump"));
    // Without quotes the last word is the value and the rest is the name, "Mouse X". Setting it to
    // 0 ends the held 0.5 before the pointer checks read that axis.
    Console("input button Jump up\ninput axis Mouse X 0\nframes 1");
    EXPECT_TRUE(eng::Input::GetButtonUp("Jump"));
    EXPECT_FALSE(eng::Input::GetButton("Jump"));

    // A press holds for exactly one frame; so does a tap that went down and up between frames.
    const std::pair<const char*, const char*> presses[] = {
        {"Fire1", "input button Fire1 down\ninput button Fire1 up"},
        {"Crouch", "input button Crouch press"},
    };
    // In the first frame the button counts as down even though its release is already queued; the
    // release is seen in the second. Without this a quick tap would be lost.
    for (const auto& [button, lines] : presses) {
        SCOPED_TRACE(lines);
        Console(std::string(lines) + "\nframes 1");
        EXPECT_TRUE(eng::Input::GetButtonDown(button));
        EXPECT_TRUE(eng::Input::GetButton(button));
        Console("frames 1");
        EXPECT_TRUE(eng::Input::GetButtonUp(button));
        EXPECT_FALSE(eng::Input::GetButton(button));
    }

    // The pointer moves, and the mouse axes carry the motion for one frame (screen y is down).
    eng::Vec2 before = eng::Input::mousePosition();
    // 20 pixels to the right become 2 on the axis, a tenth, and 10 pixels up become +1, because
    // the sign of y is turned. The position moves by the full pixels.
    Console("input mouse 20 -10\nframes 1");
    EXPECT_FLOAT_EQ(eng::Input::GetAxis("Mouse X"), 2);
    EXPECT_FLOAT_EQ(eng::Input::GetAxis("Mouse Y"), 1);
    EXPECT_EQ(eng::Input::mousePosition(), (before + eng::Vec2{20, -10}));
    // With no new motion the axis falls back to 0 by itself, unlike one set with input axis.
    Console("frames 1");
    EXPECT_EQ(eng::Input::GetAxis("Mouse X"), 0);

    // Touch events of one finger come a frame each; a finger stays down until it ends.
    Console("input touch 1 began 100 200\ninput touch 1 moved 130 190\nframes 1");
    // An assert, because the lines after it read touch 0 and need it to exist.
    ASSERT_EQ(eng::Input::touchCount(), 1);
    EXPECT_EQ(eng::Input::GetTouch(0).phase, eng::TouchPhase::Began);
    EXPECT_EQ(eng::Input::GetTouch(0).fingerId, 1);
    // The move was queued together with the began event and comes out one frame later.
    Console("frames 1");
    EXPECT_EQ(eng::Input::GetTouch(0).phase, eng::TouchPhase::Moved);
    // From (100, 200) to (130, 190) is a step of (30, -10).
    EXPECT_EQ(eng::Input::GetTouch(0).deltaPosition, (eng::Vec2{30, -10}));
    // A second finger goes down while the first has no event, so the first is reported as
    // stationary with no motion.
    Console("input touch 2 began 900 300\nframes 1");
    ASSERT_EQ(eng::Input::touchCount(), 2);
    EXPECT_EQ(eng::Input::GetTouch(0).phase, eng::TouchPhase::Stationary);
    EXPECT_EQ(eng::Input::GetTouch(0).deltaPosition, (eng::Vec2{}));
    EXPECT_EQ(eng::Input::GetTouch(1).phase, eng::TouchPhase::Began);
    // Events of different fingers do not wait for each other: both end in this one frame.
    Console("input touch 1 ended 130 190\ninput touch 2 ended 900 300\nframes 1");
    EXPECT_EQ(eng::Input::GetTouch(0).phase, eng::TouchPhase::Ended);
    // An ended touch is still listed in the frame in which it ends and is gone in the next.
    Console("frames 1");
    EXPECT_EQ(eng::Input::touchCount(), 0);
    EXPECT_EQ(BadLine("input touch 1 moved 1 1"), "touch 1 is not down");
}

// Rig is turned by 90 degrees, so Arm's local offset of 2 along z points along x: 1 + 2 gives the
// 3. The yaws add up to 90 − 45.004 = 44.996, which prints as 45. Arm's tilt of 10 does not show.
TEST_F(ConsoleTest, PrintTransformShowsWorldPositionAndYaw) {
    BuildScene(R"({"objects": [{"name": "Rig", "transform": {"position": [1, 2, 3],
        "rotation": [0, 90, 0]}, "children": [{"name": "Arm", "transform":
        {"position": [0, 0, 2], "rotation": [10, -45.004, 0]}}]}]})");
    EXPECT_EQ(Console("print transform Arm\nprint transform Nobody"),
              (V{"transform Arm position=(3 2 3) yaw=45", "transform Nobody absent"}));
}

// Only the frames and the print lines do anything. A # starts a comment at the start of a line or
// after a command, with or without a blank behind it, but inside quotes it belongs to the text.
TEST_F(ConsoleTest, CommentsAndBlankLinesAreSkipped) {
    long long before = eng::Time::frameCount();
    EXPECT_EQ(Console("# a comment\n"
                      "\n"
                      "   \n"
                      "#expect store a absent\n"
                      "frames 2 # two frames\n"
                      "print store \"a#b\"  # the first # is inside quotes"),
              (V{"store a#b absent"}));
    EXPECT_EQ(eng::Time::frameCount() - before, 2);
}

TEST_F(ConsoleTest, BadLinesSayWhy) {
    // The scene supplies live components, so a line that names the probe's class fails for its own
    // fault and not for want of a component.
    BuildScene(kScene);
    // Pairs of a line and the exact reason it must give. Some numbers sit just outside a type:
    // 4294967297 and -4294967295 would both wrap to 1, an existing scene, in 32 bits; 3000000000
    // is above the largest 32-bit integer; and 1e39 is above the largest float. nan and inf parse
    // as numbers in C++ but are refused here.
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"Frames 3", "unknown command 'Frames'"},
        {"frames", "usage: frames N"},
        {"frames x", "frames needs a whole number of frames"},
        {"frames -1", "frames needs a whole number of frames"},
        {"frames 99999999999", "frames needs a whole number of frames"},
        {"wait soon", "wait needs a number of seconds"},
        {"wait -1", "wait needs a number of seconds"},
        {"wait inf", "wait needs a number of seconds"},
        {"wait nan", "wait needs a number of seconds"},
        {"load Nowhere", "no scene 'Nowhere' in the scene list"},
        {"load 9", "no scene '9' in the scene list"},
        {"load 4294967297", "no scene '4294967297' in the scene list"},
        {"load -4294967295", "no scene '-4294967295' in the scene list"},
        {"call Ping", "call needs CLASS.METHOD"},
        {"call TestNoClass.Ping", "no class 'TestNoClass'"},
        {"call TestProbeConsole.Nope", "TestProbeConsole has no handler 'Nope'"},
        {"call TestProbeConsole.Hit \"x\"", "TestProbeConsole.Hit expects an int argument"},
        {"call TestProbeConsole.Hit 1x", "argument '1x' is not an int, a float or a \"string\""},
        {"call TestProbeConsole.Say 1", "TestProbeConsole.Say expects a string argument"},
        {"call TestProbeConsole.Say \"open", "unterminated string"},
        {"call TestProbeConsole.Hit 1 2", "usage: call CLASS.METHOD [ARG]"},
        {"call TestProbeConsole.Ping 1", "TestProbeConsole.Ping takes no argument"},
        {"call TestProbeConsole.Scale nan",
         "argument 'nan' is not an int, a float or a \"string\""},
        {"call TestProbeConsole.Scale -inf",
         "argument '-inf' is not an int, a float or a \"string\""},
        {"call TestProbeConsole.Scale 1e39",
         "argument '1e39' is not an int, a float or a \"string\""},
        {"key space", "unknown key 'space' (only escape)"},
        {"set store k 1.5", "a stored value is a 32-bit integer"},
        {"set store k 3000000000", "a stored value is a 32-bit integer"},
        {"set store k", "usage: set store KEY VALUE"},
        {"set store \"\" 5", "a store key is not empty"},
        {"set TestProbeConsole.speed nan", "'nan' does not fit TestProbeConsole.speed"},
        {"set TestProbeConsole.speed inf", "'inf' does not fit TestProbeConsole.speed"},
        {"set TestProbeConsole.speed 1e39", "'1e39' does not fit TestProbeConsole.speed"},
        {"set TestNoClass.f 1", "no class 'TestNoClass'"},
        {"set count 1", "set needs CLASS.FIELD"},
        {"set TestProbeConsole.nope 1", "TestProbeConsole has no field 'nope'"},
        {"set TestProbeConsole.count lots", "'lots' does not fit TestProbeConsole.count"},
        {"set TestProbeConsole.target Nobody", "'Nobody' does not fit TestProbeConsole.target"},
        {"set TestProbeRecord.nope 1", "TestProbeRecord has no field 'nope'"},
        {"set TestProbeRecord.level high", "'high' does not fit TestProbeRecord.level"},
        {"print", "usage: print WHAT"},
        {"print nothing", "unknown print form 'nothing'"},
        {"print scene extra", "usage: print scene"},
        {"print tag", "usage: print tag TAG"},
        {"print field TestProbeConsole.nope", "TestProbeConsole has no field 'nope'"},
        {"print field TestNoClass.x", "no class 'TestNoClass'"},
        {"print field TestProbeRecord.nope", "TestProbeRecord has no field 'nope'"},
        {"print transform", "usage: print transform NAME"},
        {"input",
         "usage: input axis NAME VALUE | input button NAME down|up|press | "
         "input mouse DX DY | input touch ID began|moved|ended X Y"},
        {"input key W",
         "usage: input axis NAME VALUE | input button NAME down|up|press | "
         "input mouse DX DY | input touch ID began|moved|ended X Y"},
        {"input axis Vertical", "usage: input axis NAME VALUE"},
        {"input axis Sideways 1", "no input axis 'Sideways'"},
        {"input axis Vertical 1.5", "'1.5' is not a value of axis Vertical (-1 to 1)"},
        {"input axis Horizontal left", "'left' is not a value of axis Horizontal (-1 to 1)"},
        {"input axis Mouse X nan", "'nan' is not a value of axis Mouse X"},
        {"input button Jump", "usage: input button NAME down|up|press"},
        {"input button Duck down", "no input button 'Duck'"},
        {"input button Jump hold", "a button goes down, up or press, not 'hold'"},
        {"input mouse 3", "usage: input mouse DX DY (pixels)"},
        {"input mouse 3 far", "usage: input mouse DX DY (pixels)"},
        {"input touch 0 began 10",
         "usage: input touch ID began|moved|ended X Y (ID 0 to 9, pixels)"},
        {"input touch -1 began 1 2",
         "usage: input touch ID began|moved|ended X Y (ID 0 to 9, pixels)"},
        {"input touch 0 tapped 1 2", "a touch began, moved or ended, not 'tapped'"},
        {"input touch 0 moved 1 2", "touch 0 is not down"},
        {"input touch 3 ended 1 2", "touch 3 is not down"},
    };
    // The lines share one world, so a refused line must leave nothing behind: "touch 0 is not
    // down" holds because the incomplete began line before it put no finger down.
    for (auto& [line, reason] : cases)
        EXPECT_EQ(BadLine(line), reason) << line;
    EXPECT_EQ(Probe()->calls, V{}) << "no bad line ran anything";
    EXPECT_FALSE(store().HasKey("")) << "no empty key was stored";
    // Still the value from the scene, so the refused set left the field as it was.
    EXPECT_EQ(Probe()->count, 2);
}

// ---- the real binary ----

using testing_support::RunResult;

// Starts the built program as a separate process and checks its exit code, output and errors. Such
// a run knows nothing of the classes registered in this test program.
class ConsoleBinary : public testing_support::BinaryTest {
protected:
    // Runs `brastion run` on a script; `args` replaces the usual options when given.
    RunResult Run(const std::string& script, const std::string& args = "") {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the program starts. Each call overwrites the last script.
        std::ofstream(dir_ / "script.txt") << script;
        // The usual options point every run of a test at the same data folder, so a later run sees
        // what an earlier one stored. Given args replace all of them, and then the script text is
        // used only if args name the file.
        std::string opts = args.empty() ? "run --script '" + (dir_ / "script.txt").string() +
                                              "' --data '" + (dir_ / "data").string() + "'"
                                        : args;
        // env_ comes in front of the command, so the shell sets the variable for that one process.
        return Shell(env_ + "'" + BRASTION_BINARY + "' " + opts);
    }
    std::string env_;  // set before the command, e.g. "BRASTION_ASSETS='...' "
};

// Two runs on one data folder: the first stores a value and the second, a new process, must read
// it back.
TEST_F(ConsoleBinary, AGoodScriptExitsZeroAndKeepsWhatItStored) {
    RunResult r = Run("print scene\nframes 2\nset store saved 3\nload Chapters\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The three searches fix the order of the output: the boot log, the printed scene, then the
    // load. The line breaks in the patterns keep a match from starting in the middle of a line.
    size_t boot = r.out.find("[0.000] scene: 0 MainMenu\n");
    size_t print = r.out.find("\nscene 0 MainMenu\n");
    // 0.050 seconds is three frames at 60 a second: the two of "frames 2" and one more for the
    // load.
    size_t load = r.out.find("\n[0.050] scene: 1 Chapters\n");
    EXPECT_NE(boot, std::string::npos) << r.out;
    EXPECT_TRUE(print != std::string::npos && print > boot) << r.out;
    EXPECT_TRUE(load != std::string::npos && load > print) << r.out;
    r = Run("print store saved\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("\nstore saved = 3\n"), std::string::npos) << r.out;
}

// An output flag that names the store, or anything else in the data folder, is refused before
// the game starts: the progress stays as it was.
TEST_F(ConsoleBinary, AnOutputFileInsideTheDataFolderIsRefused) {
    // An assert, because this run creates the store that the rest of the test compares against.
    ASSERT_EQ(Run("set store TotalCash 4500\n").code, 0);
    const auto data = dir_ / "data";
    const std::string store = Read(data / "progress.store");
    // This folder has to exist for the path through ".." below to resolve.
    std::filesystem::create_directories(dir_ / "elsewhere");
    std::filesystem::create_directory_symlink(data, dir_ / "link");
    // Four ways to name a place in the folder: the store itself, a new file, a detour through ".."
    // and a symbolic link. Comparing the text of the paths would miss the last two.
    const std::string paths[] = {(data / "progress.store").string(),
                                 (data / "layout.json").string(),
                                 (dir_ / "elsewhere" / ".." / "data" / "progress.store").string(),
                                 (dir_ / "link" / "progress.store").string()};
    // Each output flag is tried with each path, twelve runs in all.
    for (const char* flag : {"--layout", "--record", "--screenshot"})
        for (const auto& path : paths) {
            SCOPED_TRACE(std::string(flag) + " " + path);
            RunResult r =
                Run("", "play --data '" + data.string() + "' " + flag + " '" + path + "'");
            EXPECT_EQ(r.code, 2);
            EXPECT_NE(r.err.find("is inside the data folder"), std::string::npos) << r.err;
        }
    // Compares the bytes, so even a store rewritten with other contents would show. No temporary
    // file and no layout file may be left either.
    EXPECT_EQ(Read(data / "progress.store"), store);
    EXPECT_FALSE(std::filesystem::exists(data / "progress.store.tmp"));
    EXPECT_FALSE(std::filesystem::exists(data / "layout.json"));
    // A normal run afterwards still finds the progress.
    RunResult r = Run("print store TotalCash\n");
    EXPECT_NE(r.out.find("\nstore TotalCash = 4500\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("foreign"), std::string::npos) << r.out;
}

// A sound file missing or broken costs its sound, said once; the menus it plays in still build.
TEST_F(ConsoleBinary, AMissingOrBrokenSoundIsSilenceNotAMissingMenu) {
    // Works on a copy of the assets, so spoiling a clip does not touch the real ones.
    const auto assets = dir_ / "assets";
    std::filesystem::copy(eng::AssetsDir(), assets, std::filesystem::copy_options::recursive);
    // Makes the runs below read the copy instead of the usual folder.
    env_ = "BRASTION_ASSETS='" + assets.string() + "' ";
    const auto clip = assets / "audio" / "buttonclick.wav";
    const std::string wav = Read(clip);
    // The empty string stands for a file that is not there. 20 bytes of the real clip end inside
    // the usual 44-byte WAV header.
    const std::pair<const char*, std::string> cases[] = {
        {"missing", ""}, {"truncated", wav.substr(0, 20)}, {"not a WAV file", "garbage"}};
    for (auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Removes the file first and writes it again only when the case has bytes, so the first
        // case really leaves none.
        std::filesystem::remove(clip);
        if (!bytes.empty()) std::ofstream(clip, std::ios::binary) << bytes;
        // Starts each case without stored progress from the one before.
        std::filesystem::remove_all(dir_ / "data");
        // The button has to exist and take a press although its sound cannot be loaded.
        RunResult r = Run("print object PlayButton\npress PlayButton\nframes 2\nprint scene\n");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("\nobject PlayButton active=1\n"), std::string::npos) << r.out;
        // The fault is reported as a warning that names the clip; the check below makes sure it is
        // not logged as an error.
        EXPECT_NE(r.out.find("log warning: clip 'buttonclick': "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("log error:"), std::string::npos) << r.out;
    }
}

// What a script cannot be (a folder, an endless line) is refused with exit 2, and a refusal
// quotes a huge line only in part.
TEST_F(ConsoleBinary, ScriptsThatAreNoScriptsAreRefusedBriefly) {
    const std::string data = " --data '" + (dir_ / "data").string() + "'";
    // Passes the test's own folder as the script.
    RunResult r = Run("", "run --script '" + dir_.string() + "'" + data);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("it is a folder"), std::string::npos) << r.err;
    // /dev/zero never ends and has no line break, so the program must stop reading at the limit;
    // without one this run would not return.
    r = Run("", "run --script /dev/zero" + data);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("error: line 1: a line longer than 65536 bytes"), std::string::npos)
        << r.err.substr(0, 300);
    // 1 << 20 is 1048576 characters, 16 times the longest line allowed.
    const std::string huge(1 << 20, 'x');
    // The long text stands as a command, as an argument and as the tail of a number, so each place
    // that might quote it in a message is tried.
    for (const std::string& script :
         {huge + "\n", "print " + huge + "\n", "frames 1" + huge + "\n"}) {
        r = Run(script);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.starts_with("error: line 1: ")) << r.err.substr(0, 300);
        // The message has to stay short although the line has a million characters. The substr in
        // the output keeps a failing test readable as well.
        EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 300);
    }
    // A record line is refused with a piece of it; one past any the recorder writes, unread.
    std::ofstream(dir_ / "bad.record") << "brastion-record 1\nseed 1\n"
                                       << huge.substr(0, 50000) << "\n";
    // 50000 characters are under the limit, so this line is read, judged not to be a record line
    // and quoted in part.
    r = Run("", "run --replay '" + (dir_ / "bad.record").string() + "'" + data);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("not a record line"), std::string::npos) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 300);
    std::ofstream(dir_ / "bad.record") << "brastion-record 1\nseed 1\n" << huge << "\n";
    r = Run("", "run --replay '" + (dir_ / "bad.record").string() + "'" + data);
    EXPECT_NE(r.err.find(":3: a line longer than 65536 bytes"), std::string::npos) << r.err;
}

// Compares the whole error output, so nothing may be printed besides the one message.
TEST_F(ConsoleBinary, ABadLineStopsTheRunWithItsNumberAndExitTwo) {
    const std::pair<const char*, const char*> cases[] = {
        {"print scene\n# fine\njump\nprint store\n", "error: line 3: unknown command 'jump'\n"},
        {"frames 1\nset TestProbeConsole.count 1\n",
         "error: line 2: no class 'TestProbeConsole'\n"},
        {"key enter\n", "error: line 1: unknown key 'enter' (only escape)\n"},
        {"frames 1\r\nframes x\r\n", "error: line 2: frames needs a whole number of frames\n"},
    };
    for (auto& [script, error] : cases) {
        RunResult r = Run(script);
        EXPECT_EQ(r.code, 2) << script;
        EXPECT_EQ(r.err, error) << script;
    }
    // Runs the first script again to look at its output: the print before the bad line is there,
    // the one after it is not.
    RunResult r = Run(cases[0].first);
    EXPECT_NE(r.out.find("scene 0 MainMenu\n"), std::string::npos);
    EXPECT_EQ(r.out.find("store"), std::string::npos) << "nothing after the bad line ran";
}

// Without --script the commands come from standard input; /dev/null gives an empty script, which
// is a good one. The other calls are refused with 2: a script that cannot be read, a frame rate
// below 1 and an unknown subcommand.
TEST_F(ConsoleBinary, ScriptFromStandardInputAndBadInvocations) {
    RunResult r = Run("", "run --data '" + (dir_ / "data").string() + "' < /dev/null");
    EXPECT_EQ(r.code, 0);
    r = Run("", "run --script '" + (dir_ / "missing.txt").string() + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("cannot read script"), std::string::npos) << r.err;
    r = Run("", "run --fps 0");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--fps: expected a whole number from 1 to 1000, got '0'"),
              std::string::npos)
        << r.err;
    r = Run("", "fly");
    EXPECT_EQ(r.code, 2);
}

}  // namespace
