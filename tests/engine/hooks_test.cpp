// Component hooks and the order of one frame.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/gui.h"
#include "engine/registry.h"
#include "support/test_world.h"

namespace {

using eng::GameObject;
using eng::Ref;

// Hooks are recorded in the trace, so they interleave with the engine's own events.
void Record(const std::string& event) {
    eng::Trace::Emit("probe: " + event);
}

// Each record reads the label at the moment the hook runs, so a probe whose label is assigned
// after AddComponent leaves events such as " Created", with nothing before the space.
class TestProbeHooks : public eng::Component {
public:
    std::string label;
    std::string storeKey;  // set to 1 when destroyed
    BRASTION_FIELDS(TestProbeHooks, label, storeKey)
    void Created() override { Record(label + " Created"); }
    void Enabled() override { Record(label + " Enabled"); }
    void Disabled() override { Record(label + " Disabled"); }
    void FirstFrame() override { Record(label + " FirstFrame"); }
    void Frame() override { Record(label + " Frame"); }
    void Destroyed() override {
        Record(label + " Destroyed");
        // Writing to the store from inside Destroyed lets a test tell, from the saved file,
        // whether the destruction came before or after that frame's commit. Probes without a key
        // leave the store untouched.
        if (!storeKey.empty()) eng::ProgressStore::Get().SetInt(storeKey, 1);
    }
};
BRASTION_COMPONENT(TestProbeHooks)

// Takes part in every step of a frame.
class TestProbeFrameOrder : public eng::Component {
public:
    Ref<GameObject> victim;
    // Holds the last answer of RequestLoadScene: LateFrame asks again each frame until it gets
    // true, then stops, so later frames of a surviving probe load nothing more.
    bool loaded = false;
    BRASTION_FIELDS(TestProbeFrameOrder, victim)
    void FirstFrame() override {
        Record("FirstFrame");
        // Each sequence runs up to its first co_await within StartSequence, so the three start
        // events land right after FirstFrame and before the next object's hooks.
        StartSequence(Scaled());
        StartSequence(Real());
        StartSequence(End());
    }
    void PhysicsStep() override { Record("PhysicsStep"); }
    void Frame() override {
        Record("Frame");
        // This destruction is deferred: the victim still gets its own Frame later in the same
        // frame and goes only after the end-of-frame sequences.
        if (victim) eng::Destroy(victim.get());
    }
    void LateFrame() override {
        Record("LateFrame");
        if (!loaded) loaded = eng::World::Get().RequestLoadScene("MainMenu");
    }
    void DrawGui(eng::Gui& gui) override {
        Record("DrawGui");
        gui.Label({0, 0, 100, 20}, "probe");
    }

private:
    eng::Sequence Scaled() {
        Record("scaled start");
        // Even a wait of zero seconds gives up control; the rest runs once the Frame hooks of all
        // objects are through, still ahead of LateFrame.
        co_await eng::Seconds(0);
        Record("scaled");
    }
    eng::Sequence Real() {
        Record("real start");
        co_await eng::RealSeconds(0);
        Record("real");
    }
    eng::Sequence End() {
        Record("end start");
        // Resumes after DrawGui and before the frame's pending destructions and scene load.
        co_await eng::EndOfFrame();
        Record("end");
    }
};
BRASTION_COMPONENT(TestProbeFrameOrder)

// Overrides no per-frame hook, or only LateFrame, or inherits Frame from its base.
class TestProbeNoFrame : public eng::Component {};
class TestProbeLateOnly : public eng::Component {
public:
    void LateFrame() override {}
};
class TestProbeFrameBase : public eng::Component {
public:
    int frames = 0;
    void Frame() override { ++frames; }
};
// Declares no Frame of its own, so its place on the Frame list depends on the override being found
// through its base.
class TestProbeFrameDerived : public TestProbeFrameBase {};
BRASTION_COMPONENT(TestProbeNoFrame)
BRASTION_COMPONENT(TestProbeLateOnly)
BRASTION_COMPONENT(TestProbeFrameDerived)

// Adds a probe to another object in its first Frame.
class TestProbeSpawner : public eng::Component {
public:
    bool done = false;
    void Frame() override {
        if (done) return;
        // Set before the object is made, so that exactly one is spawned however many frames run.
        done = true;
        GameObject* o = eng::World::Get().CreateObject("Spawned");
        o->AddComponent<TestProbeHooks>()->label = "late";  // its Created ran without a label
        Record("spawned");
    }
};
BRASTION_COMPONENT(TestProbeSpawner)

// Destroys another object of its file at once, while the file's hooks are still running.
class TestProbeKiller : public eng::Component {
public:
    Ref<GameObject> victim;
    BRASTION_FIELDS(TestProbeKiller, victim)
    void Created() override {
        // Unlike the deferred Destroy, this removes the victim during the scene build. With the
        // killer listed first in the scene, the victim is gone before its own Created is reached.
        if (victim) eng::World::Get().DestroyImmediate(victim.get());
    }
};
BRASTION_COMPONENT(TestProbeKiller)

class Hooks : public testing_support::TestWorld {
protected:
    // The recorded hooks since the last ClearTrace, optionally only those of one label.
    std::vector<std::string> Probes(const std::string& label = "") {
        std::vector<std::string> out;
        for (const std::string& t : trace()) {
            if (!t.starts_with("probe: ")) continue;
            // The prefix "probe: " is 7 characters long, so "probe: V Enabled" becomes "V
            // Enabled".
            std::string e = t.substr(7);
            // The added space makes the label match whole: "C" takes "C Frame" but would not take
            // "C2 Frame". Events without a label, such as "spawned", come back only when no label
            // is asked for.
            if (label.empty() || e.starts_with(label + " ")) out.push_back(e);
        }
        return out;
    }
    using V = std::vector<std::string>;
};

// Returns the whole file byte for byte. A file that cannot be opened gives an empty string, so a
// check that some text is absent means something only beside one that other text is present.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Hooks, OneFrameRunsItsStepsInTheFixedOrder) {
    BuildScene(R"({"objects": [
        {"name": "P", "components": [{"type": "TestProbeFrameOrder", "victim": "@V"}]},
        {"name": "V", "components": [{"type": "TestProbeHooks", "label": "V",
                                      "storeKey": "test.victim"}]},
        {"name": "D", "components": [{"type": "TestProbeHooks", "label": "D",
                                      "storeKey": "test.doomed"}]}]})");
    EXPECT_EQ(Probes(), (V{"V Created", "V Enabled", "D Created", "D Enabled"}))
        << "Created and Enabled run as the scene is built";
    // P itself asks for the scene load, and has to outlive it for the next frame to show its hooks
    // again. D is not kept, so the load destroys it.
    world().SurviveSceneLoads(world().Find("P"));
    eng::HeadlessGui gui;
    world().SetGui(&gui);
    ClearTrace();

    world().RunFrame(0.05f);  // two and a half fixed physics steps
    // Scene events are kept along with the probes' so that the load's place after the last
    // destruction is compared too.
    std::vector<std::string> events;
    for (const std::string& t : trace())
        if (t.starts_with("probe: ") || t.starts_with("scene: ")) events.push_back(t);
    EXPECT_EQ(events, (V{"probe: FirstFrame",  "probe: scaled start", "probe: real start",
                         "probe: end start",   "probe: V FirstFrame", "probe: D FirstFrame",
                         "probe: PhysicsStep", "probe: PhysicsStep",  "probe: Frame",
                         "probe: V Frame",     "probe: D Frame",      "probe: scaled",
                         "probe: real",        "probe: LateFrame",    "probe: DrawGui",
                         "probe: end",         "probe: V Disabled",   "probe: V Destroyed",
                         "probe: D Disabled",  "probe: D Destroyed",  "scene: 0 MainMenu"}));
    ASSERT_EQ(gui.labels().size(), 1u);

    // The store committed after the destruction and before the scene load: the victim's write
    // is in the file, the doomed object's write only goes out with the next frame.
    std::string file = ReadFile(dataDir() / "progress.store");
    EXPECT_NE(file.find("test.victim"), std::string::npos);
    EXPECT_EQ(file.find("test.doomed"), std::string::npos);
    // The value is already set in memory although the file does not have it yet.
    EXPECT_EQ(store().GetInt("test.doomed"), 1);
    ClearTrace();
    Step();
    EXPECT_NE(ReadFile(dataDir() / "progress.store").find("test.doomed"), std::string::npos);
    EXPECT_EQ(Probes(), (V{"PhysicsStep", "Frame", "LateFrame", "DrawGui"}))
        << "FirstFrame once; the sequences have ended";
    // With no GUI set, no one would read what it draws: the frame draws nothing.
    world().SetGui(nullptr);
    ClearTrace();
    Step();
    EXPECT_EQ(Probes(), (V{"PhysicsStep", "Frame", "LateFrame"}));
    world().SetGui(&gui);

    // With nothing left to draw the GUI is empty, not the last frame's labels.
    world().Destroy(world().Find("P"));
    // Destroy waits for the end of the frame, so P still draws in this first step. Only the second
    // step runs without it and shows whether the old label is cleared.
    Step();
    Step();
    EXPECT_TRUE(gui.labels().empty());
    // The GUI is a local of this test, so the world must let go of it before it goes out of scope.
    world().SetGui(nullptr);
}

