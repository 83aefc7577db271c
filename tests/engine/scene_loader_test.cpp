// Scenes and templates from JSON: references, nested templates, and files that are refused.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/registry.h"
#include "support/test_world.h"

namespace {

using eng::GameObject;
using eng::Ref;
using eng::SceneBuilder;

// Holds one field for each kind of value the tests write in JSON: whole number, fraction, text,
// vector, list, and references to an object and to a component.
class TestProbeLoader : public eng::Component {
public:
    // Shared by all probes and not tied to a world, so it must be reset for each test.
    static inline int created = 0;
    int count = 0;
    float speed = 0;
    std::string title;
    eng::Vec3 offset;
    std::vector<int> list;
    Ref<GameObject> target;
    Ref<TestProbeLoader> peer;
    // A field has to be listed here to be set from JSON by its name; a key outside the list, such
    // as 'cout', is refused.
    BRASTION_FIELDS(TestProbeLoader, count, speed, title, offset, list, target, peer)
    void Created() override { ++created; }
};
BRASTION_COMPONENT(TestProbeLoader)

struct BadFile {
    // Labels the case in the failure output and plays no part in the check.
    const char* what;
    std::string json;
    const char* error;  // the whole reason, or its start when it ends in "..."
};

// A scene of one object, A, with one component: `component` is what its JSON object holds.
std::string OnA(const std::string& component) {
    return R"({"objects": [{"name": "A", "components": [{)" + component + "}]}]}";
}

// Adds the probe's counter and a lookup by name to the shared test world.
class SceneLoader : public testing_support::TestWorld {
protected:
    // Builds a bad file and checks its reason and that nothing of it is left.
    void CheckRefused(const BadFile& c);
    void SetUp() override {
        TestWorld::SetUp();
        TestProbeLoader::created = 0;
    }
    // Searches inactive objects too, since some probes sit on objects that start inactive. The
    // result is null both when the object is missing and when it has no probe.
    TestProbeLoader* ProbeOn(const char* name) {
        GameObject* o = world().FindIncludingInactive(name);
        return o ? o->GetComponent<TestProbeLoader>() : nullptr;
    }
};

TEST_F(SceneLoader, FieldsAndReferencesResolveAnywhereInTheFile) {
    // A comes first and points forward to objects under HUD, while Panel points back to A, so
    // references can be resolved only once every object of the file exists. A path starts at a
    // top-level object and goes down through its children, separated by slashes.
    BuildScene(R"({"objects": [
        {"name": "A", "tag": "TestTag", "layer": 8,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "TestProbeLoader", "count": 3, "speed": 1.5, "title": "hello",
                         "offset": [1, 0, -1], "list": [4, 5], "target": "@HUD/Panel/Icon",
                         "peer": "@HUD/Panel"}]},
        {"name": "HUD", "children": [
            {"name": "Panel", "active": false,
             "components": [{"type": "TestProbeLoader", "target": null, "peer": "@A"}],
             "children": [{"name": "Icon"}]}]}]})");
    TestProbeLoader* a = ProbeOn("A");
    TestProbeLoader* panel = ProbeOn("Panel");
    ASSERT_TRUE(a && panel);
    EXPECT_EQ(a->count, 3);
    EXPECT_FLOAT_EQ(a->speed, 1.5f);
    EXPECT_EQ(a->title, "hello");
    EXPECT_EQ(a->offset, (eng::Vec3{1, 0, -1}));
    EXPECT_EQ(a->list, (std::vector<int>{4, 5}));
    EXPECT_EQ(a->target.get(), world().FindIncludingInactive("Icon"));
    EXPECT_EQ(a->peer.get(), panel) << "a reference to a component of the object the path names";
    EXPECT_EQ(panel->peer.get(), a) << "a reference back to an earlier object";
    // A JSON null is a valid value for a reference and leaves it empty.
    EXPECT_FALSE(panel->target);

    GameObject& ao = a->gameObject();
    EXPECT_EQ(ao.tag(), "TestTag");
    EXPECT_EQ(ao.layer, 8);
    EXPECT_EQ(ao.transform.localPosition, (eng::Vec3{1, 2, 3}));
    EXPECT_EQ(ao.transform.localScale, (eng::Vec3{2, 2, 2}));
    // Rotations are given in degrees: 90 about y turns the forward axis from +z to +x. The
    // comparison allows for rounding in the trigonometry.
    EXPECT_NEAR(ao.transform.forward().x, 1, 1e-5);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(TestProbeLoader::created, 2) << "Created ran for the inactive one too";
}

