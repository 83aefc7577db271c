// Fields and handlers declared once per class: the order of the class, a base's declaration
// first, records, static members, and the argument each handler parameter takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry.h"
#include "support/test_world.h"

namespace {

// A plain struct, not a component, used as a field of TestDeclaredDerived to show that a
// declaration can nest. In the scene it is written as an object with its own keys.
struct TestDeclaredRecord {
    int count = 1;
    std::string label;
    BRASTION_FIELDS(TestDeclaredRecord, count, label)
};

class TestDeclaredBase : public eng::Component {
public:
    float speed = 2;
    std::vector<std::string> calls;
    void Stop() { calls.push_back("Stop"); }
    BRASTION_HANDLERS(TestDeclaredBase, Stop)

private:
    int hidden_ = 7;  // a declaration may name private members

public:
    BRASTION_FIELDS(TestDeclaredBase, speed, hidden_)
};

// Its macros name the base class, so both tables start with the base's entries and add its own
// after them. Stop and speed can therefore be found through this class although it does not list
// them.
class TestDeclaredDerived : public TestDeclaredBase {
public:
    TestDeclaredRecord record;
    eng::Ref<eng::GameObject> target;
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    void Scale(float f) { calls.push_back("Scale " + eng::FormatNumber(f)); }
    // Returns bool where the other handlers return nothing: a handler need not be void.
    bool Say(const std::string& s) {
        calls.push_back("Say " + s);
        return true;
    }
    // A null object is a valid argument and is recorded as "Aim none"; an empty HandlerArg arrives
    // here that way.
    void Aim(eng::GameObject* o) { calls.push_back(std::string("Aim ") + (o ? o->name : "none")); }
    BRASTION_DERIVED_FIELDS(TestDeclaredDerived, TestDeclaredBase, record, target)
    BRASTION_DERIVED_HANDLERS(TestDeclaredDerived, TestDeclaredBase, Hit, Scale, Say, Aim)
};

// Declares nothing: it has its base's fields and handlers.
class TestDeclaredPlain : public TestDeclaredDerived {};

// Has static members only, so its field table is used without an object.
struct Session {
    static inline int level = 0;
};

BRASTION_COMPONENT(TestDeclaredDerived)
BRASTION_COMPONENT(TestDeclaredPlain)

std::vector<std::string> Names(const eng::FieldTable& t) {
    std::vector<std::string> out;
    for (const eng::FieldInfo* f : t.all())
        out.emplace_back(f->name());
    return out;
}

using DeclaredFields = testing_support::TestWorld;

TEST_F(DeclaredFields, KeepTheClassOrderWithTheBaseFirstAndAreSharedByTheClass) {
    auto* a = world().CreateObject("A")->AddComponent<TestDeclaredDerived>();
    auto* b = world().CreateObject("B")->AddComponent<TestDeclaredPlain>();
    EXPECT_EQ(Names(a->fieldTable()),
              (std::vector<std::string>{"speed", "hidden_", "record", "target"}));
    // TestDeclaredPlain declares nothing, so it shares the very table of its base. Comparing
    // addresses proves that, where comparing names would not.
    EXPECT_EQ(&a->fieldTable(), &b->fieldTable()) << "built once, not per instance";

    BuildScene(R"({"objects": [
        {"name": "Goal"},
        {"name": "Set", "components": [{"type": "TestDeclaredPlain", "speed": 4.5,
            "hidden_": 9, "record": {"label": "x"}, "target": "@Goal"}]}]})");
    auto* set = world().Find("Set")->GetComponent<TestDeclaredPlain>();
    const eng::FieldTable& t = set->fieldTable();
    // The component is passed as its eng::Component base, for inherited fields and for those of
    // the derived class alike.
    auto print = [&](const char* name) {
        return t.Find(name)->Print(static_cast<eng::Component*>(set));
    };
    EXPECT_EQ(print("speed"), "4.5");
    EXPECT_EQ(print("hidden_"), "9");
    // The scene gives only the label, so count keeps its default of 1: a partial record leaves the
    // other members alone.
    EXPECT_EQ(print("record"), "{count=1 label=\"x\"}");
    EXPECT_EQ(print("target"), "Goal");
    EXPECT_TRUE(t.Find("speed")->Parse(static_cast<eng::Component*>(set), "1.25"));
    EXPECT_EQ(set->speed, 1.25f);
    // Text that is no number is refused with false, without an error message.
    EXPECT_FALSE(t.Find("speed")->Parse(static_cast<eng::Component*>(set), "fast"));
    EXPECT_EQ(t.Find("missing"), nullptr);

    std::string error;
    EXPECT_FALSE(eng::SceneBuilder::BuildSceneText(
        R"({"objects": [{"name": "Bad", "components": [{"type": "TestDeclaredDerived",
            "record": {"colour": 1}}]}]})",
        "bad scene", &error));
    // The message names the class and the field that holds the record, not just the unknown key,
    // so the place in the scene can be found.
    EXPECT_NE(error.find("TestDeclaredDerived.record: no field 'colour'"), std::string::npos)
        << error;
}

