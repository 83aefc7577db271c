// The scene and template loader: an input is a scene, or (when it names one on its first line,
// "#template PATH") a template built in place of the real one. The project's asset mutations
// come first; libFuzzer's own byte changes come after.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/detail/scene_loader.h"
#include "engine/world.h"
#include "fuzz/mutators.h"
#include "fuzz/targets/fuzz_target.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

const std::vector<fuzzing::AssetFile>& Files() {
    static const auto files = fuzzing::Corpus();
    return files;
}

void RunFrames(int n) {
    for (int i = 0; i < n; ++i)
        eng::World::Get().RunFrame(1.0f / 60);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartGameOnce();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string templatePath;
    if (text.starts_with("#template ")) {
        // The prefix is 10 characters long: "#template A\nxyz" has its newline at 11, which gives
        // the path "A" and the body "xyz". Without a newline the rest is the path and the body is
        // empty.
        size_t end = text.find('\n');
        templatePath = text.substr(10, end == std::string::npos ? std::string::npos : end - 10);
        text = end == std::string::npos ? "" : text.substr(end + 1);
    }
    std::string error;
    const fuzzing::AssetFile* real = nullptr;
    for (auto& f : Files())
        if (!templatePath.empty() && f.templatePath == templatePath) real = &f;
    // A path that matches no corpus template leaves `real` null, and the body is built as a scene.
    if (!real) {
        if (eng::SceneBuilder::BuildSceneText(text, "fuzz scene", &error)) RunFrames(3);
    } else {
        eng::SceneBuilder::DefineTemplate(real->templatePath, text);
        if (eng::World::Get().Instantiate(eng::TemplateRef{real->templatePath})) RunFrames(3);
        eng::SceneBuilder::DefineTemplate(real->templatePath, real->text);
    }
    eng::World::Get().Clear();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned seed) {
    fuzzing::Rng rng(seed);
    if (fuzzing::Pick(rng, 4) == 0) return LLVMFuzzerMutate(data, size, maxSize);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string head;
    if (text.starts_with("#template ")) {
        size_t end = text.find('\n');
        head = text.substr(0, end == std::string::npos ? text.size() : end + 1);
        text = text.substr(head.size());
    }
    for (size_t n = 1 + fuzzing::Pick(rng, 3); n > 0; --n)
        fuzzing::Mutate(text, rng);
    text = head + text;
    // The cut falls on the tail and keeps the copy below within the buffer's `maxSize` bytes.
    if (text.size() > maxSize) text.resize(maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}