TEST_F(SceneLoader, TemplatesNestAndInstantiateAsClones) {
    // Inside a template a path starts below the template's root, so "@Part" is a child of Inner.
    // In a scene the path begins with the name of a top-level object instead.
    SceneBuilder::DefineTemplate("TestLoader/Inner", R"({"name": "Inner", "tag": "TestInner",
        "components": [{"type": "TestProbeLoader", "count": 1, "target": "@Part"}],
        "children": [{"name": "Part"}]})");
    // Inner is placed twice: once as it is, keeping its own name, and once with its name and
    // active flag overridden by the keys beside "template". The peer path "@Slot/Inner" relies on
    // the kept name.
    SceneBuilder::DefineTemplate("TestLoader/Outer", R"({"name": "Outer",
        "components": [{"type": "TestProbeLoader", "count": 2, "peer": "@Slot/Inner"}],
        "children": [{"name": "Slot", "children": [{"template": "TestLoader/Inner"}]},
                     {"template": "TestLoader/Inner", "name": "Renamed", "active": false}]})");
    // User reaches through two levels of templates by the overridden names: Door stands for Outer,
    // and Renamed for the second Inner.
    BuildScene(R"({"objects": [
        {"template": "TestLoader/Outer", "name": "Door", "transform": {"position": [5, 0, 0]}},
        {"name": "User", "components": [{"type": "TestProbeLoader",
                                          "target": "@Door/Renamed/Part", "peer": "@Door"}]}]})");
    GameObject* door = world().Find("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->transform.localPosition.x, 5);
    // These paths are relative to the door's own transform, so the door's name is not part of
    // them.
    eng::Transform* inner = door->transform.Find("Slot/Inner");
    eng::Transform* renamed = door->transform.Find("Renamed");
    ASSERT_TRUE(inner && renamed);
    EXPECT_FALSE(renamed->gameObject().activeSelf());
    EXPECT_EQ(inner->gameObject().tag(), "TestInner");

    auto* outerProbe = door->GetComponent<TestProbeLoader>();
    auto* innerProbe = inner->gameObject().GetComponent<TestProbeLoader>();
    auto* renamedProbe = renamed->gameObject().GetComponent<TestProbeLoader>();
    EXPECT_EQ(outerProbe->count, 2);
    EXPECT_EQ(outerProbe->peer.get(), innerProbe);
    EXPECT_EQ(innerProbe->target.get(), &inner->Find("Part")->gameObject())
        << "a template's references stay inside its own copy";
    // Both copies come from the same "@Part", so each must have been resolved against its own copy
    // of Inner.
    EXPECT_EQ(renamedProbe->target.get(), &renamed->Find("Part")->gameObject());
    auto* user = ProbeOn("User");
    EXPECT_EQ(user->target.get(), &renamed->Find("Part")->gameObject());
    EXPECT_EQ(user->peer.get(), outerProbe);
    // The four are Door, its two copies of Inner, and User; the inactive Renamed counts as well.
    EXPECT_EQ(TestProbeLoader::created, 4);

    // Instantiating at run time goes by the template's path, and the given position replaces the
    // one of the template's root.
    GameObject* clone = world().Instantiate(eng::TemplateRef{"TestLoader/Outer"}, {0, 1, 0},
                                            eng::Quat::Euler(0, 180, 0));
    ASSERT_NE(clone, nullptr);
    // The name comes from the root object in the template, "Outer", not from the path
    // "TestLoader/Outer".
    EXPECT_EQ(clone->name, "Outer(Clone)");
    EXPECT_TRUE(Traced("open: TestLoader/Outer"));
    EXPECT_EQ(clone->transform.position(), (eng::Vec3{0, 1, 0}));
    // The clone adds three probes to the four above: its root and two copies of Inner.
    EXPECT_EQ(TestProbeLoader::created, 7) << "hooks ran for the whole clone";
    // Door has a Slot/Inner too, so a reference resolved in the wrong copy would still be
    // non-null. Climbing from the peer to its root tells the two apart.
    EXPECT_EQ(clone->GetComponent<TestProbeLoader>()
                  ->peer->gameObject()
                  .transform.root()
                  .gameObject()
                  .name,
              "Outer(Clone)")
        << "the clone's references point into it";
}

