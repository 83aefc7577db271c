/*
 * Runs a text script against the world, one command per line. Run reads a line, RunLine strips the
 * comment and splits the rest into words, and RunEntry looks the first word up in a table and
 * calls the command with the others; print goes through RunEntry again for its own table. A
 * command returns false with a reason for a line that is wrong in itself, which ends the script,
 * and true with a note when a good line finds nothing to act on. The world runs frames when a
 * command asks for them, not by itself between lines.
 */
#include "engine/console.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <map>

#include "engine/detail/scene_loader.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/physics.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/text_lines.h"
#include "engine/time.h"
#include "engine/ui_layout.h"
#include "engine/world.h"

namespace eng {

namespace {

// A script line no command comes near; longer is refused (a file with no newline, /dev/zero).
constexpr size_t kMaxLineBytes = 64 * 1024;
// An error quotes at most this much of what it refuses.
constexpr size_t kMaxErrorBytes = 300;

struct Tables {
    std::map<std::string, Console::Command> commands;
    std::map<std::string, Console::Command> prints;
    std::map<std::string, const FieldTable*> records;
};
// Built on the first call, so a Register made during the static initialisation of another source
// file finds the maps ready, whatever order those files are initialised in.
Tables& T() {
    static Tables t;
    return t;
}

bool ParseInt(std::string_view s, long long& v) {
    // The number must fill the word: 12x, an empty word, a leading plus or space and a value
    // beyond 64 bits all fail. For 12x v is already 12 by then, so v counts only after a true
    // result.
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseFloat(std::string_view s, double& v) {
    return ParseNumber(s, v);
}
std::string Unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// The first live component of a class, an active one first.
Component* FirstLive(const ComponentType& type) {
    // The search goes on past components that are inactive or disabled, keeping the earliest, and
    // returns that one just when no active one turns up. Null means that no object outside
    // destruction has such a component.
    Component* fallback = nullptr;
    for (GameObject* o : World::Get().AllObjects()) {
        if (o->isBeingDestroyed()) continue;
        for (auto& c : o->components()) {
            if (!type.is(*c)) continue;
            if (c->isActiveAndEnabled()) return c.get();
            if (!fallback) fallback = c.get();
        }
    }
    return fallback;
}

// A detached instance of a class (no world, no hooks). When no live component is there to ask,
// it answers which handlers and fields the class has, so a misspelt line is still a bad line.
class DetachedInstance {
public:
    explicit DetachedInstance(const ComponentType& type) : component_(type.add(holder_)) {}
    Component& component() const { return *component_; }

private:
    // Must stay declared before component_: members are initialised in this order, and the
    // constructor hands holder_ to type.add to make the component.
    GameObject holder_{"console probe"};
    Component* component_;
};

// The declared field `field` of class `cls`; nullptr with the reason when it has none.
const FieldInfo* FindField(const FieldTable& table, const std::string& cls,
                           const std::string& field, std::string& error) {
    const FieldInfo* f = table.Find(field);
    if (!f) error = cls + " has no field '" + field + "'";
    return f;
}

// Sets a field of a component (or, `self` null, of a record) from text; false with the reason
// when it has no such field or the text does not fit.
// `component` is the component `self` is, when it is one (a record is not).
bool SetField(const FieldTable& table, void* self, const std::string& cls, const std::string& field,
              const std::string& value, std::string& error, const Component* component = nullptr) {
    const FieldInfo* f = FindField(table, cls, field, error);
    if (!f) return false;
    // Taken before the write, because NumbersInRange looks at the component with the new value
    // already in it, so a refusal comes after the field has changed.
    const std::string before = f->Print(self);
    if (!f->Parse(self, value)) {
        error = "'" + value + "' does not fit " + cls + "." + field;
        return false;
    }
    // A number the physics cannot take is refused, and the field keeps what it had.
    std::string why;
    if (component && !Physics::NumbersInRange(*component, &why)) {
        f->Parse(self, before);
        error = cls + "." + why;
        return false;
    }
    return true;
}

bool SplitClassMember(const std::string& word, std::string& cls, std::string& member) {
    // Cut at the first dot: Door.a.b gives Door and a.b, while Door, .a and Door. are refused with
    // cls and member untouched.
    size_t dot = word.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size()) return false;
    cls = word.substr(0, dot);
    member = word.substr(dot + 1);
    return true;
}

bool Need(const std::vector<std::string>& args, size_t min, size_t max, const char* usage,
          std::string& error) {
    if (args.size() < min || args.size() > max) {
        error = std::string("usage: ") + usage;
        return false;
    }
    return true;
}

bool CmdFrames(Console::Context& ctx, const std::vector<std::string>& a, std::string& error) {
    long long n = 0;
    if (!Need(a, 1, 1, "frames N", error)) return false;
    if (!ParseInt(a[0], n) || n < 0 || n > INT32_MAX) {
        error = "frames needs a whole number of frames";
        return false;
    }
    ctx.RunFrames(static_cast<int>(n));
    return true;
}

// Turns seconds into whole frames, rounding up: 0.01 s at 60 fps is 0.6 of a frame and runs one,
// while 0 s gives the ceiling of -1e-9, which is 0 frames.
bool CmdWait(Console::Context& ctx, const std::vector<std::string>& a, std::string& error) {
    double s = 0;
    if (!Need(a, 1, 1, "wait SECONDS", error)) return false;
    // The product is tested as a double, since casting one beyond the int range is undefined:
    // 40000000 s at 60 fps would be 2400000000 frames.
    if (!ParseFloat(a[0], s) || !std::isfinite(s) || s < 0 || s * ctx.fps > INT32_MAX) {
        error = "wait needs a number of seconds";
        return false;
    }
    // Guard against float noise: 1.5 s at 60 fps is exactly 90 frames.
    ctx.RunFrames(static_cast<int>(std::ceil(s * ctx.fps - 1e-9)));
    return true;
}

bool CmdLoad(Console::Context& ctx, const std::vector<std::string>& a, std::string& error) {
    if (!Need(a, 1, 1, "load SCENE", error)) return false;
    World& w = World::Get();
    // load 2 takes the scene at index 2, counted from 0; load "2" fails ParseInt because of its
    // quotes and so looks for a scene named 2.
    long long index = 0;
    // An index is checked as it was written: 4294967297 is no scene, not scene 1.
    long long i = ParseInt(a[0], index) ? index : w.SceneIndex(Unquote(a[0]));
    if (i < 0 || i >= static_cast<long long>(w.sceneNames().size())) {
        error = "no scene '" + a[0] + "' in the scene list";
        return false;
    }
    w.LoadSceneNow(static_cast<int>(i));
    ctx.RunFrames(1);
    return true;
}

bool CmdCall(Console::Context& ctx, const std::vector<std::string>& a, std::string& error) {
    if (!Need(a, 1, 2, "call CLASS.METHOD [ARG]", error)) return false;
    std::string cls, method;
    if (!SplitClassMember(a[0], cls, method)) {
        error = "call needs CLASS.METHOD";
        return false;
    }
    const ComponentType* type = ComponentRegistry::Find(cls);
    if (!type) {
        error = "no class '" + cls + "'";
        return false;
    }
    HandlerArg arg;
    if (a.size() == 2 && !Console::ParseArg(a[1], arg)) {
        error = "argument '" + a[1] + "' is not an int, a float or a \"string\"";
        return false;
    }
    // As a button would: what opened in the last frame is set up before it is called.
    World::Get().StartPendingComponents();
    Component* c = FirstLive(*type);
    if (!c) {
        // Nothing to act on; the method must still exist for the line to be good.
        const HandlerInfo* h = type->tables->handlers.Find(method);
        if (!h) {
            error = cls + " has no handler '" + method + "'";
            return false;
        }
        // The same test and message as for a live component below, so the verdict on the line does
        // not depend on what the scene holds at the moment.
        if (a.size() == 2 && !h->takesArgument()) {
            error = cls + "." + method + " takes no argument";
            return false;
        }
        ctx.Note("call", "no live " + cls);
        return true;
    }
    if (a.size() == 2) {
        if (const HandlerInfo* h = c->handlerTable().Find(method); h && !h->takesArgument()) {
            error = cls + "." + method + " takes no argument";
            return false;
        }
    }
    return CallHandler(*c, method, arg, error);
}

bool CmdPress(Console::Context& ctx, const std::vector<std::string>& a, std::string& error) {
    if (a.empty()) {
        error = "usage: press NAME";
        return false;
    }
    std::string name;
    // Words are joined by one space, so press Main Menu and press "Main Menu" mean the same; a
    // name with two spaces in a row needs the quotes, inside which Split leaves the text alone.
    for (size_t i = 0; i < a.size(); ++i)
        name += (i ? " " : "") + a[i];
    name = Unquote(name);
    // As a finger on its centre: what lies on top there takes the tap. Of several buttons so
    // named (a dialogue opened twice), the first one a finger can reach is tapped.
    std::string firstCover;
    // True once a covered button has been met, not once one was tapped: the search then goes on to
    // later buttons of that name, and firstCover keeps what hid the first of them.
    bool found = false;
    for (GameObject* o : World::Get().AllObjects()) {
        if (o->name != name || !o->activeInHierarchy() || o->isBeingDestroyed()) continue;
        Button* b = o->GetComponent<Button>();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (!b->interactable) {
            if (found) continue;
            ctx.Note("press", "button '" + name + "' is not interactable");
            return true;
        }
        std::string cover;
        switch (TapButtonCentre(*b, &cover)) {
            case TapResult::Clicked:
                return true;
            case TapResult::Covered:
                if (!found) firstCover = cover;
                found = true;
                break;
            case TapResult::NotLaidOut:
                // Not on the screen at all (no rectangle): nothing can cover it.
                b->Click();
                return true;
        }
    }
    if (found)
        ctx.Note("press", name + " is covered by " + firstCover);
    else
        ctx.Note("press", "no active button named '" + name + "'");
    return true;
}

bool CmdKey(Console::Context&, const std::vector<std::string>& a, std::string& error) {
    if (!Need(a, 1, 1, "key escape", error)) return false;
    if (a[0] != "escape") {
        error = "unknown key '" + a[0] + "' (only escape)";
        return false;
    }
    Input::PressBackKey();
    return true;
}

bool CmdSet(Console::Context& ctx, const std::vector<std::string>& a, std::string& error) {
    if (a.size() >= 1 && a[0] == "store") {
        if (!Need(a, 3, 3, "set store KEY VALUE", error)) return false;
        long long v = 0;
        // ParseInt reads 64 bits, so 2147483648 is seen as too large here and does not reach the
        // cast, which would turn it into a negative number.
        if (!ParseInt(a[2], v) || v < INT32_MIN || v > INT32_MAX) {
            error = "a stored value is a 32-bit integer";
            return false;
        }
        std::string key = Unquote(a[1]);
        if (key.empty()) {
            error = "a store key is not empty";
            return false;
        }
        ProgressStore::Get().SetInt(key, static_cast<int32_t>(v));
        return true;
    }
    if (a.size() < 2) {
        error = "usage: set store KEY VALUE | set CLASS.FIELD VALUE";
        return false;
    }
    std::string cls, field;
    if (!SplitClassMember(a[0], cls, field)) {
        error = "set needs CLASS.FIELD";
        return false;
    }
    // The value may be several words; they are joined by one space, and any quotes stay in the
    // text that the field's Parse gets.
    std::string value;
    for (size_t i = 1; i < a.size(); ++i)
        value += (i > 1 ? " " : "") + a[i];
    // Records are looked up before classes, so a record hides a component class of the same name.
    // Its fields are reached without an object, hence the null self, and the physics range test is
    // left out.
    if (const FieldTable* record = Console::FindRecord(cls))
        return SetField(*record, nullptr, cls, field, value, error);
    const ComponentType* type = ComponentRegistry::Find(cls);
    if (!type) {
        error = "no class '" + cls + "'";
        return false;
    }
    // As a button would: what opened in the last frame is set up before it is called.
    World::Get().StartPendingComponents();
    Component* c = FirstLive(*type);
    if (!c) {
        // Nothing to act on; the field must still exist and the value fit.
        DetachedInstance probe(*type);
        Component* self = &probe.component();
        if (!SetField(type->tables->fields, self, cls, field, value, error, self)) return false;
        ctx.Note("set", "no live " + cls);
        return true;
    }
    return SetField(c->fieldTable(), c, cls, field, value, error, c);
}

// ---- print forms ----

using Args = std::vector<std::string>;

// The name a print form takes: the rest of the line, quotes removed.
bool NameOf(const Args& a, const char* usage, std::string& name, std::string& error) {
    if (a.empty()) {
        error = std::string("usage: ") + usage;
        return false;
    }
    name.clear();
    for (size_t i = 0; i < a.size(); ++i)
        name += (i ? " " : "") + a[i];
    name = Unquote(name);
    return true;
}

bool PrintStore(Console::Context& ctx, const Args& a, std::string&) {
    auto& store = ProgressStore::Get();
    if (a.empty()) {
        for (auto& [k, v] : store.All())
            ctx.Print("store " + k + " = " + FormatNumber(v));
        return true;
    }
    for (auto& key : a) {
        std::string k = Unquote(key);
        ctx.Print(store.HasKey(k) ? "store " + k + " = " + FormatNumber(store.GetInt(k))
                                  : "store " + k + " absent");
    }
    return true;
}

bool PrintScene(Console::Context& ctx, const Args& a, std::string& error) {
    if (!Need(a, 0, 0, "print scene", error)) return false;
    World& w = World::Get();
    ctx.Print("scene " + std::to_string(w.activeSceneIndex()) + " " + w.activeSceneName());
    return true;
}

bool PrintTimescale(Console::Context& ctx, const Args& a, std::string& error) {
    if (!Need(a, 0, 0, "print timescale", error)) return false;
    ctx.Print("timescale " + FormatNumber(Time::timeScale()));
    return true;
}

bool PrintTag(Console::Context& ctx, const Args& a, std::string& error) {
    std::string tag;
    if (!NameOf(a, "print tag TAG", tag, error)) return false;
    auto all = World::Get().AllWithTag(tag);
    int active = 0;
    for (GameObject* o : all)
        active += o->activeInHierarchy() ? 1 : 0;
    ctx.Print("tag " + tag + " count=" + std::to_string(all.size()) +
              " active=" + std::to_string(active));
    return true;
}

bool PrintObject(Console::Context& ctx, const Args& a, std::string& error) {
    std::string name;
    if (!NameOf(a, "print object NAME", name, error)) return false;
    // A missing object is an answer, absent, and not an error, so a script can check that
    // something is gone. Inactive objects are found too and print active=0.
    GameObject* o = World::Get().FindIncludingInactive(name);
    ctx.Print(o ? "object " + name + " active=" + (o->activeInHierarchy() ? "1" : "0")
                : "object " + name + " absent");
    return true;
}

bool PrintText(Console::Context& ctx, const Args& a, std::string& error) {
    std::string name;
    if (!NameOf(a, "print text NAME", name, error)) return false;
    GameObject* o = World::Get().FindIncludingInactive(name);
    Text* t = o ? FirstTextInHierarchy(*o) : nullptr;
    ctx.Print(t ? "text " + name + " = \"" + t->text + "\"" : "text " + name + " absent");
    return true;
}

bool PrintField(Console::Context& ctx, const Args& a, std::string& error) {
    if (!Need(a, 1, 1, "print field CLASS.FIELD", error)) return false;
    std::string cls, field;
    if (!SplitClassMember(a[0], cls, field)) {
        error = "print field needs CLASS.FIELD";
        return false;
    }
    // Nothing here starts pending components, unlike set and call: a print shows the state as it
    // stands and does not move it on.
    if (const FieldTable* record = Console::FindRecord(cls)) {
        const FieldInfo* f = FindField(*record, cls, field, error);
        if (f) ctx.Print("field " + a[0] + " = " + f->Print(nullptr));
        return f != nullptr;
    }
    const ComponentType* type = ComponentRegistry::Find(cls);
    if (!type) {
        error = "no class '" + cls + "'";
        return false;
    }
    Component* c = FirstLive(*type);
    if (!c) {
        // Nothing to print; the field must still exist.
        if (!FindField(type->tables->fields, cls, field, error)) return false;
        ctx.Note("print", "no live " + cls);
        return true;
    }
    const FieldInfo* f = FindField(c->fieldTable(), cls, field, error);
    if (!f) return false;
    Component* self = c;
    ctx.Print("field " + a[0] + " = " + f->Print(self));
    return true;
}

bool ParseFiniteFloat(const std::string& word, float& v) {
    double d = 0;
    // Compared as a double before narrowing: 1e6 passes, 1000001 does not. v is written last, so a
    // refused word leaves it as it was.
    if (!ParseFloat(word, d) || !std::isfinite(d) || std::fabs(d) > 1e6) return false;
    v = static_cast<float>(d);
    return true;
}

// The NAME of `input axis|button NAME X`: the words between the kind and the last one, quotes
// removed. False with `usage` when a word is missing, or when the game reads no `what` of that
// name.
bool InputName(const Args& a, const char* usage, const char* what, bool (*known)(std::string_view),
               std::string& name, std::string& error) {
    if (a.size() < 3) {
        error = usage;
        return false;
    }
    // For axis Mouse X 0.5 the range is Mouse X. At least three words are there, so it is not
    // empty, NameOf cannot fail, and its result and the blank usage text do not matter.
    NameOf(Args(a.begin() + 1, a.end() - 1), "", name, error);
    if (!known(name)) {
        error = std::string("no input ") + what + " '" + name + "'";
        return false;
    }
    return true;
}

// input axis NAME VALUE | input button NAME down|up|press | input mouse DX DY |
// input touch ID began|moved|ended X Y
bool CmdInput(Console::Context&, const std::vector<std::string>& a, std::string& error) {
    const char* usage =
        "usage: input axis NAME VALUE | input button NAME down|up|press | input mouse DX DY | "
        "input touch ID began|moved|ended X Y";
    if (a.empty()) {
        error = usage;
        return false;
    }
    const std::string& kind = a[0];
    if (kind == "axis") {
        std::string name;
        if (!InputName(a, "usage: input axis NAME VALUE", "axis", &Input::IsAxisName, name, error))
            return false;
        float v = 0;
        // Movement axes are a stick's or the keys' raw value; the mouse axes are unbounded.
        bool movement = name == "Horizontal" || name == "Vertical";
        if (!ParseFiniteFloat(a.back(), v) || (movement && std::fabs(v) > 1)) {
            error = "'" + a.back() + "' is not a value of axis " + name +
                    (movement ? " (-1 to 1)" : "");
            return false;
        }
        Input::SetAxis(name, v);
        return true;
    }
    if (kind == "button") {
        std::string name;
        if (!InputName(a, "usage: input button NAME down|up|press", "button", &Input::IsButtonName,
                       name, error))
            return false;
        const std::string& action = a.back();
        if (action == "down") {
            Input::SetButton(name, true);
        } else if (action == "up") {
            Input::SetButton(name, false);
        } else if (action == "press") {
            Input::PressButton(name);
        } else {
            error = "a button goes down, up or press, not '" + action + "'";
            return false;
        }
        return true;
    }
    if (kind == "mouse") {
        float dx = 0, dy = 0;
        if (a.size() != 3 || !ParseFiniteFloat(a[1], dx) || !ParseFiniteFloat(a[2], dy)) {
            error = "usage: input mouse DX DY (pixels)";
            return false;
        }
        Input::QueueMouseMove({dx, dy});
        return true;
    }
    if (kind == "touch") {
        long long id = 0;
        float x = 0, y = 0;
        if (a.size() != 5 || !ParseInt(a[1], id) || id < 0 || id > 9 ||
            !ParseFiniteFloat(a[3], x) || !ParseFiniteFloat(a[4], y)) {
            error = "usage: input touch ID began|moved|ended X Y (ID 0 to 9, pixels)";
            return false;
        }
        const int finger = static_cast<int>(id);
        const bool down = Input::ScriptedTouchDown(finger);
        TouchPhase phase;
        if (a[2] == "began") {
            phase = TouchPhase::Began;
        } else if (a[2] == "moved") {
            phase = TouchPhase::Moved;
        } else if (a[2] == "ended") {
            phase = TouchPhase::Ended;
        } else {
            error = "a touch began, moved or ended, not '" + a[2] + "'";
            return false;
        }
        // A finger's touch must run began, then moved any number of times, then ended. A second
        // began needs an ended in between, and moved or ended without a began is an error.
        if (phase == TouchPhase::Began && down) {
            error = "touch " + a[1] + " is already down";
            return false;
        }
        if (phase != TouchPhase::Began && !down) {
            error = "touch " + a[1] + " is not down";
            return false;
        }
        Input::QueueTouch(finger, phase, {x, y});
        return true;
    }
    error = usage;
    return false;
}

bool PrintTransform(Console::Context& ctx, const Args& a, std::string& error) {
    std::string name;
    if (!NameOf(a, "print transform NAME", name, error)) return false;
    GameObject* o = World::Get().FindIncludingInactive(name);
    if (!o || o->isBeingDestroyed()) {
        ctx.Print("transform " + name + " absent");
        return true;
    }
    Vec3 p = o->transform.position();
    std::string yaw = FormatRounded(o->transform.eulerAngles().y, 100);
    // An angle just below a full turn can round to 360, which is the same heading as 0; printing
    // one form keeps equal headings equal in the output.
    if (yaw == "360") yaw = "0";
    ctx.Print("transform " + name + " position=(" + FormatRounded(p.x, 1000) + " " +
              FormatRounded(p.y, 1000) + " " + FormatRounded(p.z, 1000) + ") yaw=" + yaw);
    return true;
}

// Runs the entry of `table` that `words[0]` names on the words after it; `what` is the kind of
// entry in the error for a name the table does not hold.
bool RunEntry(const std::map<std::string, Console::Command>& table, const char* what,
              const Args& words, Console::Context& ctx, std::string& error) {
    // words must not be empty; both callers test that. print field Door.speed comes here twice,
    // first with print in the command table, then with field in the print table, and each pass
    // drops the word it used.
    auto it = table.find(words[0]);
    if (it == table.end()) {
        error = std::string("unknown ") + what + " '" + words[0] + "'";
        return false;
    }
    return it->second(ctx, Args(words.begin() + 1, words.end()), error);
}

bool CmdPrint(Console::Context& ctx, const Args& a, std::string& error) {
    if (a.empty()) {
        error = "usage: print WHAT";
        return false;
    }
    return RunEntry(T().prints, "print form", a, ctx, error);
}

void RegisterBuiltins() {
    // The body runs once, from whichever of Register, RegisterPrint or RunLine is called first. As
    // the built-ins are in the tables before another entry is assigned, an entry registered under
    // a built-in's name replaces it and stays.
    static bool done = false;
    if (done) return;
    done = true;
    using Builtin = bool (*)(Console::Context&, const Args&, std::string&);
    const std::pair<const char*, Builtin> commands[] = {
        {"frames", CmdFrames}, {"wait", CmdWait},   {"load", CmdLoad},
        {"press", CmdPress},   {"key", CmdKey},     {"set", CmdSet},
        {"print", CmdPrint},   {"input", CmdInput}, {"call", CmdCall}};
    const std::pair<const char*, Builtin> prints[] = {
        {"store", PrintStore}, {"scene", PrintScene},        {"timescale", PrintTimescale},
        {"tag", PrintTag},     {"object", PrintObject},      {"text", PrintText},
        {"field", PrintField}, {"transform", PrintTransform}};
    for (const auto& [name, run] : commands)
        T().commands.emplace(name, run);
    for (const auto& [what, run] : prints)
        T().prints.emplace(what, run);
}

}  // namespace

void Console::Context::Note(std::string_view command, std::string_view reason) const {
    Print("note: " + std::string(command) + ": " + std::string(reason));
}

void Console::Context::RunFrames(int n) const {
    // The step is set by fps, not measured: 60 gives 1/60 s per frame however long a frame takes
    // to compute, so a script gets the same steps on a slow machine. fps must be above 0.
    const float dt = 1.0f / static_cast<float>(fps);
    for (int i = 0; i < n; ++i)
        World::Get().RunFrame(dt);
}

void Console::Register(const std::string& name, Command command) {
    RegisterBuiltins();
    T().commands[name] = std::move(command);
}

void Console::RegisterPrint(const std::string& what, Command command) {
    RegisterBuiltins();
    T().prints[what] = std::move(command);
}

void Console::RegisterRecord(const std::string& name, const FieldTable& fields) {
    // Just the address is kept, so the table must live as long as commands can run. A second
    // record of the same name replaces the first.
    T().records[name] = &fields;
}

const FieldTable* Console::FindRecord(const std::string& name) {
    auto it = T().records.find(name);
    return it == T().records.end() ? nullptr : it->second;
}

std::vector<std::string> Console::Split(std::string_view line) {
    // Quotes stay on the words, so that later steps can tell "5" from 5. A quote opens a quoted
    // word only at its start: "a b"c gives "a b" and c, while a"b c" is cut at the space into a"b
    // and c". An unclosed quote takes the rest of the line, which RunLine then refuses.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        size_t start = i;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            i = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
        }
        words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

bool Console::ParseArg(const std::string& w, HandlerArg& arg) {
    // The order of the tests decides the type: "5" with its quotes is a string, 5 an int, 5.5 a
    // float. A whole number outside the 32-bit range, such as 3000000000, fails the int test and
    // goes on to the float one.
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') {
        arg = w.substr(1, w.size() - 2);
        return true;
    }
    long long i = 0;
    if (ParseInt(w, i) && i >= INT32_MIN && i <= INT32_MAX) {
        arg = static_cast<int>(i);
        return true;
    }
    // A float argument is finite and within the float range.
    float f = 0;
    if (fields::Parse(w, f)) {
        arg = f;
        return true;
    }
    return false;
}

