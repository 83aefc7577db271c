// The automation console: an input is a script, run line by line on the live game; a bad line
// is refused and the script goes on. The project's line generator (words from the real assets)
// mutates scripts; libFuzzer's byte changes come after.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/console.h"
#include "engine/world.h"
#include "fuzz/mutators.h"
#include "fuzz/targets/fuzz_target.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {
const fuzzing::Vocabulary& Words() {
    static const auto v = fuzzing::BuildVocabulary(fuzzing::Corpus());
    return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::StartGameOnce();
    eng::Console::Context ctx;
    ctx.out = [](std::string_view) {};
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(lines, line) && ctx.line < 200;) {
        ++ctx.line;
        std::string error;
        eng::Console::RunLine(line, ctx, error);
    }
    // Each script starts from scene 0 as a fresh run does.
    eng::World::Get().Clear();
    eng::World::Get().LoadSceneNow(0);
    eng::World::Get().RunFrame(1.0f / 60);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned seed) {
    fuzzing::StartGameOnce();
    fuzzing::Rng rng(seed);
    if (fuzzing::Pick(rng, 5) == 0) return LLVMFuzzerMutate(data, size, maxSize);
    std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::string line = fuzzing::ConsoleLine(Words(), rng);
    size_t at = fuzzing::Pick(rng, lines.size() + 1);
    if (!lines.empty() && fuzzing::Pick(rng, 2) == 0)
        lines[std::min(at, lines.size() - 1)] = line;
    else
        lines.insert(lines.begin() + long(at), line);
    std::string out;
    for (auto& l : lines)
        out += l + "\n";
    if (out.size() > maxSize) out.resize(maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