TEST_F(SceneLoader, RefusedFilesSayWhereAndWhyAndLeaveNothingBehind) {
    // CycleA is built on CycleB as its base, while CycleB holds CycleA as a child, so the loop
    // passes through both ways of using a template.
    SceneBuilder::DefineTemplate("TestBad/CycleA",
                                 R"({"name": "A", "template": "TestBad/CycleB"})");
    SceneBuilder::DefineTemplate("TestBad/CycleB",
                                 R"({"name": "B", "children": [{"template": "TestBad/CycleA"}]})");
    // The fault lies in a field of the template, so the scene that uses it has to report both
    // places.
    SceneBuilder::DefineTemplate("TestBad/Broken", R"({"name": "Broken",
        "components": [{"type": "TestProbeLoader", "count": "many"}]})");
    // A reason runs from the outside in: the file, the object's path, the component and field,
    // then the cause. A fault in a template adds the template's file and the path within it, as in
    // "X: templates/TestBad/Broken.json: Broken: ...". The far layer, 4294967296, is 2^32 and
    // would turn into a valid 0 if cut to 32 bits before the check; the count 3000000000 lies
    // above the int limit of 2147483647. In the cycle, the unnamed child is reported as CycleA,
    // the last part of its template path.
    const BadFile cases[] = {
        {"does not parse", R"({"objects": [{"name": "A"})", "test scene: does not parse: ..."},
        {"not a scene", R"([1, 2])", R"(test scene: a scene is {"objects": [...]})"},
        {"unknown class",
         R"({"objects": [{"name": "A"}, {"name": "B", "children": [
             {"name": "C", "components": [{"type": "TestNoSuchClass"}]}]}]})",
         "test scene: B/C: unknown component class 'TestNoSuchClass'"},
        {"component without a type", R"({"objects": [{"name": "A", "components": [{}]}]})",
         R"(test scene: A: a component needs a "type")"},
        {"unknown field", OnA(R"("type": "TestProbeLoader", "cout": 1)"),
         "test scene: A: TestProbeLoader has no field 'cout'"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "test scene: A: unknown key 'colour'"},
        {"int field given a string", OnA(R"("type": "TestProbeLoader", "count": "3")"),
         "test scene: A: TestProbeLoader.count: expected an integer"},
        {"int field given a fraction", OnA(R"("type": "TestProbeLoader", "count": 1.5)"),
         "test scene: A: TestProbeLoader.count: expected an integer"},
        {"int field out of range", OnA(R"("type": "TestProbeLoader", "count": 3000000000)"),
         "test scene: A: TestProbeLoader.count: expected an integer..."},
        {"vector of the wrong size", OnA(R"("type": "TestProbeLoader", "offset": [1, 2])"),
         "test scene: A: TestProbeLoader.offset: expected an array of 3 numbers"},
        {"bad list entry", OnA(R"("type": "TestProbeLoader", "list": [1, true])"),
         "test scene: A: TestProbeLoader.list: entry 1: expected an integer"},
        {"bad transform", R"({"objects": [{"name": "A", "transform": {"position": [0, 0]}}]})",
         "test scene: A: transform.position: expected an array of 3 numbers"},
        {"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})",
         "test scene: A: layer must be an integer from 0 to 31"},
        {"layer far out of range", R"({"objects": [{"name": "A", "layer": 4294967296}]})",
         "test scene: A: layer must be an integer from 0 to 31"},
        {"missing reference",
         R"({"objects": [{"name": "A", "children": [{"name": "B"}],
                          "components": [{"type": "TestProbeLoader", "target": "@A/C"}]}]})",
         "test scene: A: TestProbeLoader.target: reference '@A/C' names no object in this file"},
        {"reference without @", OnA(R"("type": "TestProbeLoader", "target": "A")"),
         R"(test scene: A: TestProbeLoader.target: expected a reference "@path" or null)"},
        {"reference to an object without the component",
         R"({"objects": [{"name": "A", "components": [{"type": "TestProbeLoader",
                                                       "peer": "@B"}]}, {"name": "B"}]})",
         "test scene: A: TestProbeLoader.peer: object '@B' has no ..."},
        {"button naming a handler that does not exist",
         R"({"objects": [{"name": "Menu", "children": [{"name": "OK", "components": [
             {"type": "Button", "onClick": [{"target": "@Menu", "call": "Button.Explode"}]}]}]}]})",
         "test scene: Menu/OK: Button.onClick: entry 0: call 'Button.Explode': Button has no "
         "handler 'Explode'"},
        {"missing template", R"({"objects": [{"name": "X", "template": "TestBad/Nothing"}]})",
         "test scene: X: template 'TestBad/Nothing' does not exist"},
        {"template path leaving the assets",
         R"({"objects": [{"name": "X", "template": "../scenes/MainMenu"}]})",
         "test scene: X: template path '../scenes/MainMenu' is not a template path"},
        {"broken template", R"({"objects": [{"name": "X", "template": "TestBad/Broken"}]})",
         "test scene: X: templates/TestBad/Broken.json: Broken: TestProbeLoader.count: "
         "expected an integer"},
        {"template cycle", R"({"objects": [{"name": "X", "template": "TestBad/CycleA"}]})",
         "test scene: X: templates/TestBad/CycleA.json: A: templates/TestBad/CycleB.json: "
         "B/CycleA: "
         "template cycle: TestBad/CycleA -> TestBad/CycleB -> TestBad/CycleA"},
    };
    for (const BadFile& c : cases) {
        // All cases fail on the same lines inside CheckRefused, so the label is what tells them
        // apart.
        SCOPED_TRACE(c.what);
        CheckRefused(c);
    }
    // The world must still be empty after a frame has run.
    Step();
    EXPECT_EQ(world().objectCount(), 0u);
}

