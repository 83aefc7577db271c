/*
 * Turns JSON scenes and templates into game objects, and counts tags in templates without building
 * them. Text passes size and nesting checks before parsing, and parsed documents are shared
 * through caches. A FileBuilder then works in two passes over one file: Build creates objects and
 * components and queues the component entries, and LoadFields fills the queued fields once every
 * object of the file exists. A template reference starts a nested FileBuilder that completes both
 * passes before the outer file continues. A failure in either pass destroys what the builder made;
 * a scene's roots are finished only after both passes succeed.
 */
#include "engine/detail/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace eng {

using nlohmann::json;

namespace {

constexpr int kMaxTemplateDepth = 16;

// Parsed templates by template path, without the "templates/" prefix or ".json". The shared
// pointers let a build keep using a document after its entry is erased or the map is cleared.
// `std::less<>` allows a lookup by string_view without making a string.
std::map<std::string, std::shared_ptr<const json>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const json>, std::less<>> cache;
    return cache;
}
// Template texts given to DefineTemplate, under the same keys as Cache(). LoadTemplate looks here
// before it goes to the assets folder, so a definition hides a file of the same path.
std::map<std::string, std::string, std::less<>>& Defined() {
    static std::map<std::string, std::string, std::less<>> defined;
    return defined;
}

// Limits that keep a malformed or hostile asset from exhausting the stack or the memory: the
// real files stay far below them (a few dozen KiB, a JSON nesting of about 16).
constexpr size_t kMaxFileBytes = 8u << 20;
constexpr int kMaxJsonDepth = 256;
// Objects nested in one another through `children` and templates, counted across files.
constexpr int kMaxObjectDepth = 64;

// The deepest nesting of arrays and objects in JSON text, found without parsing it, so that
// text nested too deep is refused before anything recursive sees it. Stops counting at `limit`.
int JsonDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        // Brackets inside strings do not nest anything, and an escaped quote does not end a
        // string. For `[{"a":"]["}]` the depth goes to 1 and 2, the string is skipped, and the
        // result is 2.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // The count stops one past the limit, so a caller tells "too deep" by a result greater
            // than `limit`; text exactly at the limit passes.
            if (deepest > limit) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::string TooLarge(const std::string& label) {
    return label + ": is larger than the " + std::to_string(kMaxFileBytes >> 20) +
           " MiB an asset file may be";
}

std::shared_ptr<const json> ReadJson(const std::string& label, const std::string& text,
                                     std::string& err) {
    // The order matters: the size check bounds the scan, and the scan bounds the recursion that
    // later walks the parsed document. The size is checked here as well as in LoadFile because
    // defined templates and scene texts never pass through LoadFile.
    if (text.size() > kMaxFileBytes) {
        err = TooLarge(label);
        return nullptr;
    }
    if (JsonDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        err = label + ": nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return nullptr;
    }
    try {
        return std::make_shared<const json>(json::parse(text));
    } catch (const json::exception& e) {
        // Not only syntax: a number too large for a double is refused here too.
        err = label + ": does not parse: " + e.what();
        return nullptr;
    }
}

