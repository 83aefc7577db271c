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

class Component;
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
    // Builds a template's hierarchy without running hooks; FinishBuilding runs them.
    static GameObject* BuildTemplate(std::string_view path, Transform* parent, std::string* error);
    // Runs the hooks of a hierarchy BuildTemplate built, as an instantiation does.
    static void FinishBuilding(GameObject& root);

    // While a file is built, an object's flags change without hooks, which run once the whole
    // file is built (FinishBuilding).
    static void SetBuilding(GameObject& o, bool on);
    static void SetActiveWhileBuilding(GameObject& o, bool on);
    static void SetEnabledWhileBuilding(Component& c, bool on);
    // How many builds of a scene or template have been refused since the process started.
    static size_t RefusedBuilds();
    // Registers template text under a path, in place of a file (tests).
    static void DefineTemplate(std::string_view path, std::string_view json);
    // Drops the parsed template files kept for reuse; the next instantiation reads them again.
    static void ReleaseUnused();
    // How many parsed template files are kept for reuse.
    static size_t CachedTemplateCount();
};

}  // namespace eng