// Numbers beyond a double or a float, nesting that would exhaust the stack, files that would
// exhaust the memory: each is refused with what is wrong, never a crash.
TEST_F(SceneLoader, OutOfRangeNumbersDeepNestingAndHugeFilesAreRefused) {
    // 1e400 is beyond the largest double, about 1.8e308, so the template fails while its text is
    // parsed, before any field is looked at.
    SceneBuilder::DefineTemplate("TestBad/HugeNumber", R"({"name": "H", "components": [
        {"type": "TestProbeLoader", "speed": 1e400}]})");
    // The 20000 levels are never closed. The expected reason is the depth and not a parse error,
    // so the limit has to strike on the way down, before the text runs out.
    std::string deepChildren = R"({"objects": [)";
    for (int i = 0; i < 20000; ++i)
        deepChildren += R"({"name": "n", "children": [)";
    // Each object adds two levels of JSON, itself and its children array. With the outer pair, 70
    // objects make 142 levels, which stays under the limit of 256 and so reaches the separate
    // limit of 64 nested objects.
    std::string deepObjects = R"({"objects": [)";
    for (int i = 0; i < 70; ++i)
        deepObjects += R"({"name": "n", "children": [)";
    // Each "]}" closes one children array and its object; the last one, below, closes the scene.
    for (int i = 0; i < 70; ++i)
        deepObjects += "]}";
    deepObjects += "]}";
    // Here the depth is inside a field's value: 300 arrays alone exceed the 256 levels.
    std::string deepArrays =
        R"({"objects": [{"name": "A", "components": [{"type": "TestProbeLoader", "list": )" +
        std::string(300, '[') + std::string(300, ']') + "}]}]}";
    // A well-formed scene whose single name takes 9 MiB, so its size is the one thing to refuse.
    std::string huge = R"({"objects": [{"name": ")" + std::string(9u << 20, 'x') + R"("}]})";
    // The path of the 64th object: one "n" to start with and 63 more from the loop.
    const std::string nested64 = [] {
        std::string p = "n";
        for (int i = 1; i < 64; ++i)
            p += "/n";
        return p;
    }();
    // 1e300 and -1e39 fit a double but not a float, whose limit is about 3.4e38, so they parse and
    // are refused at the field. An empty reason stands for the long one built below, which is put
    // in when the loop reaches the case.
    const BadFile cases[] = {
        {"a number too large for a double",
         R"({"objects": [{"name": "A", "transform": {"position": [1e400, 0, 0]}}]})",
         "test scene: does not parse: ..."},
        {"a number too large for a float", OnA(R"("type": "TestProbeLoader", "speed": 1e300)"),
         "test scene: A: TestProbeLoader.speed: expected a number within the float range"},
        {"a position too large for a float",
         R"({"objects": [{"name": "A", "transform": {"position": [0, -1e39, 0]}}]})",
         "test scene: A: transform.position: expected an array of 3 numbers"},
        {"a template with a number too large for a double",
         R"({"objects": [{"name": "X", "template": "TestBad/HugeNumber"}]})",
         "test scene: X: templates/TestBad/HugeNumber.json: does not parse: ..."},
        {"children nested 20000 deep", deepChildren, "test scene: nests deeper than 256 levels"},
        {"objects nested 70 deep", deepObjects, ""},
        {"a field nested 300 deep", deepArrays, "test scene: nests deeper than 256 levels"},
        {"a clip name holding a NUL", OnA(R"("type": "AudioSource", "clip": "\u0000")"),
         "test scene: A: AudioSource.clip: clip '..."},
        {"a clip name outside the assets", OnA(R"("type": "AudioSource", "clip": "/etc/passwd")"),
         "test scene: A: AudioSource.clip: clip '/etc/passwd': not a clip name"},
        {"a file over the size limit", huge,
         "test scene: is larger than the 8 MiB an asset file may be"},
    };
    const std::string deepReason =
        "test scene: " + nested64 + ": objects nest deeper than 64 levels";
    // Taken by value because the table is const and the copy's reason may be replaced. The pointer
    // stored there stays good, since deepReason outlives the loop.
    for (BadFile c : cases) {
        SCOPED_TRACE(c.what);
        if (!*c.error) c.error = deepReason.c_str();
        CheckRefused(c);
    }
    // A template loaded on demand in the middle of play is refused the same way.
    EXPECT_EQ(world().Instantiate(eng::TemplateRef{"TestBad/HugeNumber"}), nullptr);
    EXPECT_EQ(world().objectCount(), 0u);
}