std::shared_ptr<const json> LoadFile(const std::string& rel, std::string& err) {
    std::ifstream in;
    if (!OpenAssetFile(AssetsDir() / rel, in)) {
        err = rel + ": no such file";
        return nullptr;
    }
    // An oversized file is refused by its size, without being read.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // The size was read at the end of the stream, so it has to be rewound or the read below would
    // yield no text.
    in.seekg(0);
    if (size > std::streamoff(kMaxFileBytes)) {
        err = TooLarge(rel);
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ReadJson(rel, ss.str(), err);
}

std::shared_ptr<const json> LoadTemplate(std::string_view path, std::string& label,
                                         std::string& err) {
    // The label is set before anything can fail, because callers put it in their messages even
    // when no document comes back.
    label = "templates/" + std::string(path) + ".json";
    if (!IsAssetName(path)) {
        err = "template path '" + std::string(path) + "' is not a template path";
        return nullptr;
    }
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<const json> doc;
    if (auto d = Defined().find(path); d != Defined().end()) {
        doc = ReadJson(label, d->second, err);
    } else {
        doc = LoadFile(label, err);
        // This compares with the exact text LoadFile writes for a missing file. If that wording
        // changes, it has to change here too, or the message naming the template is lost.
        if (!doc && err == label + ": no such file")
            err = "template '" + std::string(path) + "' does not exist";
    }
    // Only a document that parsed is kept. A failed load is tried again at the next request, so a
    // file that has since been corrected is picked up.
    if (doc) cache.emplace(std::string(path), doc);
    return doc;
}

// A component whose fields wait for the second pass. `node` points into the parsed document, which
// must therefore outlive LoadFields; `where` is the object's path, kept for error messages.
struct PendingFields {
    Component* component;
    const json* node;
    std::string where;
};

// Builds one file: the objects first, then every field, so references can point anywhere in it.
class FileBuilder final : public LoadContext {
public:
    FileBuilder(std::string label, int depth) : label_(std::move(label)), depth_(depth) {}

    // In a template, paths start at its root, and an empty path or "." means the root itself. In a
    // scene the first part names a root object: "Gate/Hinge" picks the root "Gate" and then looks
    // for "Hinge" below it. When roots share a name, the first in the file wins. The roots are set
    // as objects are completed, so lookups are complete only in the second pass.
    GameObject* ResolvePath(std::string_view path, std::string& error) const override {
        GameObject* cur = nullptr;
        std::string_view rest = path;
        if (templateRoot_) {
            cur = templateRoot_;
            if (rest.empty() || rest == ".") return cur;
        } else {
            size_t slash = rest.find('/');
            std::string_view first = rest.substr(0, slash);
            for (GameObject* r : roots_)
                if (r->name == first) {
                    cur = r;
                    break;
                }
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        if (cur && !rest.empty()) {
            Transform* t = cur->transform.Find(rest);
            cur = t ? &t->gameObject() : nullptr;
        }
        if (!cur) error = "reference '@" + std::string(path) + "' names no object in this file";
        return cur;
    }

    GameObject* Build(const json& node, Transform* parent, const std::string& path,
                      std::string& err) {
        if (!node.is_object()) {
            err = label_ + ": " + path + ": an object must be a JSON object";
            return nullptr;
        }
        // Objects in objects, across templates: the building recursion stays shallow.
        static int objectDepth = 0;
        // The counter is static, so it spans the builders of all nested files. An object that uses
        // a template takes two levels, one for the referring node and one for the template's own
        // root.
        if (objectDepth >= kMaxObjectDepth) {
            err = label_ + ": " + path + ": objects nest deeper than " +
                  std::to_string(kMaxObjectDepth) + " levels";
            return nullptr;
        }
        ++objectDepth;
        // Gives the level back on every return below, including the many error returns; otherwise
        // each refused file would permanently lower the depth left for later builds.
        struct Leave {
            ~Leave() { --objectDepth; }
        } leave;
        GameObject* o = nullptr;
        if (node.contains("template")) {
            // Until the template is built, the object is called by the name the file gives it,
            // else by the last part of the template path.
            std::string called;
            if (node.contains("name") && node["name"].is_string())
                called = node["name"].get<std::string>();
            else if (node["template"].is_string())
                called = node["template"].get<std::string>();
            // "props/crate" becomes "crate". Without a slash, find_last_of returns npos, and
            // adding 1 wraps it to 0, which keeps the whole string.
            called = called.substr(called.find_last_of('/') + 1);
            std::string where = path.empty() ? called : path + "/" + called;
            if (!node["template"].is_string()) {
                err = label_ + ": " + where + ": template must be a path";
                return nullptr;
            }
            // A scene has depth 0 and each nested template adds one, so a file at depth 15 may
            // still use a template, while one at depth 16 may not.
            if (depth_ >= kMaxTemplateDepth) {
                err = label_ + ": " + where + ": templates nest too deep";
                return nullptr;
            }
            std::string inner;
            // The template comes back with its own fields already loaded and its references
            // resolved inside it. The keys read below are then applied on top, so this file's
            // name, tag, layer, active flag and transform replace the template's.
            o = BuildTemplateInto(node["template"].get<std::string>(), parent, depth_ + 1, inner);
            if (!o) {
                err = label_ + ": " + where + ": " + inner;
                return nullptr;
            }
            // From here the object belongs to this builder too, so a later error in this file also
            // removes it. A template that failed has already cleaned up after itself.
            built_.push_back(o);
        } else {
            o = World::Get().CreateObject("GameObject", parent);
            // Marked before any component is added. The mark stays on until FinishBuilding is
            // called for the root, after all fields are loaded.
            SceneBuilder::SetBuilding(*o, true);
            built_.push_back(o);
        }
        std::string name = o->name;
        if (node.contains("name")) {
            if (!node["name"].is_string()) {
                err = label_ + ": " + path + ": name must be a string";
                return nullptr;
            }
            o->name = node["name"].get<std::string>();
        }
        // Taken after the name override, so messages and children's paths use the final name.
        std::string here = path.empty() ? o->name : path + "/" + o->name;
        auto fail = [&](const std::string& why) {
            err = label_ + ": " + here + ": " + why;
            return nullptr;
        };
        if (node.contains("tag")) {
            if (!node["tag"].is_string()) return fail("tag must be a string");
            o->SetTag(node["tag"].get<std::string>());
        }
        if (node.contains("layer")) {
            // Read as 64 bits before narrowing: 4294967296 would turn into 0 as a 32-bit int and
            // pass for a valid layer.
            if (!node["layer"].is_number_integer() || node["layer"].get<int64_t>() < 0 ||
                node["layer"].get<int64_t>() > 31)
                return fail("layer must be an integer from 0 to 31");
            o->layer = node["layer"].get<int>();
        }
        if (node.contains("active")) {
            if (!node["active"].is_boolean()) return fail("active must be true or false");
            SceneBuilder::SetActiveWhileBuilding(*o, node["active"].get<bool>());
        }
        if (node.contains("transform")) {
            const json& t = node["transform"];
            if (!t.is_object()) return fail("transform must be an object");
            std::string e;
            // Keys that are absent leave the value alone, be it a default or one set by the
            // template. Plain vectors need no other object, so they are loaded now and not queued.
            for (auto& [key, value] : t.items()) {
                Vec3 v;
                if (!fields::Load(value, v, *this, e)) return fail("transform." + key + ": " + e);
                // What reaches the physics is refused here, with its file and path.
                if (!Physics::TransformInRange(key.c_str(), v, &e)) return fail("transform." + e);
                if (key == "position")
                    o->transform.localPosition = v;
                else if (key == "rotation")
                    o->transform.localRotation = Quat::Euler(v);
                else if (key == "scale")
                    o->transform.localScale = v;
                else
                    return fail("transform has no field '" + key + "'");
            }
        }
        // A misspelt key is an error rather than being silently ignored. Any new key that Build
        // reads must be added to this list, or files that use it are refused.
        for (auto& [key, value] : node.items()) {
            static const char* known[] = {"name",      "tag",        "layer",    "active",
                                          "transform", "components", "children", "template"};
            bool ok = false;
            for (const char* k : known)
                ok = ok || key == k;
            if (!ok) return fail("unknown key '" + key + "'");
        }
        if (node.contains("components")) {
            const json& comps = node["components"];
            if (!comps.is_array()) return fail("components must be an array");
            for (const json& c : comps) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    return fail("a component needs a \"type\"");
                std::string type = c["type"].get<std::string>();
                const ComponentType* ct = ComponentRegistry::Find(type);
                if (!ct) return fail("unknown component class '" + type + "'");
                Component* comp = ct->add(*o);
                if (c.contains("enabled")) {
                    if (!c["enabled"].is_boolean()) return fail(type + ".enabled must be a bool");
                    SceneBuilder::SetEnabledWhileBuilding(*comp, c["enabled"].get<bool>());
                }
                // Only the component exists so far. Its fields may refer to objects further down
                // the file, so they wait for LoadFields.
                pending_.push_back({comp, &c, here});
            }
        }
        if (node.contains("children")) {
            const json& ch = node["children"];
            if (!ch.is_array()) return fail("children must be an array");
            // Children are built depth first under this object, after its own components. The
            // failing child has already filled `err` with its path, so it is passed up unchanged.
            for (const json& c : ch)
                if (!Build(c, &o->transform, here, err)) return nullptr;
        }
        return o;
    }

    // Runs once, after all objects of the file are built. It stops at the first error and leaves
    // the fields loaded so far in place; the caller answers a false with Abandon.
    bool LoadFields(std::string& err) {
        for (auto& p : pending_) {
            const FieldTable& fields = p.component->fieldTable();
            void* self = p.component;
            const std::string type = p.component->typeName();
            for (auto& [key, value] : p.node->items()) {
                // Build has already used these two keys, and they are not declared fields, so
                // looking them up would refuse every component.
                if (key == "type" || key == "enabled") continue;
                const FieldInfo* field = fields.Find(key);
                if (!field) {
                    err = label_ + ": " + p.where + ": " + type + " has no field '" + key + "'";
                    return false;
                }
                std::string e;
                if (!field->Load(self, value, *this, e)) {
                    err = label_ + ": " + p.where + ": " + type + "." + key + ": " + e;
                    return false;
                }
            }
            std::string e;
            // Checked once per component after all its fields are in, so it sees the final values,
            // including defaults the file did not mention.
            if (!Physics::NumbersInRange(*p.component, &e)) {
                err = label_ + ": " + p.where + ": " + type + "." + e;
                return false;
            }
        }
        return true;
    }

    void Abandon() {
        // Roots first (their children go with them), then whatever is left.
        std::vector<Ref<GameObject>> refs(built_.begin(), built_.end());
        for (auto& r : refs)
            if (GameObject* o = r.get(); o && !o->transform.parent())
                World::Get().DestroyImmediate(o);
        for (auto& r : refs)
            if (GameObject* o = r.get()) World::Get().DestroyImmediate(o);
    }

    void SetTemplateRoot(GameObject* r) { templateRoot_ = r; }
    void AddRoot(GameObject* r) { roots_.push_back(r); }
    const std::vector<GameObject*>& roots() const { return roots_; }

    static GameObject* BuildTemplateInto(std::string_view path, Transform* parent, int depth,
                                         std::string& err) {
        // The templates being built, outermost first: one that holds itself is refused.
        static std::vector<std::string> building;
        // If "a" holds "b" and "b" holds "a", the list is a, b when "a" comes up again, and the
        // message reads "template cycle: a -> b -> a". Templates outside the loop are left out of
        // it.
        if (std::find(building.begin(), building.end(), path) != building.end()) {
            err = "template cycle:";
            auto first = std::find(building.begin(), building.end(), path);
            for (auto it = first; it != building.end(); ++it)
                err += " " + *it + " ->";
            err += " " + std::string(path);
            return nullptr;
        }
        building.emplace_back(path);
        // Takes the path off on every return, so the same template can be used again by a sibling;
        // only nesting within itself is refused.
        struct Pop {
            ~Pop() { building.pop_back(); }
        } pop;
        std::string label;
        // This local pointer keeps the document alive until LoadFields is done with the nodes
        // queued from it.
        auto doc = LoadTemplate(path, label, err);
        if (!doc) return nullptr;
        FileBuilder b(label, depth);
        if (!doc->is_object()) {
            err = label + ": a template holds one object";
            return nullptr;
        }
        GameObject* root = b.Build(*doc, parent, "", err);
        if (root) {
            // Set before the fields load, since '@' references are resolved from this root.
            b.SetTemplateRoot(root);
            if (!b.LoadFields(err)) root = nullptr;
        }
        if (!root) {
            b.Abandon();
            return nullptr;
        }
        return root;
    }

private:
    std::string label_;
    int depth_;
    GameObject* templateRoot_ = nullptr;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> built_;
    std::vector<PendingFields> pending_;
};

bool BuildSceneDoc(const json& doc, const std::string& label, std::string* error) {
    std::string err;
    auto finish = [&](bool ok) {
        if (!ok && error) *error = err;
        return ok;
    };
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        err = label + ": a scene is {\"objects\": [...]}";
        return finish(false);
    }
    FileBuilder b(label, 0);
    for (const json& o : doc["objects"]) {
        GameObject* root = b.Build(o, nullptr, "", err);
        if (!root) {
            b.Abandon();
            return finish(false);
        }
        b.AddRoot(root);
    }
    if (!b.LoadFields(err)) {
        b.Abandon();
        return finish(false);
    }
    // Finishing one root may destroy another, so the roots are held as Refs and one that is gone
    // by its turn is skipped. Nothing is finished before the whole scene has loaded, so a refused
    // scene never has some of its roots finished.
    std::vector<Ref<GameObject>> roots(b.roots().begin(), b.roots().end());
    for (auto& r : roots)
        if (GameObject* o = r.get()) SceneBuilder::FinishBuilding(*o);
    return finish(true);
}

}  // namespace

