/*
 * Turns the JSON weapon list into rows and answers lookups on them. Get loads the file into one
 * shared table and hands out a reference to it; Parse does the checking and clamps the numbers, so
 * the lookups need no range checks of their own. Row order carries meaning: a row's place gives
 * its number, and a grenade can only be the last row, which grenadeNumber and gunCount rely on.
 * Pointers from Find point into the shared rows, so they go stale when Get reloads for another
 * assets folder.
 */
#include "platform/WeaponTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"

namespace plat {

bool WeaponTable::Parse(const std::string& text, WeaponTable& out, std::string& error) {
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // check turns into an ordinary error.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("weapons") ||
        !doc["weapons"].is_array()) {
        error = "not a weapon table (an object with a \"weapons\" array)";
        return false;
    }
    // Rows are gathered in a local table and moved to `out` only after the last one passes, so a
    // failure leaves `out` as it was.
    WeaponTable t;
    for (const auto& row : doc["weapons"]) {
        WeaponStats s;
        // A weapon's number is its place in the list: its slot in the weapon order.
        s.number = static_cast<int>(t.rows_.size()) + 1;
        if (!row.is_object()) {
            error = "weapon " + std::to_string(s.number) + " is not an object";
            return false;
        }
        // A missing key takes its default, but a key of the wrong type, such as a price in quotes,
        // throws and fails the whole table.
        try {
            s.name = row.value("name", "");
            s.gunClass = row.value("class", "");
            s.model = row.value("model", "");
            s.picture = eng::Sprite{row.value("picture", "")};
            s.icon = eng::Sprite{row.value("icon", "")};
            s.price = std::max(0, row.value("price", 0));
            s.damage = row.value("damage", 0.0f);
            s.pellets = std::max(1, row.value("pellets", 1));
            // The floor keeps the interval above zero, so FireRate gives at most 1 / 0.01 = 100
            // shots a second.
            s.fireInterval = std::max(0.01f, row.value("fireInterval", 0.2f));
            s.semiAuto = row.value("semiAuto", false);
            s.spread = std::max(0.0f, row.value("spread", 0.0f));
            // Must follow `spread`, which is its default: a row with spread 2 and no aimSpread
            // gets 2 for both.
            s.aimSpread = std::max(0.0f, row.value("aimSpread", s.spread));
            s.magazine = std::max(0, row.value("magazine", 0));
            s.reserve = std::max(0, row.value("reserve", 0));
            s.reloadTime = std::max(0.0f, row.value("reloadTime", 0.0f));
            s.range = std::max(0.0f, row.value("range", 100.0f));
            s.zoom = std::clamp(row.value("zoom", 1.0f), 0.1f, 1.0f);
            s.sound = row.value("sound", "");
        } catch (const nlohmann::json::exception& e) {
            error = "weapon " + std::to_string(s.number) + ": " + e.what();
            return false;
        }
        // Unnamed rows are not compared, so several may stand in one table.
        if (!s.name.empty() && t.Find(s.name)) {
            error = "weapon " + std::to_string(s.number) + ": '" + s.name + "' is listed twice";
            return false;
        }
        // Asks whether the last accepted row is the grenade; if so, whatever follows is refused, a
        // second grenade included.
        if (t.grenadeNumber()) {
            error = "weapon " + std::to_string(s.number) +
                    " comes after the grenade, which is "
                    "the last row: put the guns before it";
            return false;
        }
        t.rows_.push_back(std::move(s));
    }
    out = std::move(t);
    return true;
}

const WeaponTable& WeaponTable::Get() {
    // Read once per assets folder: a game plays one, a test may switch to a copy.
    static WeaponTable table;
    static std::filesystem::path readFrom;
    static bool read = false;
    const std::filesystem::path dir = eng::AssetsDir();
    if (read && dir == readFrom) return table;
    // Set before the file is opened, so a failed read is logged once and not repeated on later
    // calls for the same folder.
    read = true;
    readFrom = dir;
    // Emptied first because Parse leaves its output alone on failure; otherwise the previous
    // folder's rows would stay.
    table = WeaponTable();
    const auto path = dir / "weapons.json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in)
        eng::Log::Error("weapon table: cannot read " + path.string());
    else if (!Parse(text.str(), table, error))
        eng::Log::Error("weapon table: " + path.string() + ": " + error);
    return table;
}

int WeaponTable::grenadeNumber() const {
    return !rows_.empty() && rows_.back().gunClass == "grenade" ? rows_.back().number : 0;
}

int WeaponTable::gunCount() const {
    // With 12 rows, the last a grenade, this gives 11; without a grenade each row counts as a gun.
    return static_cast<int>(rows_.size()) - (grenadeNumber() ? 1 : 0);
}

const WeaponStats* WeaponTable::Find(int number) const {
    for (const auto& r : rows_)
        if (r.number == number) return &r;
    return nullptr;
}

const WeaponStats* WeaponTable::Find(const std::string& name) const {
    for (const auto& r : rows_)
        if (r.name == name) return &r;
    return nullptr;
}

bool WeaponTable::StatBars(int number, std::array<float, 4>& bars) const {
    const WeaponStats* w = Find(number);
    if (!w || w->gunClass == "grenade") return false;
    float most[4] = {0, 0, 0, 0};
    for (const auto& r : rows_) {
        // The grenade is left out of the maxima too, so its damage cannot shrink the guns' bars.
        if (r.gunClass == "grenade") continue;
        most[0] = std::max(most[0], r.ShotDamage());
        most[1] = std::max(most[1], r.FireRate());
        most[2] = std::max(most[2], static_cast<float>(r.magazine));
        most[3] = std::max(most[3], r.reloadTime);
    }
    const float own[4] = {w->ShotDamage(), w->FireRate(), static_cast<float>(w->magazine),
                          w->reloadTime};
    // A gun with 30 rounds beside a largest magazine of 40 gets 0.75. Where no gun has a value
    // above 0 the bar is 0, which avoids dividing by zero.
    for (int i = 0; i < 4; ++i)
        bars[static_cast<size_t>(i)] = most[i] > 0 ? own[i] / most[i] : 0;
    return true;
}

}  // namespace plat