// The counts below are absolute, not compared with a state before the call, so the world must be
// empty and no probe created when this is called.
void SceneLoader::CheckRefused(const BadFile& c) {
    std::string error;
    EXPECT_FALSE(SceneBuilder::BuildSceneText(c.json, "test scene", &error));
    std::string want = c.error;
    // The dots are dropped and the rest is compared as a prefix: "test scene: does not parse: ..."
    // accepts any detail after "parse: ". All other reasons must match to the last character.
    if (want.ends_with("...")) {
        want.resize(want.size() - 3);
        EXPECT_TRUE(error.starts_with(want)) << error;
    } else {
        EXPECT_EQ(error, want);
    }
    EXPECT_EQ(world().objectCount(), 0u) << "nothing of a refused file stays";
    EXPECT_EQ(TestProbeLoader::created, 0) << "no hook ran";
}

// A number the physics cannot take is refused with the file, the object's path and why: a
// position or size beyond the world, a radius or extent that is not positive.
TEST_F(SceneLoader, NumbersThatReachThePhysicsAreRangeChecked) {
    // The transform is passed without its braces, but the component is a whole JSON object with
    // them. An empty string leaves the transform or the component list empty, so each case varies
    // one number.
    auto scene = [](const std::string& transform, const std::string& component) {
        return R"({"objects": [{"name": "Yard", "children": [{"name": "Crate", "transform": {)" +
               transform + R"(}, "components": [)" + component + "]}]}]}";
    };
    // Every number here fits a float, even -3e38, so the plain float check lets it through and the
    // limit of the field itself has to refuse it. The limits differ: 10000 for positions, scales
    // and sizes, 1e+06 for rotations, 90 for the slope. A radius of 0 is refused as well as a
    // negative one. For a vector, the reason quotes the component at fault, as -20000 in the
    // scale.
    const std::pair<std::string, std::string> cases[] = {
        {scene(R"("position": [1.8e19, 0, 0])", ""),
         "test scene: Yard/Crate: transform.position: 1.8e+19 is beyond 10000 either way"},
        {scene(R"("scale": [1, -20000, 1])", ""),
         "test scene: Yard/Crate: transform.scale: -20000 is beyond 10000 either way"},
        {scene(R"("rotation": [0, 1e30, 0])", ""),
         "test scene: Yard/Crate: transform.rotation: 1e+30 is beyond 1e+06 either way"},
        {scene("", R"({"type": "SphereCollider", "radius": 1.8e19})"),
         "test scene: Yard/Crate: SphereCollider.radius: 1.8e+19 is above 10000"},
        {scene("", R"({"type": "SphereCollider", "radius": 0})"),
         "test scene: Yard/Crate: SphereCollider.radius: 0 is not above 0"},
        {scene("", R"({"type": "BoxCollider", "size": [1, -2, 1]})"),
         "test scene: Yard/Crate: BoxCollider.size: -2 is not above 0"},
        {scene("", R"({"type": "BoxCollider", "center": [0, 0, -3e38]})"),
         "test scene: Yard/Crate: BoxCollider.center: -3e+38 is beyond 10000 either way"},
        {scene("", R"({"type": "CapsuleCollider", "height": -1})"),
         "test scene: Yard/Crate: CapsuleCollider.height: -1 is not above 0"},
        {scene("", R"({"type": "CharacterBody", "radius": 0.4, "slopeLimit": 120})"),
         "test scene: Yard/Crate: CharacterBody.slopeLimit: 120 is above 90"},
        {scene("", R"({"type": "Rigidbody", "mass": -1})"),
         "test scene: Yard/Crate: Rigidbody.mass: -1 is below 0"},
    };
    for (auto& [json, reason] : cases) {
        SCOPED_TRACE(json);
        std::string error;
        EXPECT_FALSE(SceneBuilder::BuildSceneText(json, "test scene", &error));
        EXPECT_EQ(error, reason);
        // Crate has a parent, Yard, which must not stay behind either.
        EXPECT_EQ(world().objectCount(), 0u);
    }
    // The console refuses the same numbers, and the field keeps its value.
    std::string error;
    // The checks below need a live collider with a known radius, so the test stops here if the
    // scene does not build.
    ASSERT_TRUE(SceneBuilder::BuildSceneText(
        scene(R"("position": [1, 2, 3])", R"({"type": "SphereCollider", "radius": 0.5})"),
        "test scene", &error))
        << error;
    // The line is run directly, not through the Console helper, to get at its result and its error
    // text. The output goes nowhere.
    eng::Console::Context ctx;
    ctx.fps = kFps;
    ctx.out = [](std::string_view) {};
    EXPECT_FALSE(eng::Console::RunLine("set SphereCollider.radius 1.8e19", ctx, error));
    EXPECT_EQ(error, "SphereCollider.radius: 1.8e+19 is above 10000");
    // Reading the field back shows that the refused value was not written before the check.
    EXPECT_EQ(Console("print field SphereCollider.radius"),
              (std::vector<std::string>{"field SphereCollider.radius = 0.5"}));
}

