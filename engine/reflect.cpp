/*
 * Converts field values between their C++ types and two outside forms: JSON through the Load
 * overloads, and short text through Print and Parse. The overload is picked by the C++ type of the
 * value; a refused Load returns false with a reason in err, a refused Parse just returns false.
 * References take two steps: LoadRef finds a GameObject by path through the LoadContext and
 * ParseRef finds one by name in the World, then a resolver picks the wanted object from it. The
 * target must therefore exist before a reference to it is read, and a component class must be in
 * the ComponentRegistry before a button action naming it is loaded.
 */
#include "engine/reflect.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace eng {

using nlohmann::json;

namespace {
// Makes a type name readable for error texts, so "eng::Text" becomes "Text". A name that does not
// demangle is used as it stands, which lets callers pass a plain "GameObject". The demangler's
// buffer comes from malloc, hence the free, which accepts null.
std::string Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    if (out.rfind("eng::", 0) == 0) out = out.substr(5);
    return out;
}
// A JSON number that a float holds (finite and within the float range).
bool ToFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // The range is tested as a double because converting an out-of-range double to float is
    // undefined behaviour: 1e39 is refused here, before the cast.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}
// On failure `out` may already hold the leading numbers, as [1, 2, "x"] fills two. Callers
// therefore read into a local array and assign the field after success.
bool Numbers(const json& j, float* out, size_t n, std::string& err) {
    if (!j.is_array() || j.size() != n) {
        err = "expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!ToFloat(j[i], out[i])) {
            err = "expected an array of " + std::to_string(n) + " numbers";
            return false;
        }
    }
    return true;
}
// Strips spaces alone; tabs and line ends stay and make the number parsers refuse the text. The
// result is a view of the caller's characters, not a copy.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}
// A name under assets/ (null: none). It may not leave the assets folder.
bool LoadAssetName(const json& j, std::string& out, const char* what, std::string& err) {
    if (j.is_null()) {
        out.clear();
        return true;
    }
    if (!j.is_string() || !IsAssetName(j.get<std::string>())) {
        err = std::string("expected ") + what;
        return false;
    }
    out = j.get<std::string>();
    return true;
}
// "(a b c)": exactly n numbers in brackets.
bool ParseTuple(std::string_view s, float* out, size_t n) {
    s = Trim(s);
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
    s = s.substr(1, s.size() - 2);
    // Reads a number, cuts it off the front and repeats. "(1 2 3)" with n = 3 becomes "1 2 3",
    // then " 2 3", then " 3", then nothing. With "(1 2 3 4)" the final check finds " 4" left over
    // and refuses it.
    for (size_t i = 0; i < n; ++i) {
        s = Trim(s);
        size_t used = ReadNumber(s, out[i]);
        if (used == 0 || !std::isfinite(out[i])) return false;
        s = s.substr(used);
        // Numbers must be parted by a space, so "(1-2)" is not taken as 1 and -2, and "(1,2)" is
        // refused.
        if (i + 1 < n && (s.empty() || s.front() != ' ')) return false;
    }
    return Trim(s).empty();
}
}  // namespace

