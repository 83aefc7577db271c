// The survival controller: the player armed and the session record reset when the run starts,
// the HUD weapon icon, and the end of the run when the player dies.
#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/progress_store.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
#include "platform/hooks.h"
#include "survival_world.h"

namespace survival_test {
namespace {

class GameManagerSurvivalTest : public SurvivalWorld {
protected:
    const eng::Sprite* Icon() {
        eng::GameObject* o = world().FindWithTag("WeaponImage");
        auto* image = o ? o->GetComponent<eng::Image>() : nullptr;
        return image ? &image->sprite : nullptr;
    }
    bool Shown(const char* name) {
        eng::GameObject* o = world().FindIncludingInactive(name);
        return o && o->activeInHierarchy();
    }
};

TEST_F(GameManagerSurvivalTest, StartsTheRunArmedWithTheCountersReset) {
    store().SetInt("PrimaryWeaponIndex", 3);
    store().SetInt("SecondaryWeaponIndex", 5);
    store().SetInt("PlayerLock2", 1);  // both bought
    store().SetInt("PlayerLock4", 1);
    store().SetInt("TotalGranades", 2);
    Constants::allEnemiesDead = Constants::allTargetsDestroyed = true;
    Constants::allPickupsCollected = Constants::allHostagesSaved = true;
    Constants::enemiesLeft = 9;
    Constants::targetsToDestroy = 4;
    Constants::hostagesLeft = -7;  // left over from a mission
    StartSurvival();
    ASSERT_NE(manager(), nullptr);

    // No "Flesh", "Explodeable" or "npcMove" objects in the arena: the counts are 0 and the
    // hostages as they were.
    EXPECT_FALSE(Constants::allEnemiesDead || Constants::allTargetsDestroyed ||
                 Constants::allPickupsCollected || Constants::allHostagesSaved);
    EXPECT_EQ(Constants::enemiesLeft, 0);
    EXPECT_EQ(Constants::targetsToDestroy, 0);
    EXPECT_EQ(Constants::hostagesLeft, -7);

    EXPECT_EQ(Constants::currentWeapon, 3);
    plat::PlayerBody* player = plat::PlayerBody::Find();
    ASSERT_NE(player, nullptr);
    plat::WeaponSet* weapons = player->weaponSet();
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->WeaponAt(plat::WeaponSet::GrenadeSlot())->ammo, 2);
    for (int slot = 1; slot < plat::WeaponSet::GrenadeSlot(); ++slot)
        EXPECT_EQ(weapons->WeaponAt(slot)->carried, slot == 3 || slot == 5) << slot;
    EXPECT_EQ(weapons->firstWeapon, 3);

    EXPECT_TRUE(Shown("Environment"));
    EXPECT_TRUE(Shown("PlayerObj"));
    EXPECT_TRUE(eng::Screen::fullScreen());
    EXPECT_EQ(eng::Screen::width(), 1280);
    EXPECT_EQ(eng::Screen::height(), 720);
    EXPECT_EQ(Console("print volume mainmenu"),
              (std::vector<std::string>{"volume mainmenu = 0.045"}));
}

// Weapon number n shows entry n - 1 of the icon list; a number without an icon (0, the grenade)
// leaves the icon as it was.
TEST_F(GameManagerSurvivalTest, AWeaponSwitchShowsThatWeaponsIcon) {
    for (size_t i = 0; i < Constants::gunsImagesArray.size(); ++i)
        Constants::gunsImagesArray[i] = eng::Sprite{"gun" + std::to_string(i)};
    ChooseGuns(1, 4);
    store().SetInt("PlayerLock3", 1);
    StartSurvival();
    ASSERT_NE(Icon(), nullptr);
    EXPECT_EQ(Icon()->name, "gun0");
    Console("weapon-switch 4");
    EXPECT_EQ(Constants::currentWeapon, 4);
    EXPECT_EQ(Icon()->name, "gun3");
    plat::Hooks().weaponSwitch.Run(0);
    EXPECT_EQ(Constants::currentWeapon, 0);
    EXPECT_EQ(Icon()->name, "gun3");
}

// The player's death 20 seconds into wave 3: the player, the HUD and the camera rig go at once
// behind the cover panel; the fail screen opens 1.5 seconds later; the cash of waves 1 and 2
// stays stored. A second report opens no second screen.
TEST_F(GameManagerSurvivalTest, ThePlayersDeathEndsTheRunBehindTheCover) {
    store().SetInt("TotalCash", 3000);
    StartSurvival();
    plat::PlayerBody::Find()->hitPoints = 1e9f;  // the waves' fire does not end the run first
    Wait(5.05);
    Console("enemy-death all");
    Wait(12.1);
    Console("enemy-death all");
    Wait(12 + 20);
    EXPECT_EQ(waves()->wave(), 3);
    ClearTrace();
    Console("player-death");
    EXPECT_FALSE(Shown("Player"));
    EXPECT_FALSE(Shown("HUD"));
    EXPECT_TRUE(Shown("LoadingPanel"));
    EXPECT_EQ(world().FindWithTag("MainCamera"), nullptr);
    manager()->FailMenu();
    Wait(1.45);
    EXPECT_EQ(Opened("Menus/LevelFailMenu"), 0);
    Wait(0.1);
    EXPECT_EQ(Opened("Menus/LevelFailMenu"), 1);
    EXPECT_FALSE(Shown("LoadingPanel"));
    EXPECT_EQ(Cash(), 3000 + 600 + 700);
    Wait(5);
    EXPECT_EQ(Opened("Menus/LevelFailMenu"), 1);
}

TEST_F(GameManagerSurvivalTest, ADeathWhilePlayIsStoppedOpensTheFailScreenWhenPlayResumes) {
    StartSurvival();
    eng::Time::SetTimeScale(0);
    Console("player-death");
    EXPECT_FALSE(Shown("Player"));
    Wait(10);
    EXPECT_EQ(Opened("Menus/LevelFailMenu"), 0);
    eng::Time::SetTimeScale(1);
    Wait(1.55);
    EXPECT_EQ(Opened("Menus/LevelFailMenu"), 1);
}

}  // namespace
}  // namespace survival_test