TEST_F(SceneLoader, AFailedInstantiateLogsAndReturnsNull) {
    // Valid JSON of the wrong shape, so it gets past the parser and is refused for not being an
    // object.
    SceneBuilder::DefineTemplate("TestBad/NotAnObject", "[1]");
    EXPECT_EQ(world().Instantiate(eng::TemplateRef{"TestBad/Missing"}), nullptr);
    EXPECT_EQ(world().Instantiate(eng::TemplateRef{"TestBad/NotAnObject"}), nullptr);
    // Instantiate takes no error argument here, so the log is where the reason can be read.
    EXPECT_TRUE(Traced("log error: template 'TestBad/Missing' does not exist"));
    EXPECT_TRUE(
        Traced("log error: templates/TestBad/NotAnObject.json: a template holds one object"));
    // The "open:" line belongs to a successful Instantiate; one for a missing template would
    // report an object that does not exist.
    EXPECT_FALSE(Traced("open: TestBad/Missing"));
    EXPECT_EQ(world().objectCount(), 0u);
}

TEST_F(SceneLoader, LoadingASceneReplacesTheOldOne) {
    // Puts an object into the world that the load has to remove.
    BuildScene(R"({"objects": [{"name": "Old"}]})");
    LoadScene("Chapters");
    EXPECT_EQ(world().FindIncludingInactive("Old"), nullptr);
    // The index is the scene's place in the list checked below, counted from 0.
    EXPECT_EQ(world().activeSceneIndex(), 1);
    EXPECT_EQ(world().sceneNames(),
              (std::vector<std::string>{"MainMenu", "Chapters", "Survival", "Story"}));
    // An unknown name is refused at the request itself, not when the load would take place.
    EXPECT_FALSE(world().RequestLoadScene("Nowhere"));
    EXPECT_TRUE(Traced("log error: no scene named 'Nowhere' in the scene list"));
    // The list has four scenes, so 9 lies past its end; the scene loaded before stays the active
    // one.
    EXPECT_FALSE(world().LoadSceneNow(9));
    EXPECT_EQ(world().activeSceneIndex(), 1);
}