namespace fields {

bool Load(const json& j, int& v, const LoadContext&, std::string& err) {
    // A value that does not fit is refused rather than wrapped round.
    bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t(INT32_MAX)
                                       : j.is_number_integer() && j.get<int64_t>() >= INT32_MIN &&
                                             j.get<int64_t>() <= INT32_MAX;
    // The unsigned case is compared as uint64_t because 18446744073709551615 read as int64_t would
    // turn into -1 and pass. A number written as 3.0 is a float to the JSON library and is refused
    // too.
    if (!fits) {
        err = j.is_number_integer() ? "expected an integer from -2147483648 to 2147483647"
                                    : "expected an integer";
        return false;
    }
    v = j.get<int>();
    return true;
}
// Whole numbers are accepted as well, so 5 loads as 5.0.
bool Load(const json& j, float& v, const LoadContext&, std::string& err) {
    if (!ToFloat(j, v)) {
        err = j.is_number() ? "expected a number within the float range" : "expected a number";
        return false;
    }
    return true;
}
// Strict here: 0 and 1 are refused, although the text form in Parse takes them.
bool Load(const json& j, bool& v, const LoadContext&, std::string& err) {
    if (!j.is_boolean()) {
        err = "expected true or false";
        return false;
    }
    v = j.get<bool>();
    return true;
}
bool Load(const json& j, std::string& v, const LoadContext&, std::string& err) {
    if (!j.is_string()) {
        err = "expected a string";
        return false;
    }
    v = j.get<std::string>();
    return true;
}
bool Load(const json& j, Vec2& v, const LoadContext&, std::string& err) {
    float f[2];
    if (!Numbers(j, f, 2, err)) return false;
    v = {f[0], f[1]};
    return true;
}
bool Load(const json& j, Vec3& v, const LoadContext&, std::string& err) {
    float f[3];
    if (!Numbers(j, f, 3, err)) return false;
    v = {f[0], f[1], f[2]};
    return true;
}
// The four numbers are stored as given; nothing here normalises them.
bool Load(const json& j, Quat& v, const LoadContext&, std::string& err) {
    float f[4];
    if (!Numbers(j, f, 4, err)) return false;
    v = {f[0], f[1], f[2], f[3]};
    return true;
}
bool Load(const json& j, Color& v, const LoadContext&, std::string& err) {
    // Alpha starts at 1, so [1, 0.5, 0] gives an opaque colour. The text form has no such default
    // and needs all four numbers.
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
        if (!Numbers(j, f, 3, err)) return false;
    } else if (!Numbers(j, f, 4, err)) {
        return false;
    }
    v = {f[0], f[1], f[2], f[3]};
    return true;
}
bool Load(const json& j, TemplateRef& v, const LoadContext&, std::string& err) {
    return LoadAssetName(j, v.path, "a template path", err);
}
bool Load(const json& j, Sprite& v, const LoadContext&, std::string& err) {
    if (!LoadAssetName(j, v.name, "a sprite name", err)) return false;
    NoteSpriteName(v.name);
    return true;
}
bool Load(const json& j, ClipRef& v, const LoadContext&, std::string& err) {
    if (j.is_null()) {
        v = {};
        return true;
    }
    if (!j.is_string()) {
        err = "expected a clip name";
        return false;
    }
    ClipRef c{j.get<std::string>(), nullptr};
    if (!IsAssetName(c.name)) {
        err = "clip '" + c.name + "': not a clip name";
        return false;
    }
    // A sound file that is missing or broken is a sound the player does not hear, not a screen
    // that fails to build: said once, then the source plays silence.
    std::string why;
    c.clip = LoadClip(c.name, &why);
    if (!c.clip) {
        static std::set<std::string> reported;
        // insert().second is true just the first time a name is seen, so many sources using one
        // bad clip give a single warning per run. The field keeps the name with a null clip, and
        // Print still shows it.
        if (reported.insert(c.name).second) Log::Warning(why + "; it plays as silence");
    }
    v = std::move(c);
    return true;
}
// Checks class and handler while loading, so a misspelt call is reported with the data and not
// when the button is pressed. The action is built in a local and moved into v at the end; a
// failure at any step leaves v as it was.
bool Load(const json& j, ButtonAction& v, const LoadContext& ctx, std::string& err) {
    if (!j.is_object() || !j.contains("call") || !j["call"].is_string()) {
        err = "expected {\"target\": \"@path\", \"call\": \"Class.Method\", \"arg\": ...}";
        return false;
    }
    ButtonAction a;
    a.call = j["call"].get<std::string>();
    if (a.call.find('.') == std::string::npos) {
        err = "call '" + a.call + "' is not Class.Method";
        return false;
    }
    // Splits at the first dot: "Shop.Buy" gives class "Shop" and handler "Buy".
    std::string cls = a.call.substr(0, a.call.find('.'));
    std::string method = a.call.substr(a.call.find('.') + 1);
    const ComponentType* type = ComponentRegistry::Find(cls);
    if (!type) {
        err = "call '" + a.call + "' names an unknown class";
        return false;
    }
    if (!type->tables->handlers.Find(method)) {
        err = "call '" + a.call + "': " + cls + " has no handler '" + method + "'";
        return false;
    }
    if (j.contains("target")) {
        if (!LoadRef(j["target"], a.target, &ResolveAs<GameObject>, "GameObject", ctx, err))
            return false;
    }
    if (j.contains("arg")) {
        const json& arg = j["arg"];
        int i = 0;
        float f = 0;
        std::string e;
        // The integer test must come before ToFloat, which accepts integers too. So 5 becomes an
        // int and 5.0 a float, while 3000000000 does not fit an int and goes on to become a float.
        // The reason for the failed int load lands in the scratch string e and is dropped. 1e39
        // fits neither and is an error.
        if (arg.is_number_integer() && Load(arg, i, ctx, e)) {
            a.arg = i;
        } else if (ToFloat(arg, f)) {
            a.arg = f;
        } else if (arg.is_number()) {
            err = "arg is a number out of range";
            return false;
        } else if (arg.is_string()) {
            std::string s = arg.get<std::string>();
            // A leading '@' makes the string a reference, so a plain text argument cannot begin
            // with one.
            if (!s.empty() && s[0] == '@') {
                Ref<GameObject> r;
                if (!LoadRef(arg, r, &ResolveAs<GameObject>, "GameObject", ctx, err)) return false;
                a.arg = r;
            } else {
                a.arg = s;
            }
        } else if (!arg.is_null()) {
            err = "arg must be a number, a string or an @reference";
            return false;
        }
    }
    v = std::move(a);
    return true;
}
// Null clears the reference. Otherwise "@Hud" is looked up as "Hud", and `resolve` turns the
// object found into the wanted target, or null when it has none. ResolvePath is handed err so that
// its own reason reaches the caller.
bool LoadRef(const json& j, RefBase& v, RefResolver resolve, const char* typeName,
             const LoadContext& ctx, std::string& err) {
    if (j.is_null()) {
        v.Reset();
        return true;
    }
    if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '@') {
        err = "expected a reference \"@path\" or null";
        return false;
    }
    std::string path = j.get<std::string>().substr(1);
    GameObject* o = ctx.ResolvePath(path, err);
    if (!o) return false;
    Object* target = resolve(*o);
    if (!target) {
        err = "object '@" + path + "' has no " + Demangle(typeName);
        return false;
    }
    v = RefBase(target);
    return true;
}
bool IsObject(const json& j) {
    return j.is_object();
}
// The keys are copies, in sorted order, because nlohmann::json keeps its objects in a std::map by
// default.
std::vector<std::string> ObjectKeys(const json& j) {
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items())
        keys.push_back(k);
    return keys;
}
// Throws when the key is absent or j is not an object, so test with IsObject and take the key from
// ObjectKeys.
const json& ObjectAt(const json& j, const std::string& key) {
    return j.at(key);
}
bool IsArray(const json& j) {
    return j.is_array();
}
// Call IsArray first: the library reports size 1 for a plain number or string and 0 for null.
size_t ArraySize(const json& j) {
    return j.size();
}
// There is no bounds check for a const array, so i must be below ArraySize.
const json& ArrayAt(const json& j, size_t i) {
    return j[i];
}

