// A gun is one row of assets/weapons.json: a copy of the assets with a twelfth gun's row, run
// through the generators as `./run pictures` runs them, shows the gun in the inventory, where it
// can be bought and chosen, and the player carries it into a mission.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/detail/scene_loader.h"
#include "engine/ui.h"
#include "frontend/InventoryManager.h"
#include "mission_world.h"
#include "platform/WeaponSet.h"
#include "platform/WeaponTable.h"

namespace mission_test {
namespace {

namespace fs = std::filesystem;

class NewGunTest : public MissionWorld {
protected:
    void SetUp() override {
        MissionWorld::SetUp();
        original_ = eng::AssetsDir();
        copy_ = fs::temp_directory_path() / ("brastion-new-gun-" + std::to_string(::getpid()));
        fs::remove_all(copy_);
        fs::copy(original_, copy_, fs::copy_options::recursive);

        // The one row: before the grenade's, which stays the last.
        const fs::path table = copy_ / "weapons.json";
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(table));
        auto& rows = doc["weapons"];
        nlohmann::json row = {{"name", "Battle Carbine"},
                              {"class", "rifle"},
                              {"model", "BattleCarbine"},
                              {"picture", "gun_battle_carbine"},
                              {"icon", "icon_battle_carbine"},
                              {"price", 16000},
                              {"damage", 40},
                              {"fireInterval", 0.12},
                              {"magazine", 25},
                              {"reserve", 100},
                              {"reloadTime", 2.1},
                              {"sound", "shot_rifle"}};
        rows.insert(rows.end() - 1, row);
        std::ofstream(table) << doc.dump(1);

        const fs::path tools = original_.parent_path() / "tools";
        for (const char* tool : {"make_catalogue.py", "make_models.py", "apply_art.py"}) {
            const std::string cmd =
                "python3 '" + (tools / tool).string() + "' '" + copy_.string() + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        UseAssets(copy_);
    }

    void TearDown() override {
        UseAssets(original_);
        fs::remove_all(copy_);
        MissionWorld::TearDown();
    }

    static void UseAssets(const fs::path& dir) {
        eng::SetAssetsDir(dir);
        eng::SceneBuilder::ReleaseUnused();
        Constants::ResetToInitial();
    }

    fs::path original_, copy_;
};

TEST_F(NewGunTest, ATwelfthRowIsAGunToBuyChooseAndCarry) {
    const plat::WeaponTable& table = plat::WeaponTable::Get();
    ASSERT_EQ(table.gunCount(), 12);
    EXPECT_EQ(table.grenadeNumber(), 13);
    EXPECT_EQ(Constants::gunsImagesArray.size(), 12u);
    EXPECT_TRUE(fs::exists(copy_ / "templates/Models/Guns/BattleCarbine.json"));

    // In the inventory: its tile, its display, its name and price.
    store().SetInt("TotalCash", 20000);
    ASSERT_NE(eng::Instantiate("Menus/Inventory"), nullptr);
    Step();
    InventoryManager* inventory = InventoryManager::Instance.get();
    ASSERT_NE(inventory, nullptr);
    ASSERT_EQ(inventory->StoreElements.size(), 12u);
    // The catalogue browses on to it, the last gun, and the list scrolls its tile into view.
    for (int i = 0; i < 11; ++i)
        Console("press NextButton\nframes 1");
    EXPECT_EQ(inventory->_NameText->text, "Battle Carbine");
    Console("press PreviousButton\nframes 1");
    for (const auto& line : Console("press GunTile12"))
        ADD_FAILURE() << line;
    EXPECT_EQ(inventory->_NameText->text, "Battle Carbine");
    EXPECT_EQ(inventory->_PriceText->text, "16000");
    eng::GameObject* display = world().FindIncludingInactive("Display12");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetComponent<eng::Image>()->sprite.name, "gun_battle_carbine");
    EXPECT_EQ(world().FindIncludingInactive("GunTile12")->GetComponent<eng::Image>()->sprite.name,
              "icon_battle_carbine");

    // Bought and chosen as the primary weapon, it is the player's in a mission.
    Console("call InventoryManager.Buy");
    EXPECT_EQ(store().GetInt("TotalCash"), 4000);
    Console("call InventoryManager.SetPrimaryWeapon");
    EXPECT_EQ(store().GetInt("PrimaryWeaponIndex"), 12);
    StartMission(1, 1);
    plat::WeaponSet* weapons = plat::WeaponSet::Find();
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->selected(), 12);
    EXPECT_TRUE(weapons->WeaponAt(12)->carried);
    EXPECT_EQ(weapons->WeaponAt(plat::WeaponSet::GrenadeSlot()), weapons->WeaponAt(13));
    EXPECT_EQ(Console("print weapon"),
              (std::vector<std::string>{"weapon 12 Battle Carbine clip=25 ammo=100 "
                                        "reloading=false aiming=false"}));
}

}  // namespace
}  // namespace mission_test