TEST_F(Hooks, CreatedOnceEvenWhenInactiveThenEnabledAndDisabledWithActivation) {
    BuildScene(R"({"objects": [
        {"name": "Parent", "active": false, "children": [
            {"name": "Child", "components": [{"type": "TestProbeHooks", "label": "C"}]},
            {"name": "Off", "active": false,
             "components": [{"type": "TestProbeHooks", "label": "O"}]}]}]})");
    EXPECT_EQ(Probes(), (V{"C Created", "O Created"}));
    GameObject* parent = world().FindIncludingInactive("Parent");
    GameObject* off = world().FindIncludingInactive("Off");
    auto* c = world().FindIncludingInactive("Child")->GetComponent<TestProbeHooks>();
    Step();
    EXPECT_EQ(Probes("C"), (V{"C Created"})) << "an inactive object does not start";

    ClearTrace();
    parent->SetActive(true);
    EXPECT_EQ(Probes(), (V{"C Enabled"})) << "Off stays off: its own flag is false";
    Step(2);
    parent->SetActive(false);
    Step();
    parent->SetActive(true);
    Step();
    // FirstFrame appears once although C is enabled twice, and the step taken while the parent is
    // inactive adds nothing.
    EXPECT_EQ(Probes(), (V{"C Enabled", "C FirstFrame", "C Frame", "C Frame", "C Disabled",
                           "C Enabled", "C Frame"}));

    ClearTrace();
    off->SetActive(true);
    Step();
    EXPECT_EQ(Probes("O"), (V{"O Enabled", "O FirstFrame", "O Frame"}));
    ClearTrace();
    c->SetEnabled(false);
    Step();
    c->SetEnabled(true);
    Step();
    EXPECT_EQ(Probes("C"), (V{"C Disabled", "C Enabled", "C Frame"}));
    // Switching off C's component leaves its sibling running, hence two frames for O over the two
    // steps.
    EXPECT_EQ(Probes("O"), (V{"O Frame", "O Frame"}));

    // Moving under an inactive parent counts as deactivation.
    ClearTrace();
    GameObject* shelf = world().CreateObject("Shelf");
    shelf->SetActive(false);
    // O's own flag stays true here; the inactive new parent alone brings on Disabled, at once and
    // without a step.
    off->transform.SetParent(&shelf->transform);
    EXPECT_EQ(Probes(), (V{"O Disabled"}));

    ClearTrace();
    world().Destroy(parent);
    // Off now hangs under the shelf, so destroying its former parent would not take it along.
    world().Destroy(off);
    EXPECT_TRUE(Probes().empty()) << "destruction waits for the end of the frame";
    Step();
    // C is still active when destruction is requested, so it gets one more Frame before it goes.
    EXPECT_EQ(Probes("C"), (V{"C Frame", "C Disabled", "C Destroyed"}));
    EXPECT_EQ(Probes("O"), (V{"O Destroyed"})) << "never enabled again, so no Disabled";
}

