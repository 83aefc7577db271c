// Builds scenes and templates from their JSON files.
//
// A file that does not parse, names an unknown class or field, or holds a reference that does not
// resolve is refused with "<file>: <object path>: <reason>"; nothing of it stays in the world.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;
class Transform;

class SceneBuilder {
public:
    // The scene list, assets/scenes/index.json: {"scenes": ["MainMenu", ...]}.
    static bool LoadSceneList(std::vector<std::string>& names, std::string* error);
    // Builds assets/scenes/<name>.json into the world; hooks run as it completes.
    static bool BuildScene(std::string_view name, std::string* error);
    // Builds scene text (tests); `label` names it in errors.
    static bool BuildSceneText(std::string_view json, std::string_view label, std::string* error);
    // Builds a template's hierarchy without running hooks; World::FinishBuilding runs them.
    static GameObject* BuildTemplate(std::string_view path, Transform* parent, std::string* error);
    // How many objects of a template's hierarchy (nested templates included) carry each of
    // `tags` and would be active once built, in the order of `tags`: what a search by tag would
    // find after instantiating it, read from the files without building anything. Empty, with
    // the reason in `error`, when a file cannot be read.
    static std::vector<int> CountActiveTags(std::string_view path,
                                            const std::vector<std::string>& tags,
                                            std::string* error);
    // Registers template text under a path, in place of a file (tests).
    static void DefineTemplate(std::string_view path, std::string_view json);
    // Drops the parsed template files kept for reuse; the next instantiation reads them again.
    static void ReleaseUnused();
    // How many parsed template files are kept for reuse.
    static size_t CachedTemplateCount();
};

}  // namespace eng