bool SceneBuilder::LoadSceneList(std::vector<std::string>& names, std::string* error) {
    std::string err;
    auto doc = LoadFile("scenes/index.json", err);
    if (!doc) {
        if (error) *error = err;
        return false;
    }
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        if (error) *error = "scenes/index.json: expected {\"scenes\": [names]}";
        return false;
    }
    // The caller's list is untouched if the file is missing or has the wrong shape. After a bad
    // entry it holds just the names before it, so it is meaningful only when the result is true.
    names.clear();
    for (auto& n : (*doc)["scenes"]) {
        if (!n.is_string() || !IsAssetName(n.get<std::string>())) {
            if (error) *error = "scenes/index.json: a scene name must be a plain name";
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    return true;
}

namespace {
// Counts failed calls of BuildScene, BuildSceneText and BuildTemplate. A nested template that
// fails counts once, through the outer call, because BuildTemplateInto does not count.
size_t refusals = 0;
// Counts a refused build on its way out.
bool Refused() {
    ++refusals;
    return false;
}
}  // namespace

size_t SceneBuilder::RefusedBuilds() {
    return refusals;
}

bool SceneBuilder::BuildScene(std::string_view name, std::string* error) {
    std::string err;
    std::string label = "scenes/" + std::string(name) + ".json";
    if (!IsAssetName(name)) {
        if (error) *error = "scene name '" + std::string(name) + "' is not a plain name";
        return Refused();
    }
    // A scene file is parsed once and kept, as templates are: a scene loaded again (a restart,
    // the menus after a mission) is built from the parsed document.
    static std::map<std::filesystem::path, std::shared_ptr<const json>> parsed;
    // The assets folder is part of the key, so the same scene name under another folder is parsed
    // separately.
    std::filesystem::path key = AssetsDir() / label;
    auto it = parsed.find(key);
    if (it == parsed.end()) {
        auto doc = LoadFile(label, err);
        if (!doc) {
            if (error) *error = err;
            return Refused();
        }
        it = parsed.emplace(key, std::move(doc)).first;
    }
    // Refused() runs only when the build returned false, and it returns false itself, so the count
    // goes up without changing the result.
    return BuildSceneDoc(*it->second, label, error) || Refused();
}

bool SceneBuilder::BuildSceneText(std::string_view text, std::string_view label,
                                  std::string* error) {
    std::string err;
    auto doc = ReadJson(std::string(label), std::string(text), err);
    if (!doc) {
        if (error) *error = err;
        return Refused();
    }
    return BuildSceneDoc(*doc, std::string(label), error) || Refused();
}

GameObject* SceneBuilder::BuildTemplate(std::string_view path, Transform* parent,
                                        std::string* error) {
    std::string err;
    // The root is returned still marked as building; FinishBuilding has not been called on it. On
    // failure, whatever was made under `parent` is already destroyed.
    GameObject* root = FileBuilder::BuildTemplateInto(path, parent, 0, err);
    if (!root) {
        Refused();
        if (error) *error = err;
    }
    return root;
}

namespace {

// One object of a file and what it nests: its own tag and active flag win over its template's.
bool CountTagsIn(const json& node, bool parentActive, int depth,
                 const std::vector<std::string>& tags, std::vector<int>& counts, std::string& err) {
    if (!node.is_object()) return true;
    // Nothing here tracks the templates being visited, so this limit is also what ends a template
    // that contains itself.
    if (depth > kMaxTemplateDepth) {
        err = "templates nest too deep";
        return false;
    }
    std::shared_ptr<const json> inner;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) {
        std::string label;
        inner = LoadTemplate(t->get<std::string>(), label, err);
        if (!inner) return false;
    }
    // Looks in the object first and then in its template, as Build does by applying the object's
    // keys last.
    auto own = [&](const char* key) -> const json* {
        if (auto it = node.find(key); it != node.end()) return &*it;
        if (inner && inner->is_object())
            if (auto it = inner->find(key); it != inner->end()) return &*it;
        return nullptr;
    };
    const json* active = own("active");
    // A missing flag counts as active. Below an inactive object nothing is counted, but the walk
    // goes on, so a broken template there is still reported.
    const bool on = parentActive && !(active && active->is_boolean() && !active->get<bool>());
    if (const json* tag = own("tag"); on && tag && tag->is_string())
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == tag->get_ref<const std::string&>()) ++counts[i];
    // Template children and the object's own children both end up under the built object, so both
    // are walked. Only stepping into the template's children adds a level to `depth`.
    for (const json* from : {inner.get(), &node}) {
        if (!from || !from->is_object()) continue;
        auto children = from->find("children");
        if (children == from->end() || !children->is_array()) continue;
        for (const json& child : *children)
            if (!CountTagsIn(child, on, depth + (from == &node ? 0 : 1), tags, counts, err))
                return false;
    }
    return true;
}

}  // namespace

