// The weapon inventory: the first opening's keys, browsing, buying, the primary and secondary
// flags, the stat bars, and the catalogue shared with the selection menu and the mission scene.
#include <gtest/gtest.h>

#include "engine/time.h"
#include "frontend/InventoryManager.h"
#include "frontend/LevelSelectionListener.h"
#include "frontend/menu_world.h"
#include "platform/WeaponSet.h"

namespace {

// The fixture stores nothing itself. The first opening writes defaults for absent keys, so each
// test has to store its starting values before OpenInventory.
class InventoryTest : public menu_test::MenuWorld {
protected:
    InventoryManager& OpenInventory() { return OpenScreen<InventoryManager>("Menus/Inventory"); }
    // The frame between Destroy and the new opening lets the old menu go first. A reference
    // returned by an earlier OpenInventory belongs to the destroyed screen and must not be used
    // afterwards.
    void Reopen() {
        world().Destroy(world().FindWithTag("InventoryMenu"));
        Step();
        OpenInventory();
    }
    // Despite the key's name, 1 means owned and 0 means locked. The index counts from 0, as in the
    // catalogue.
    void Own(int index) { Store("PlayerLock" + std::to_string(index), 1); }
    // A hidden panel gives an empty string, so one comparison checks both the message and that it
    // is visible.
    std::string DialogueText() { return Shown("DialoguePanel") ? TextOf("DialogueText") : ""; }
};

TEST_F(InventoryTest, FirstOpeningOwnsThePistolMakesItPrimaryAndGivesAGrenade) {
    Store("TotalCash", 3000);  // the main menu's first-run cash
    InventoryManager& inv = OpenInventory();
    EXPECT_EQ(CountTraced("sound: extrabutton"), 1);
    EXPECT_EQ(Stored("TotalCash"), 3000);
    EXPECT_EQ(Stored("PlayerLock0"), 1);
    for (int i = 1; i < 11; ++i) {
        EXPECT_TRUE(store().HasKey("PlayerLock" + std::to_string(i))) << i;
        EXPECT_EQ(Stored("PlayerLock" + std::to_string(i)), 0) << i;
    }
    // Two numberings meet here: the flag PrimaryWeapon0 uses the catalogue index, while
    // PrimaryWeaponIndex stores that index plus 1. A value of -1 means no weapon is chosen.
    EXPECT_EQ(Stored("PrimaryWeaponIndex"), 1);
    EXPECT_EQ(Stored("PrimaryWeapon0"), 1);
    EXPECT_EQ(Stored("SecondaryWeaponIndex"), -1);
    // The spelling is part of the stored key; a corrected one would be a different key, and the
    // pistol step would count as not yet done.
    EXPECT_EQ(Stored("FirsrtTimePistolPrimary"), 1);
    EXPECT_EQ(Stored("FirstGranade"), 1);
    EXPECT_EQ(Stored("TotalGranades"), 1);
    EXPECT_EQ(Stored("SelectedPlayer"), 0);
    EXPECT_EQ(TextOf("WeaponName"), "Pistol");
    EXPECT_EQ(TextOf("WeaponPrice"), "");
    EXPECT_EQ(TextOf("GrenadeCountText"), "1");
    EXPECT_EQ(TextOf("InventoryCashText"), "3000");
    EXPECT_FALSE(inv.isBuy);
    EXPECT_FALSE(Shown("BuyButton"));
    EXPECT_EQ(Object("PrimaryButton").GetComponent<eng::Image>()->sprite.name, "button_primary_on");

    // A second opening gives nothing again, but forgets the secondary choice.
    Store("TotalGranades", 0);
    // No weapon carries the secondary flag, so the 4 has nothing to support it and becomes -1 on
    // opening. The emptied grenade count, in contrast, stays 0, because the gift is marked as
    // given.
    Store("SecondaryWeaponIndex", 4);
    ClearTrace();
    Reopen();
    EXPECT_EQ(CountTraced("sound: extrabutton"), 0);
    EXPECT_EQ(Stored("TotalGranades"), 0);
    EXPECT_EQ(Stored("SecondaryWeaponIndex"), -1);
}

TEST_F(InventoryTest, OpeningWithoutCashStoresFourThousand) {
    OpenInventory();
    EXPECT_EQ(Stored("TotalCash"), 4000);
}

TEST_F(InventoryTest, BuyingWithExactlyThePriceSucceedsOneLessIsRefused) {
    // One below the price, to test the boundary from both sides: 1499 is refused and leaves cash
    // and ownership unchanged, 1500 succeeds and leaves 0.
    Store("TotalCash", 1499);  // the revolver costs 1500
    InventoryManager& inv = OpenInventory();
    Press("NextButton");
    EXPECT_EQ(TextOf("WeaponName"), "Revolver");
    EXPECT_EQ(TextOf("WeaponPrice"), "1500");
    EXPECT_TRUE(inv.isBuy);
    EXPECT_TRUE(Shown("BuyButton"));
    EXPECT_TRUE(Shown("LockImage"));
    EXPECT_FALSE(Object("PrimaryButton").GetComponent<eng::Button>()->interactable);

    Press("BuyButton");
    EXPECT_EQ(DialogueText(), "Not Enough Money!");
    EXPECT_EQ(Stored("TotalCash"), 1499);
    EXPECT_EQ(Stored("PlayerLock1"), 0);
    // The message lasts three seconds, checked just before at 2.9 and just after at 3.1.
    Wait(2.9);
    EXPECT_EQ(DialogueText(), "Not Enough Money!");
    Wait(0.2);
    EXPECT_FALSE(Shown("DialoguePanel"));

    Store("TotalCash", 1500);
    Press("BuyButton");
    EXPECT_EQ(Stored("TotalCash"), 0);
    EXPECT_EQ(Stored("PlayerLock1"), 1);
    EXPECT_EQ(DialogueText(), "Purchased!");
    EXPECT_EQ(TextOf("InventoryCashText"), "0");
    EXPECT_FALSE(inv.isBuy);
    EXPECT_FALSE(Shown("BuyButton"));
    EXPECT_TRUE(Object("PrimaryButton").GetComponent<eng::Button>()->interactable);

    // Buy on an owned weapon only remembers it.
    inv.Buy();
    // With the weapon already owned, Buy stores its index as the selected one and charges nothing;
    // the cash was 0 already and no refusal is needed.
    EXPECT_EQ(Stored("SelectedPlayer"), 1);
    EXPECT_EQ(Stored("TotalCash"), 0);
}

TEST_F(InventoryTest, CashChangedElsewhereWhileOpenIsWhatAPurchaseCharges) {
    Store("TotalCash", 5000);
    OpenInventory();
    // The purchase must use the balance in the store at that moment: 2600 - 2500 = 100. Working
    // from the 5000 seen at opening would leave 2500 and undo the other spending.
    Store("TotalCash", 2600);  // a grenade pack bought in a shop opened from here
    Press("NextButton");
    Press("NextButton");  // the SMG, 2500
    Press("BuyButton");
    EXPECT_EQ(Stored("TotalCash"), 100);
    EXPECT_EQ(Stored("PlayerLock2"), 1);

    Store("TotalCash", 250);
    InventoryManager::Instance->RewardForWatchVideo();
    EXPECT_EQ(Stored("TotalCash"), 350);
    // The reward stops at the largest balance, exactly, and the display shows that.
    Store("TotalCash", 2147483600);
    // The reward is 100, and 2147483600 + 100 would pass the largest 32-bit int by 53. The sum has
    // to be limited before it overflows, or the balance could turn negative.
    InventoryManager::Instance->RewardForWatchVideo();
    EXPECT_EQ(Stored("TotalCash"), 2147483647);
    EXPECT_EQ(TextOf("InventoryCashText"), "2147483647");
    Store("TotalCash", 90);
    // Writing to the store does not by itself redraw the text; this call brings the display up to
    // the stored 90.
    InventoryManager::Instance->UpdateCashStatus();
    EXPECT_EQ(TextOf("InventoryCashText"), "90");
}

TEST_F(InventoryTest, BrowsingWrapsAroundTheCatalogueAndShowsOneDisplay) {
    InventoryManager& inv = OpenInventory();
    ClearTrace();
    // Going back from index 0 wraps to the last gun, 10, and OldIndex keeps the one just left.
    // Object names count from 1, so index 10 belongs to Display11 and index 5 to GunTile6.
    Press("PreviousButton");
    EXPECT_EQ(inv.Index, 10);
    EXPECT_EQ(inv.OldIndex, 0);
    EXPECT_EQ(TextOf("WeaponName"), "Heavy Rifle");
    EXPECT_TRUE(Shown("Display11"));
    EXPECT_FALSE(Shown("Display1"));
    Press("NextButton");
    EXPECT_EQ(inv.Index, 0);
    EXPECT_TRUE(Shown("Display1"));
    EXPECT_FALSE(Shown("Display11"));
    Press("GunTile6");
    EXPECT_EQ(inv.Index, 5);
    EXPECT_EQ(TextOf("WeaponName"), "Carbine");
    EXPECT_EQ(CountTraced("sound: buttonclick"), 3);
    // Valid indexes are 0 to 10; one past the end must be ignored and not wrapped.
    inv.ShowGun(11);  // no such tile: nothing changes
    EXPECT_EQ(inv.Index, 5);
}

TEST_F(InventoryTest, PrimaryAndSecondaryFlagsDecideTheStoredWeaponNumbers) {
    InventoryManager& inv = OpenInventory();
    for (int i : {3, 6})
        Own(i);
    inv.ShowGun(3);
    // Cleared here so that the sound found below comes from the button press and not from the
    // first opening, which plays the same one.
    ClearTrace();
    Press("SecondaryButton");
    EXPECT_TRUE(Traced("sound: extrabutton"));
    EXPECT_EQ(Stored("SecondaryWeaponIndex"), 4);
    EXPECT_EQ(Stored("SecondaryWeapon3"), 1);

    inv.ShowGun(6);
    Press("PrimaryButton");
    EXPECT_EQ(Stored("PrimaryWeaponIndex"), 7);
    // Choosing a new primary clears the flag of the old one, so only one weapon carries it. The
    // secondary flag follows the same rule below, moving from index 3 to 6.
    EXPECT_EQ(Stored("PrimaryWeapon0"), 0);
    EXPECT_EQ(Stored("PrimaryWeapon6"), 1);

    // One weapon carrying both flags stores only the primary.
    Press("SecondaryButton");
    EXPECT_EQ(Stored("SecondaryWeapon6"), 1);
    EXPECT_EQ(Stored("SecondaryWeapon3"), 0);
    // The number is set to -1 by hand and the gun shown again, so that a secondary number of 7
    // written for the doubly flagged weapon would be noticed.
    Store("SecondaryWeaponIndex", -1);
    inv.ShowGun(6);
    EXPECT_EQ(Stored("SecondaryWeaponIndex"), -1);
    EXPECT_EQ(Stored("PrimaryWeaponIndex"), 7);

    // A gun not owned cannot be chosen.
    inv.ShowGun(8);
    // Called directly because the button cannot be pressed for a locked gun; the method has to
    // refuse by itself.
    inv.SetPrimaryWeapon();
    EXPECT_EQ(Stored("PrimaryWeapon8"), 0);
    EXPECT_EQ(Stored("PrimaryWeaponIndex"), 7);
}

TEST_F(InventoryTest, AChosenSecondarySurvivesReopeningAndNoneChosenStaysMinusOne) {
    Own(0);
    // Marks the pistol step as done, so the opening works from the keys stored here and not from
    // its first-time defaults.
    Store("FirsrtTimePistolPrimary", 1);
    Store("PrimaryWeapon0", 1);
    Store("SecondaryWeaponIndex", 3);  // a stale index without a flagged weapon
    OpenInventory();
    EXPECT_EQ(Stored("SecondaryWeaponIndex"), -1);

    Own(4);
    // The flag is what lasts and the number is derived from it: flag 4 gives weapon number 5 on
    // opening, while the stale 3 above, without a flag, gave -1.
    Store("SecondaryWeapon4", 1);
    Reopen();
    EXPECT_EQ(Stored("SecondaryWeaponIndex"), 5);
    InventoryManager& inv = *InventoryManager::Instance.get();
    inv.ShowGun(4);
    EXPECT_EQ(Stored("SecondaryWeaponIndex"), 5);
    EXPECT_EQ(Object("SecondaryButton").GetComponent<eng::Image>()->sprite.name,
              "button_secondary_on");
}

TEST_F(InventoryTest, StatBarsGrowToTheWeaponsValuesOverOneSecond) {
    InventoryManager& inv = OpenInventory();
    inv.ShowGun(9);  // the sniper rifle
    const auto& sniper = inv.StoreElements[9];
    auto fill = [&](const char* bar) { return Object(bar).GetComponent<eng::Image>()->fillAmount; };
    // Halfway through the second the bars should stand at half their value; the tolerance of 0.03
    // leaves room for the length of a frame. After 1.5 seconds they must rest at the value itself,
    // without running past it.
    Wait(0.5);
    EXPECT_NEAR(fill("DamageBar"), sniper.Damage * 0.5f, 0.03f);
    EXPECT_NEAR(fill("FireRateBar"), sniper.FireRate * 0.5f, 0.03f);
    Wait(1);
    EXPECT_FLOAT_EQ(fill("DamageBar"), sniper.Damage);
    EXPECT_FLOAT_EQ(fill("ClipSizeBar"), sniper.ClipSize);
    EXPECT_FLOAT_EQ(fill("ReloadTimeBar"), sniper.ReloadTime);
    // A newly shown weapon starts its bars again from near zero and does not slide down from the
    // sniper's values.
    inv.ShowGun(0);
    Step();
    EXPECT_LT(fill("DamageBar"), 0.05f);
}

TEST_F(InventoryTest, HighlightFollowsTheShownWeaponsTile) {
    InventoryManager& inv = OpenInventory();
    inv.ShowGun(7);
    // The highlight and the list need a moment to move, so positions are compared only after this
    // wait.
    Wait(0.25);
    auto centre = [&](const char* name) {
        return Object(name).GetComponent<eng::RectTransform>()->ScreenCentre();
    };
    EXPECT_EQ(centre("Highlighter"), centre("GunTile8"));
    EXPECT_EQ(centre("GunTile8").x, centre("GunList").x);  // scrolled into the middle of the list
}

TEST_F(InventoryTest, PlayOpensTheSelectionMenuAndBackReturnsToTheMainMenu) {
    OpenInventory();
    Press("InventoryPlayButton");
    EXPECT_TRUE(Traced("open: Menus/ModeSelectionMenu"));
    Step();
    EXPECT_EQ(world().FindWithTag("InventoryMenu"), nullptr);

    // The selection menu left by the Play press is removed before the inventory is opened again
    // for the second way out.
    world().Destroy(world().FindWithTag("ModeMenu"));
    OpenInventory();
    ClearTrace();
    Press("InventoryBackButton");
    EXPECT_TRUE(Traced("sound: back"));
    // Back closes with a short delay: the inventory is still there at 0.25 seconds and gone by
    // 0.35, with the main menu in its place.
    Wait(0.25);
    EXPECT_NE(world().FindWithTag("InventoryMenu"), nullptr);
    Wait(0.1);
    EXPECT_EQ(world().FindWithTag("InventoryMenu"), nullptr);
    EXPECT_NE(world().FindWithTag("MainMenu"), nullptr);
}

TEST_F(InventoryTest, WatchVideoMessageShowsForThreeSeconds) {
    OpenInventory();
    Press("FreeCashButton");
    EXPECT_EQ(DialogueText(), "Watch to Get Cash");
    Wait(3.1);
    EXPECT_FALSE(Shown("DialoguePanel"));
}

// The catalogue is written once for the inventory; the selection menu's briefing names and the
// mission scene's weapon set must hold the same guns in the same weapon numbers.
TEST_F(InventoryTest, CatalogueMatchesTheBriefingsAndTheMissionWeaponSet) {
    InventoryManager& inv = OpenInventory();
    // Fatal on purpose, since the loops below index the elements up to 10.
    ASSERT_EQ(inv.StoreElements.size(), 11u);
    EXPECT_EQ(inv.StoreElements[0]._Name, "Pistol");
    EXPECT_EQ(inv.StoreElements[0]._Price, 0);
    // Prices rise strictly, so two guns never share one, and only the pistol costs nothing.
    for (size_t i = 1; i < 11; ++i)
        EXPECT_GT(inv.StoreElements[i]._Price, inv.StoreElements[i - 1]._Price) << i;
    // Collected as copies in catalogue order, so the later comparisons do not depend on the
    // inventory screen staying open.
    std::vector<std::string> names;
    for (auto& e : inv.StoreElements) {
        names.push_back(e._Name);
        // The stats are used directly as fill amounts of the bars, where 1 is a full bar; 0 would
        // show an empty one.
        for (float stat : {e.Damage, e.FireRate, e.ClipSize, e.ReloadTime}) {
            EXPECT_GT(stat, 0) << e._Name;
            EXPECT_LE(stat, 1) << e._Name;
        }
        EXPECT_TRUE(e._Element && e.GunImage) << e._Name;
    }

    Open("Menus/ModeSelectionMenu");
    EXPECT_EQ(LevelSelectionListener::Instance->realWeaponsNames, names);
    EXPECT_EQ(LevelSelectionListener::Instance->realWeaponsImges.size(), 11u);

    LoadScene("Chapters");  // menus mode: the scene builds no level
    plat::WeaponSet* set = plat::WeaponSet::Find();
    ASSERT_NE(set, nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        // The mission set is indexed by weapon number, so catalogue index 0, the Pistol, sits in
        // slot 1. A shift here would give the player a different gun from the one chosen in the
        // menus.
        eng::GameObject* weapon = set->weaponOrder[i + 1].get();
        ASSERT_NE(weapon, nullptr) << "slot " << i + 1;
        EXPECT_EQ(weapon->name, names[i]) << "slot " << i + 1;
    }
}

}  // namespace
