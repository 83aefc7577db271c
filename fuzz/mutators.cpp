/*
 * Makes edge-case and malformed input out of the game's real assets. Corpus loads the scene and
 * template texts; Mutate then edits one such text in place, while BuildVocabulary walks the parsed
 * corpus and asks the running game for more names, which ConsoleLine joins into commands. Random
 * choices come only from the Rng the caller passes in, and nothing here keeps state between calls.
 */
#include "fuzz/mutators.h"

#include <fstream>
#include <sstream>

#include "engine/assets.h"
#include "engine/console.h"
#include "engine/world.h"

namespace fs = std::filesystem;

namespace fuzzing {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<AssetFile> Corpus() {
    std::vector<AssetFile> files;
    const fs::path root = eng::AssetsDir();
    for (auto& e : fs::directory_iterator(root / "scenes"))
        if (e.path().extension() == ".json" && e.path().stem() != "index")
            files.push_back({"", ReadText(e.path())});
    for (auto& e : fs::recursive_directory_iterator(root / "templates"))
        if (e.path().extension() == ".json") {
            // Template names are paths below the templates folder without the extension:
            // templates/Menu/MainMenu.json becomes Menu/MainMenu.
            std::string rel =
                fs::relative(e.path(), root / "templates").replace_extension().string();
            files.push_back({rel, ReadText(e.path())});
        }
    std::sort(files.begin(), files.end(), [](const AssetFile& a, const AssetFile& b) {
        return a.templatePath < b.templatePath;
    });
    return files;
}

// Draws evenly from 0 to n - 1. For n = 0, where n - 1 would wrap to the largest size_t, it
// returns 0 without drawing, so a caller must still rule out an empty list before indexing with
// the result.
size_t Pick(Rng& rng, size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
}

// Many of these sit at or just past numeric limits: 2147483647 is the largest 32-bit int and
// 2147483648 one more, 1e39 overflows a float but not a double, and 1e400 overflows both.
const std::vector<std::string> kNumbers = {"0",
                                           "-0",
                                           "1",
                                           "-1",
                                           "2",
                                           "20",
                                           "21",
                                           "255",
                                           "2147483647",
                                           "-2147483648",
                                           "2147483648",
                                           "-2147483649",
                                           "4294967297",
                                           "1e400",
                                           "-1e400",
                                           "1e39",
                                           "-1e39",
                                           "1e-45",
                                           "0.5",
                                           "-0.5",
                                           "3.4e38",
                                           "1e308",
                                           "9223372036854775807",
                                           "18446744073709551616"};
// Each entry is JSON text with its own quotes where it needs them, so the unquoted ones (null,
// true, [], {}) can change the type of the value they replace.
const std::vector<std::string> kStrings = {"\"\"",         "\"../x\"",  "\"/etc/passwd\"",
                                           "\"@Nowhere\"", "\"@\"",     "\"@..\"",
                                           "\"\\u0000\"",  "\"a/b/c\"", "null",
                                           "true",         "[]",        "{}"};

// Replaces the number or string token at or after `at` by `with`.
void ReplaceToken(std::string& s, size_t at, bool number, const std::string& with) {
    auto isNum = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e'; };
    // The search goes by characters, not by JSON structure, so a digit inside a name counts as a
    // number. With nothing to find from the offset on, the text stays unchanged.
    size_t start = number ? s.find_first_of("-0123456789", at) : s.find('"', at);
    if (start == std::string::npos) return;
    size_t end = start + 1;
    if (number) {
        while (end < s.size() && isNum(s[end]))
            ++end;
    } else {
        while (end < s.size() && s[end] != '"')
            end += s[end] == '\\' ? 2 : 1;
        // The + 1 takes in the closing quote. An unclosed string, or one ending in a backslash,
        // would put end past the text, and the min brings it back to the size.
        end = std::min(end + 1, s.size());
    }
    s.replace(start, end - start, with);
}

// Draws an offset and one of ten kinds of change. A kind that has to find a token or key leaves
// the text alone when its search fails.
void Mutate(std::string& s, Rng& rng) {
    // An earlier cut at offset 0 can leave nothing; the braces make sure there is a character at
    // the offset.
    if (s.empty()) s = "{}";
    size_t at = Pick(rng, s.size());
    switch (Pick(rng, 10)) {
        case 0:
            s[at] = char(s[at] ^ (1 << Pick(rng, 8)));
            break;
        case 1:
            ReplaceToken(s, at, true, PickOf(rng, kNumbers));
            break;
        case 2:
            ReplaceToken(s, at, false, PickOf(rng, kStrings));
            break;
        case 3:
            s.erase(at, 1 + Pick(rng, 32));
            break;
        case 4: {
            size_t n = std::min(s.size() - at, 1 + Pick(rng, 256));
            s.insert(Pick(rng, s.size()), s.substr(at, n));
            break;
        }
        case 5:
            s.insert(at, 1, "{}[],:\"0123456789-e.@/"[Pick(rng, 22)]);
            break;
        case 6:
            s.resize(at);
            break;
        case 7: {  // a value nested deep
            size_t depth = PickOf(rng, std::vector<size_t>{8, 300, 20000});
            // The brackets balance, so the nesting itself is well formed: a depth of 2 would put
            // [[1]] where the number stood.
            ReplaceToken(s, at, true, std::string(depth, '[') + "1" + std::string(depth, ']'));
            break;
        }
        case 8: {  // children nested deep
            size_t pos = s.find("\"children\": [", at);
            if (pos == std::string::npos) pos = s.find("\"children\": [");
            if (pos == std::string::npos) break;
            size_t depth = PickOf(rng, std::vector<size_t>{10, 70, 5000});
            std::string open, close;
            for (size_t i = 0; i < depth; ++i) {
                open += R"({"name": "d", "children": [)";
                close += "]}";
            }
            // 13 is the length of the key, colon, space and bracket searched for, so the nest
            // becomes the list's first child and the comma parts it from the next.
            s.insert(pos + 13, open + close + ",");
            break;
        }
        default: {  // a component's field set to an interesting value
            size_t pos = s.find("\"type\": ", at);
            if (pos == std::string::npos) break;
            size_t comma = s.find(',', pos);
            if (comma == std::string::npos) break;
            // The token to replace and its replacement are drawn separately, so a string may land
            // where a number was.
            ReplaceToken(s, comma, Pick(rng, 2) == 0,
                         Pick(rng, 2) ? PickOf(rng, kNumbers) : PickOf(rng, kStrings));
            break;
        }
    }
}

// Visits every nested value. The keys in `seen` start with a kind letter, so a word is listed once
// per kind: an object and a tag both called Player are remembered as oPlayer and tPlayer and reach
// both lists.
void Collect(const nlohmann::json& j, Vocabulary& v, std::set<std::string>& seen) {
    auto add = [&](const char* kind, std::vector<std::string>& to, const std::string& s) {
        if (seen.insert(kind + s).second) to.push_back(s);
    };
    if (j.is_object()) {
        if (j.contains("name") && j["name"].is_string()) add("o", v.objects, j["name"]);
        if (j.contains("tag") && j["tag"].is_string()) add("t", v.tags, j["tag"]);
        if (j.contains("call") && j["call"].is_string()) add("c", v.calls, j["call"]);
        if (j.contains("type") && j["type"].is_string())
            for (auto& [k, value] : j.items())
                if (k != "type") add("f", v.fields, j["type"].get<std::string>() + "." + k);
        for (auto& [k, value] : j.items())
            Collect(value, v, seen);
    } else if (j.is_array()) {
        for (auto& value : j)
            Collect(value, v, seen);
    }
}

Vocabulary BuildVocabulary(const std::vector<AssetFile>& corpus) {
    Vocabulary v;
    std::set<std::string> seen;
    for (auto& f : corpus)
        Collect(nlohmann::json::parse(f.text, nullptr, false), v, seen);
    v.scenes = eng::World::Get().sceneNames();
    eng::Console::Context ctx;
    ctx.out = [&](std::string_view line) {
        // "Constants.<field> = <value>"
        if (line.starts_with("Constants."))
            v.constants.emplace_back(line.substr(0, line.find(' ')));
    };
    std::string error;
    eng::Console::RunLine("print constants", ctx, error);
    return v;
}

// Draws evenly among four groups: edge numbers, words that are not plain numbers, JSON fragments,
// and a mix of lists, vectors, names and an unclosed quote.
std::string ConsoleValue(Rng& rng) {
    switch (Pick(rng, 4)) {
        case 0:
            return PickOf(rng, kNumbers);
        case 1:
            return PickOf(rng, std::vector<std::string>{"nan", "inf", "-inf", "1x", "0x10"});
        case 2:
            return PickOf(rng, kStrings);
        default:
            return PickOf(rng, std::vector<std::string>{"[1 2]", "[]", "(1 2 3)", "(1 nan 3)",
                                                        "none", "Player", "\"x",
                                                        "[1 2 3 4 5 6 7 "
                                                        "8 9 10 11 12 13 14 15 16 17 18 19 20]"});
    }
}

std::string ConsoleLine(const Vocabulary& v, Rng& rng) {
    // PickOf needs at least one entry, and a list can be empty when the assets hold no such word;
    // x then fills the place.
    auto any = [&](const std::vector<std::string>& words) {
        return words.empty() ? std::string("x") : PickOf(rng, words);
    };
    switch (Pick(rng, 22)) {
        case 0:
            return "frames " + std::to_string(Pick(rng, 6));
        case 1:
            return "wait " + any({"0", "0.1", "0.5", "1", "2.5"});
        case 2:
            return "load " + (Pick(rng, 2) ? any(v.scenes) : ConsoleValue(rng));
        case 3:
            return "call " + any(v.calls) + (Pick(rng, 2) ? " " + ConsoleValue(rng) : "");
        case 4:
            return "press " + any(v.objects);
        case 5:
            return "key " + any({"escape", "space"});
        case 6:
            return "set store " + any(v.storeKeys) + " " + ConsoleValue(rng);
        case 7:
            return "set " + any(v.fields) + " " + ConsoleValue(rng);
        case 8:
            return "set " + any(v.constants) + " " + ConsoleValue(rng);
        // Pick(rng, 3) is 0 one time in three, and only then does an extra argument follow.
        case 9:
            return "print " + any({"constants", "store", "scene", "timescale", "player"}) +
                   (Pick(rng, 3) ? "" : " " + ConsoleValue(rng));
        case 10:
            return "print " + any({"tag ", "object ", "text ", "transform "}) + any(v.objects);
        case 11:
            return "print field " + any(v.fields);
        case 12:
            return "enemy-death " + any({"", "1", "3", "all", "0", "-1", "2147483648"});
        case 13:
            return any({"hostage-rescue", "hostage-death", "intel-pickup", "player-death",
                        "grenade-throw", "reload", "fire 3", "aim on", "aim off"});
        case 14:
            return "player-damage " + ConsoleValue(rng);
        case 15:
            return "weapon-switch " + ConsoleValue(rng);
        case 16:
            return "target-hit " + ConsoleValue(rng) + (Pick(rng, 2) ? " all" : "");
        case 17:
            return "ad-ready " + any({"first", "second"}) + " " + any({"on", "off"});
        case 18:
            return "video-result " + any({"finished", "skipped", "failed"});
        case 19:
            return "print tag " + any(v.tags);
        case 20:
            return "set " + any(v.constants) + " " + PickOf(rng, kNumbers);
        // The length runs from 0 to 11, so an empty line occurs too.
        default: {
            std::string junk;
            for (size_t n = Pick(rng, 12); n > 0; --n)
                junk += " \"#.@-0123456789abcdefg"[Pick(rng, 22)];
            return junk;
        }
    }
}

}  // namespace fuzzing