// Works on the parsed documents and creates no objects. The result has one count per entry of
// `tags`, in the same order: for {"Enemy", "Door"} and a template with two active enemies it is
// {2, 0}. A failure gives an empty vector, not zeros.
std::vector<int> CountActiveTags(std::string_view templatePath,
                                 const std::vector<std::string>& tags, std::string* error) {
    const std::string_view path = templatePath;
    std::string err, label;
    std::vector<int> counts(tags.size(), 0);
    auto doc = LoadTemplate(path, label, err);
    if (!doc || !CountTagsIn(*doc, true, 0, tags, counts, err)) {
        if (error) *error = label + ": " + err;
        return {};
    }
    return counts;
}

void SceneBuilder::DefineTemplate(std::string_view path, std::string_view json) {
    // The text is stored unparsed, so a mistake in it shows up only when the template is first
    // used. Erasing the cached document makes the next load read the new text; objects already
    // built keep what they have.
    Defined()[std::string(path)] = std::string(json);
    Cache().erase(std::string(path));
}

void SceneBuilder::ReleaseUnused() {
    // Drops every parsed template, but not the defined texts or the parsed scenes. A template
    // needed again is parsed anew from its definition or file.
    Cache().clear();
}

void SceneBuilder::FinishBuilding(GameObject& root) {
    World::Get().FinishBuilding(root);
}
void SceneBuilder::SetBuilding(GameObject& o, bool on) {
    o.SetBuilding(on);
}
void SceneBuilder::SetActiveWhileBuilding(GameObject& o, bool on) {
    o.SetActiveWhileBuilding(on);
}
void SceneBuilder::SetEnabledWhileBuilding(Component& c, bool on) {
    c.SetEnabledWhileBuilding(on);
}

size_t SceneBuilder::CachedTemplateCount() {
    return Cache().size();
}

}  // namespace eng