std::string Print(int v) {
    return FormatNumber(v);
}
std::string Print(float v) {
    return FormatNumber(v);
}
std::string Print(bool v) {
    return v ? "true" : "false";
}
// Inner quotes are not escaped. Parse strips one outer pair, so the text still reads back
// unchanged, including spaces at its ends.
std::string Print(const std::string& v) {
    return "\"" + v + "\"";
}
// The tuple printers put single spaces between the numbers because ParseTuple expects that form.
std::string Print(Vec2 v) {
    return "(" + FormatNumber(v.x) + " " + FormatNumber(v.y) + ")";
}
std::string Print(Vec3 v) {
    return "(" + FormatNumber(v.x) + " " + FormatNumber(v.y) + " " + FormatNumber(v.z) + ")";
}
std::string Print(Color v) {
    return "(" + FormatNumber(v.r) + " " + FormatNumber(v.g) + " " + FormatNumber(v.b) + " " +
           FormatNumber(v.a) + ")";
}
std::string Print(Quat v) {
    return "(" + FormatNumber(v.x) + " " + FormatNumber(v.y) + " " + FormatNumber(v.z) + " " +
           FormatNumber(v.w) + ")";
}
std::string Print(const TemplateRef& v) {
    return v.empty() ? "none" : v.path;
}
std::string Print(const Sprite& v) {
    return v.empty() ? "none" : v.name;
}
std::string Print(const ClipRef& v) {
    return v.empty() ? "none" : v.name;
}
// Shows the call without its target or argument, so this text does not describe the whole action.
std::string Print(const ButtonAction& v) {
    return v.call;
}
// Text is tested first so that a label shows its words and not its object's name. Other components
// show the name of the object they sit on, which ParseRef can look up again.
std::string PrintRef(const RefBase& v) {
    Object* o = v.GetObject();
    if (!o) return "none";
    if (auto* t = dynamic_cast<Text*>(o)) return "\"" + t->text + "\"";
    if (auto* g = dynamic_cast<GameObject*>(o)) return g->name;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().name;
    return "none";
}