TEST_F(SceneLoader, ASceneListWithoutScenesIsRefused) {
    // The broken lists are written to an assets folder in the test's own data directory, so the
    // game's list is not touched.
    auto dir = dataDir() / "assets";
    std::filesystem::create_directories(dir / "scenes");
    // The assets directory is a global setting; it is kept here and put back at the end for the
    // tests that follow.
    auto saved = eng::AssetsDir();
    // In turn: the key is missing, its value is not a list, a name is a path, and the text is cut
    // off. The reasons start with the list's own file, as the caller passes no label.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"levels": []})", "scenes/index.json: expected {\"scenes\": [names]}"},
        {R"({"scenes": "MainMenu"})", "scenes/index.json: expected {\"scenes\": [names]}"},
        {R"({"scenes": ["../x"]})", "scenes/index.json: a scene name must be a plain name"},
        {"{", "scenes/index.json: does not parse: ..."},
    };
    eng::SetAssetsDir(dir);
    for (auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        // The stream is a temporary and closes at the end of this statement, so the whole text is
        // on file before the list is read. Opening it again replaces the previous case.
        std::ofstream(dir / "scenes" / "index.json") << text;
        std::vector<std::string> names;
        std::string error;
        // The checks in this loop are EXPECT and not ASSERT, so a failed case does not return
        // early and skip the restore below.
        EXPECT_FALSE(SceneBuilder::LoadSceneList(names, &error));
        std::string want = reason;
        if (want.ends_with("..."))
            EXPECT_TRUE(error.starts_with(want.substr(0, want.size() - 3))) << error;
        else
            EXPECT_EQ(error, want);
    }
    eng::SetAssetsDir(saved);
}

}  // namespace