bool Console::RunLine(std::string_view raw, Context& ctx, std::string& error) {
    RegisterBuiltins();
    // '#' starts a comment, outside quotes.
    std::string line;
    // Each quote flips the state, wherever it stands in a word. The line press "A#1" # start keeps
    // the first # and drops the text from the second.
    bool quoted = false;
    for (char ch : raw) {
        if (ch == '"') quoted = !quoted;
        if (ch == '#' && !quoted) break;
        line += ch;
    }
    auto words = Split(line);
    if (words.empty()) return true;
    // Split lets an unclosed quote run to the end of the line, so looking at the last word is
    // enough. The size test catches a lone quote, whose first character is also its last.
    if (words.back().size() >= 1 && words.back().front() == '"' &&
        (words.back().size() == 1 || words.back().back() != '"')) {
        error = "unterminated string";
        return false;
    }
    bool ok = RunEntry(T().commands, "command", words, ctx, error);
    // Done after a failed command as well as a good one, so objects this line marked for
    // destruction are dealt with before the next line looks for any.
    World::Get().FlushDestroyed();
    return ok;
}

// Returns 0 when the script ran through, 1 when it did but a scene or template was refused on the
// way, and 2 at the first bad line or when reading fails; lines after a bad one do not run.
int Console::Run(std::istream& script, std::ostream& out, std::ostream& err, int fps) {
    Context ctx;
    ctx.fps = fps;
    ctx.out = [&out](std::string_view s) { out << s << '\n' << std::flush; };
    // A scene or template refused while the script runs (its error is in the log) fails the run.
    const size_t refusedBefore = SceneBuilder::RefusedBuilds();
    std::string line;
    for (;;) {
        LineRead read = ReadLine(script, line, kMaxLineBytes);
        if (read == LineRead::kEnd) break;
        // Counted before anything can fail, with blank, comment and overlong lines included, so
        // the number in an error matches the script file.
        ++ctx.line;
        std::string error;
        if (read == LineRead::kTooLong) {
            error = "a line longer than " + std::to_string(kMaxLineBytes) + " bytes";
        } else {
            // A script saved with CRLF line ends leaves a carriage return here, which would
            // otherwise become part of the last word.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (RunLine(line, ctx, error)) continue;
        }
        // Output written so far goes out before the error, which keeps the two in order when they
        // share a terminal.
        out.flush();
        // A reason quotes the line's words: a huge one is cut short.
        err << "error: line " << ctx.line << ": " << Excerpt(error, kMaxErrorBytes) << '\n';
        return 2;
    }
    // The loop may also end because reading failed, so the stream's state is asked; without this a
    // script cut off halfway could pass as a complete one.
    if (script.bad()) {
        err << "error: the script could not be read to its end\n";
        return 2;
    }
    return SceneBuilder::RefusedBuilds() > refusedBefore ? 1 : 0;
}

}  // namespace eng
