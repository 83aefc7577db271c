/*
 * Fills the mission briefing from the level and chapter held in Constants each time the panel is
 * enabled, and publishes the bonus table when the panel is created. Bonus and text are looked up
 * by level number minus one. The objectives line is worked out separately: tagged objects in the
 * level's template are counted, the counts the chapter and level do not require are dropped, and
 * the rest are joined into one sentence.
 */
#include "frontend/MissionsPanelScript.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "frontend/BriefingWeapons.h"
#include "state/Constants.h"
#include "state/MissionBonus.h"
#include "state/MissionTables.h"
#include "state/Names.h"

BRASTION_COMPONENT(MissionsPanelScript)

// Briefing texts, entry n - 1 for level n.
const std::vector<std::string> MissionsPanelScript::kDescription = {
    "Hi commando! You have entered the enemy site. go get all enemy personnel.",
    "Commando you have done astonishing job! Now move to the next military base and make your best "
    "headshots.",
    "Nice job commander! Do you remember you tough training? Well, commando, now is the time to "
    "threshold of wiping out terrorists.",
    "You proved yourself! We are giving you an opportunity of fighting in highly tough and "
    "challenging territory of terrorists. Do you job done!",
    "Commander you are highly motivated and trained but make you sure you want to do this "
    "dangerous mission. Be careful commander!",
    "Commando! This is highly covert mission to take down enemy. Military cannot afford your "
    "getting killed.",
    "Well done! Commander you have proved yourself one-man army. Now eliminate the leftover highly "
    "advanced soldiers.",
    "Enemy are equipped with advanced weaponry and highly advance visionary. Revise your training "
    "and make best of your headcounts.",
    "Enemy are coming! You can abort mission and come back are be daring and do whatever it takes "
    "to come over these enemy.",
    "Commander you did splendid job! Now there is task of getting into enemy’s military base. But "
    "make sure now enemy is breathing there.",
    "Soldier you are going into highly militarized territory of enemy who took hostages. Your "
    "mission is to save hostage and eliminate targets.",
    "Brave! We have another challenging mission of saving innocent hostages. Go get them!",
    "At deserted military base enemy has captured our soldiers. Your mission is to get them back "
    "alive or your mission is failed!!",
    "Enemy has kidnaped our officers from military base. They took them in their territory. They "
    "are high in number and equipped with modern weaponry.",
    "Commander! Your experience of doing job all alone is applauded. We have offered you an "
    "impossible mission of surgical strike.",
    "Assassin! You assigned highly covert mission that conventional forces can’t touch. Go get "
    "those thugs! Destroy all their military assets and save possible hostages",
    "Vantrel! We have heard terrorists are planning to attack. Well, you got to make sure of their "
    "military assets’ destruction.",
    "You have done marvelous job! Now quite a challenging mission of assassinating the terrorists, "
    "demolishing their safe havens and save hostages!",
    "It’s time to fight terrorists in their safe havens. Safe havens are highly guarded with "
    "special forces. Eliminate these forces and demolish them all!",
    "Mission of thrashing! No mercy! Eliminate every single enemy’s soldier and abolish their "
    "havens.",
};

void MissionsPanelScript::Created() {
    Instance = this;
    MissionBonus::Publish(missionBonusCash);
}

void MissionsPanelScript::Enabled() {
    BriefingWeapons::Normalise(primaryWeapon_, secondaryWeapon_);
    // Level 1 gives entry 0, and level 0 gives -1, which the range test below turns away. The
    // saturating add keeps the lowest int from wrapping round to a large index.
    currentLevel_ = eng::SaturatingAdd(Constants::selectedLevel, -1);
    if (imagePanel) imagePanel->sprite = levelSprite;
    size_t i = static_cast<size_t>(currentLevel_);
    // The sign is tested first because a negative entry cast to size_t becomes a huge number. Both
    // lengths are tested because the bonus table and the texts are separate lists that can come to
    // differ when levels are added.
    if (currentLevel_ >= 0 && i < missionBonusCash.size() && i < kDescription.size()) {
        if (bonusCashText) bonusCashText->text = std::to_string(missionBonusCash[i]);
        if (descriptionText) descriptionText->text = kDescription[i];
    } else {
        // The bonus and text already on the panel stay as they were; the weapons and objectives
        // below are still filled in.
        eng::Log::Warning("no briefing for level " + std::to_string(Constants::selectedLevel));
    }
    BriefingWeapons::Show(primaryImage.get(), secondaryImage.get(), primaryWeaponText.get(),
                          secondaryWeaponText.get());
    // Unlike the bonus and text, this line is overwritten even for a level out of range, which
    // gives an empty string and so clears it.
    if (objectivesText)
        objectivesText->text = ObjectivesOf(Constants::selectedLevel, Constants::chapterToLoad);
}

std::optional<MissionsPanelScript::LevelCounts> MissionsPanelScript::CountObjectives(
    const std::string& templatePath, int level) {
    // The order matters: the counts are read back by position, with enemies at 0, standing targets
    // at 1, hostages at 2 and spawner markers from 3 on. A tag added ahead of the spawners shifts
    // those positions.
    std::vector<std::string> tags = {names::tags::kEnemy, names::tags::kExplodeable,
                                     names::tags::kHostage};
    for (const char* spawner : missions::kSpawnerTags)
        tags.emplace_back(spawner);
    std::string error;
    const std::vector<int> n = eng::CountActiveTags(templatePath, tags, &error);
    // An empty list means the template could not be read, so this test must come before the fixed
    // positions are used.
    if (n.empty()) {
        eng::Log::Warning("briefing objectives: " + error);
        return std::nullopt;
    }
    // Intel is the one count not taken from the template; it comes from the level number.
    LevelCounts counts{n[0], n[1], n[2], Constants::InitialPickups(level)};
    // Each spawner marker counts as one target. With one target standing and two spawner tags
    // found once each, targets goes from 1 to 3.
    for (size_t k = 3; k < n.size(); ++k)
        counts.targets += n[k];
    return counts;
}

std::string MissionsPanelScript::DescribeObjectives(const LevelCounts& counts, int chapter,
                                                    int level) {
    const missions::Objectives need = missions::RequiredObjectives(chapter, level);
    std::string out;
    // Skips a goal that is not required or has nothing to count, and picks the separator by
    // whether anything was written yet, so the heading comes before whichever goal is first. With
    // no enemies, one target and two hostages, all required, the line reads "Objectives: destroy 1
    // target, rescue 2 hostages".
    auto add = [&out](bool required, int count, const char* verb, const char* one,
                      const char* many) {
        if (!required || count <= 0) return;
        out += out.empty() ? "Objectives: " : ", ";
        out += std::string(verb) + " " + std::to_string(count) + " " + (count == 1 ? one : many);
    };
    add(need.enemies, counts.enemies, "eliminate", "enemy", "enemies");
    add(need.targets, counts.targets, "destroy", "target", "targets");
    add(need.hostages, counts.hostages, "rescue", "hostage", "hostages");
    add(need.intel, counts.intel, "collect", "intel item", "intel items");
    return out;
}

std::string MissionsPanelScript::ObjectivesOf(int level, int chapter) {
    // Keeps a template path from being built for a level outside 1 to kLevels.
    if (level < 1 || level > missions::kLevels) return "";
    const auto counts = CountObjectives(names::templates::Level(level), level);
    // A template that could not be read was already logged while counting; here it only leaves the
    // line empty.
    return counts ? DescribeObjectives(*counts, chapter, level) : "";
}

void MissionsPanelScript::ForgetBonusTable() {
    MissionBonus::Forget();
    Instance = nullptr;
}