bool Parse(std::string_view s, int& v) {
    s = Trim(s);
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "12x" and "3.5" are refused; a number too large for an
    // int fails through r.ec.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool Parse(std::string_view s, float& v) {
    s = Trim(s);
    float f = 0;
    // Only finite amounts: a "nan" or "inf" field poisons every sum it enters.
    if (!ParseNumber(s, f) || !std::isfinite(f)) return false;
    v = f;
    return true;
}
bool Parse(std::string_view s, bool& v) {
    s = Trim(s);
    if (s == "true" || s == "1") {
        v = true;
        return true;
    }
    if (s == "false" || s == "0") {
        v = false;
        return true;
    }
    return false;
}
// Accepts whatever it is given and returns true, which is why the parsers below ignore its result.
// Trimming comes before unquoting, so spaces inside the quotes survive.
bool Parse(std::string_view s, std::string& v) {
    s = Trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    v = std::string(s);
    return true;
}
bool Parse(std::string_view s, Vec2& v) {
    float f[2];
    if (!ParseTuple(s, f, 2)) return false;
    v = {f[0], f[1]};
    return true;
}
bool Parse(std::string_view s, Vec3& v) {
    float f[3];
    if (!ParseTuple(s, f, 3)) return false;
    v = {f[0], f[1], f[2]};
    return true;
}
bool Parse(std::string_view s, Color& v) {
    float f[4];
    if (!ParseTuple(s, f, 4)) return false;
    v = {f[0], f[1], f[2], f[3]};
    return true;
}
bool Parse(std::string_view s, Quat& v) {
    float f[4];
    if (!ParseTuple(s, f, 4)) return false;
    v = {f[0], f[1], f[2], f[3]};
    return true;
}
namespace {
// An asset's name as typed in the console: "none" (or nothing) for no asset.
bool ParseAssetName(std::string_view s, std::string& name) {
    std::string str;
    Parse(s, str);
    // The quotes are already gone at this point, so a quoted "none" also means no asset.
    if (str == "none") str.clear();
    if (!str.empty() && !IsAssetName(str)) return false;
    name = std::move(str);
    return true;
}
}  // namespace
bool Parse(std::string_view s, TemplateRef& v) {
    return ParseAssetName(s, v.path);
}
bool Parse(std::string_view s, Sprite& v) {
    return ParseAssetName(s, v.name);
}
bool Parse(std::string_view s, ClipRef& v) {
    std::string str;
    Parse(s, str);
    if (str == "none") {
        v = {};
        return true;
    }
    auto clip = LoadClip(str);
    // Stricter than Load: a clip that cannot be loaded is refused and the field keeps its old
    // value, since whoever typed the name can correct it.
    if (!clip) return false;
    v = {str, clip};
    return true;
}
// A button action cannot be set from text; it comes from JSON alone.
bool Parse(std::string_view, ButtonAction&) {
    return false;
}
// Takes a bare object name, without the '@' that LoadRef requires, and finds inactive objects too.
// "none" clears the reference, so an object of that name cannot be chosen. On failure v is
// unchanged.
bool ParseRef(std::string_view s, RefBase& v, RefResolver resolve) {
    std::string name;
    Parse(s, name);
    if (name == "none") {
        v.Reset();
        return true;
    }
    GameObject* o = World::Get().FindIncludingInactive(name);
    if (!o) return false;
    Object* t = resolve(*o);
    if (!t) return false;
    v = RefBase(t);
    return true;
}

}  // namespace fields

// The result has two levels: a null return means the argument has the wrong type, while a pointer
// to a null GameObject* means no object was given, which is valid. The pointer refers to the
// caller's scratch, which must outlive its use.
GameObject* const* HandlerArgTrait<GameObject*>::Get(const HandlerArg& a, GameObject*& scratch) {
    if (auto* r = std::get_if<Ref<GameObject>>(&a)) return &(scratch = r->get());
    if (std::holds_alternative<std::monostate>(a)) return &(scratch = nullptr);
    return nullptr;
}

// An absent argument gives empty text, while a reference without an object gives "none". A set
// reference shows the object's name after '@', not the path it was loaded from. std::visit needs
// an operator() that accepts every alternative of HandlerArg, so a new alternative needs its case
// here.
std::string DescribeArg(const HandlerArg& a) {
    struct V {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(int i) const { return FormatNumber(i); }
        std::string operator()(float f) const { return FormatNumber(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Ref<GameObject>& r) const {
            return r ? "@" + r->name : "none";
        }
    };
    return std::visit(V{}, a);
}

}  // namespace eng