TEST_F(Hooks, ObjectsMadeDuringAFrameStartInTheNextOne) {
    BuildScene(R"({"objects": [{"name": "S", "components": [{"type": "TestProbeSpawner"}]}]})");
    Step();
    // The new probe gets neither FirstFrame nor Frame in the step that made it, and "spawned"
    // comes last because it is recorded after AddComponent has returned.
    EXPECT_EQ(Probes(), (V{" Created", " Enabled", "spawned"}));
    ClearTrace();
    Step(2);
    EXPECT_EQ(Probes(), (V{"late FirstFrame", "late Frame", "late Frame"}));
}

TEST_F(Hooks, AnObjectDestroyedByAnEarlierCreatedNeverStarts) {
    BuildScene(R"({"objects": [{"name": "Group", "children": [
        {"name": "Killer", "components": [{"type": "TestProbeKiller", "victim": "@Group/Victim"}]},
        {"name": "Victim", "components": [{"type": "TestProbeHooks", "label": "X"}]},
        {"name": "After", "components": [{"type": "TestProbeHooks", "label": "A"}]}]}]})");
    EXPECT_EQ(world().FindIncludingInactive("Victim"), nullptr);
    EXPECT_EQ(Probes(), (V{"A Created", "A Enabled"}));
    Step();
    // Group, Killer and After remain.
    EXPECT_EQ(world().objectCount(), 3u);
}

TEST_F(Hooks, OnlyClassesThatOverrideAPerFrameHookAreOnItsList) {
    GameObject* o = world().CreateObject("O");
    auto* none = o->AddComponent<TestProbeNoFrame>();
    auto* late = o->AddComponent<TestProbeLateOnly>();
    auto* derived = o->AddComponent<TestProbeFrameDerived>();
    EXPECT_EQ(none->hookMask(), 0u);
    EXPECT_EQ(late->hookMask(), uint32_t(eng::kHookLateFrame));
    EXPECT_EQ(derived->hookMask(), uint32_t(eng::kHookFrame)) << "an inherited override counts";
    // The mask has to match what is really called: three steps must reach the inherited Frame
    // three times.
    Step(3);
    EXPECT_EQ(derived->frames, 3);

    // The same through the scene loader, which adds components by class name.
    BuildScene(R"({"objects": [{"name": "F", "components": [{"type": "TestProbeNoFrame"},
                                                           {"type": "TestProbeFrameDerived"}]}]})");
    GameObject* f = world().Find("F");
    EXPECT_EQ(f->GetComponent<TestProbeNoFrame>()->hookMask(), 0u);
    EXPECT_EQ(f->GetComponent<TestProbeFrameDerived>()->hookMask(), uint32_t(eng::kHookFrame));
}

}  // namespace