TEST_F(DeclaredFields, AListOfStaticMembersIsBoundToTheirOneValue) {
    // No object is needed, so Print and Parse below get nullptr. Setting level after the table is
    // built shows that the table reads the variable itself and holds no copy.
    static const eng::FieldTable table(nullptr, BRASTION_FIELD_LIST(Session, level));
    Session::level = 5;
    EXPECT_EQ(table.all().at(0)->Print(nullptr), "5");
    EXPECT_TRUE(table.all().at(0)->Parse(nullptr, "8"));
    EXPECT_EQ(Session::level, 8);
}

TEST_F(DeclaredFields, HandlersTakeTheArgumentTheirParameterNeeds) {
    auto* c = world().CreateObject("Target")->AddComponent<TestDeclaredPlain>();
    const eng::HandlerTable& h = c->handlerTable();
    struct Case {
        const char* handler;
        eng::HandlerArg arg;
        const char* error;  // empty: the call goes through
    };
    // A whole number is accepted for a float parameter, but a float is not accepted for an int, as
    // that would lose the fraction. An empty argument suits Stop, which takes none, and Aim, which
    // gets null.
    const Case cases[] = {
        {"Stop", {}, ""},
        {"Hit", 3, ""},
        {"Hit", 2.5f, "expects an int argument"},
        {"Scale", 2, ""},
        {"Scale", std::string("big"), "expects a number argument"},
        {"Say", std::string("hi"), ""},
        {"Say", 1, "expects a string argument"},
        {"Aim", eng::Ref<eng::GameObject>(world().Find("Target")), ""},
        {"Aim", {}, ""},
        {"Aim", 1.0f, "expects an object argument"},
    };
    for (const Case& k : cases) {
        const eng::HandlerInfo* info = h.Find(k.handler);
        // A failed ASSERT leaves the test here, before the null pointer would be used.
        ASSERT_NE(info, nullptr) << k.handler;
        std::string error;
        // Call must return true exactly when no error text is expected.
        EXPECT_EQ(info->Call(*c, k.arg, error), *k.error == '\0') << k.handler;
        EXPECT_EQ(error, k.error) << k.handler;
    }
    // Ten calls, four of them refused, leave six entries: a wrong argument is caught before the
    // handler runs.
    EXPECT_EQ(c->calls, (std::vector<std::string>{"Stop", "Hit 3", "Scale 2", "Say hi",
                                                  "Aim Target", "Aim none"}));
    EXPECT_FALSE(h.Find("Stop")->takesArgument());
    EXPECT_TRUE(h.Find("Aim")->takesArgument());
    EXPECT_EQ(h.Find("Missing"), nullptr);
}

}  // namespace
