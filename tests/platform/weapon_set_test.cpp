/*
 * Drives weapon selection, firing, reloading, pickups and grenades through small scenes written as
 * JSON. The base fixture installs hooks that append to a shared list of events, loads a scene and
 * runs one frame. Tests then act through the weapon set, console commands or simulated input, and
 * compare the events, console notes and component state. A derived fixture swaps in a scene of
 * magazine guns, on which the reload, switching and aiming tests run. Two tests at the end check
 * the weapon table alone, with no scene.
 */
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "platform/EnemyAI.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
#include "platform/WeaponTable.h"
#include "platform/damage.h"
#include "platform_world.h"

namespace platform_test {

// A mission target's stand-in: counts the damage it takes and stands until it has none left.
class TestTarget : public plat::DamageReceiver {
public:
    // Scenes override this: T1 in the target-hit test starts at 0 and so is down from the first
    // frame.
    float hitPoints = 100;
    std::vector<plat::DamageInfo> hits;
    BRASTION_FIELDS(TestTarget, hitPoints)
    void ReceiveDamage(const plat::DamageInfo& info) override {
        // Nothing here asks whether the target still stands, so a hit on a downed one is recorded
        // too and hit points can go below zero.
        hits.push_back(info);
        hitPoints -= info.amount;
    }
    // Exactly zero counts as down.
    bool IsStanding() const override { return hitPoints > 0; }
    float CurrentHitPoints() const override { return hitPoints; }
};
// Registration under this name is what lets the scenes below write "type": "TestTarget".
BRASTION_COMPONENT(TestTarget)

// The weapon root with guns in slots 1 and 2 (only 1 carried) and the grenade in slot 12.
constexpr const char* kWeapons = R"(
    {"name": "FPS Weapons", "components": [{"type": "WeaponSet", "firstWeapon": 1,
        "throwDelay": 0.5, "weaponOrder": [null, "@FPS Weapons/Rifle", "@FPS Weapons/Pistol",
        null, null, null, null, null, null, null, null, null, "@FPS Weapons/Grenade"]}],
     "children": [
       {"name": "Rifle", "components": [{"type": "Weapon", "carried": true, "ammo": 30,
                                          "damage": 40}]},
       {"name": "Pistol", "components": [{"type": "Weapon", "ammo": 12}]},
       {"name": "Grenade", "components": [{"type": "Weapon", "ammo": 2}]}]})";

// Tests that compare events usually clear the list after Build, because the first frame already
// adds "switch 1".
class WeaponSetTest : public PlatformWorld {
protected:
    // Both handlers write to the same list, so a test sees switches and throws in the order in
    // which they ran.
    void SetUp() override {
        PlatformWorld::SetUp();
        plat::Hooks().weaponSwitch.Set(
            "test", [this](int i) { events.push_back("switch " + std::to_string(i)); });
        plat::Hooks().grenadeThrow.Set("test", [this] { events.push_back("grenade"); });
    }
    // The extra text lands straight after the weapon root inside the objects array, so it must
    // begin with a comma and hold whole objects.
    void Build(const std::string& extra = "") {
        BuildScene(std::string(R"({"objects": [)") + kWeapons + extra + "]}");
        // The weapon set selects its first weapon on this frame; without it no weapon would be in
        // hand yet.
        Step();
    }
    // Looks the set up afresh on each call, so it follows a scene built later. It dereferences the
    // result directly, so a scene with a weapon set must be loaded first.
    plat::WeaponSet& set() { return *plat::WeaponSet::Find(); }
};

TEST_F(WeaponSetTest, TheFirstWeaponIsSelectedOnTheFirstFrame) {
    Build();
    // The whole list is compared, which also proves that the switch hook ran once and not again
    // for the same selection.
    EXPECT_EQ(events, (std::vector<std::string>{"switch 1"}));
    EXPECT_EQ(set().selected(), 1);
    EXPECT_TRUE(world().Find("Rifle") != nullptr);
    EXPECT_EQ(world().Find("Pistol"), nullptr);  // hidden: only the weapon in hand shows
}

TEST_F(WeaponSetTest, SelectionRunsTheHookForCarriedWeaponsOnly) {
    Build();
    events.clear();
    // The Pistol fills slot 2 but is not carried. The refusal must leave no event, which the
    // one-entry list below confirms.
    EXPECT_FALSE(set().Select(2));
    set().WeaponAt(2)->carried = true;
    EXPECT_TRUE(set().Select(2));
    EXPECT_EQ(set().selected(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"switch 2"}));
    // The Rifle is now the hidden one, as the Pistol was at the start.
    EXPECT_EQ(world().Find("Rifle"), nullptr);
}

TEST_F(WeaponSetTest, ConsoleSwitchSelectsOrSaysWhyNot) {
    Build();
    events.clear();
    // Three different refusals: slot 2 holds a gun not carried, slot 5 is null, and slot 13 lies
    // past the 13 entries numbered 0 to 12.
    EXPECT_EQ(Run("weapon-switch 2\nweapon-switch 5\nweapon-switch 13\nweapon-switch 1"),
              (std::vector<std::string>{"note: weapon-switch: weapon 2 is not carried",
                                        "note: weapon-switch: no weapon in slot 5",
                                        "note: weapon-switch: no weapon in slot 13"}));
    // Weapon 1 was already in hand, yet selecting it again still runs the hook; the three refused
    // switches add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"switch 1"}));
}

TEST_F(WeaponSetTest, AGrenadeThrowTakesOneGrenadeRunsTheHookAndReleasesTheGrenade) {
    Build();
    events.clear();
    // The scene starts with two grenades, and this takes the first.
    EXPECT_TRUE(set().BeginGrenadeThrow());
    EXPECT_FALSE(set().BeginGrenadeThrow());  // one throw at a time
    EXPECT_EQ(events, (std::vector<std::string>{"grenade"}));
    // The grenade is paid for when the throw begins, 2 to 1, before anything has left the hand.
    EXPECT_EQ(set().WeaponAt(12)->ammo, 1);
    EXPECT_EQ(world().Find("Grenade(Clone)"), nullptr);
    // Just past the throwDelay of 0.5, when the clone is released.
    Wait(0.55);
    EXPECT_NE(world().Find("Grenade(Clone)"), nullptr);
    // The first command starts a throw with the last grenade and prints nothing; the second is
    // refused because that throw is still in its delay.
    EXPECT_EQ(Run("grenade-throw\ngrenade-throw"),
              (std::vector<std::string>{"note: grenade-throw: a throw is under way"}));
    Wait(0.55);
    EXPECT_EQ(Run("grenade-throw"),
              (std::vector<std::string>{"note: grenade-throw: no grenades left"}));
    // Two throws were accepted, so the hook ran twice; none of the three refusals added an event.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WeaponSetTest, AGrenadeWithoutAnExplosiveGoesOffAtTheEndOfItsFuse) {
    Build();
    set().BeginGrenadeThrow();
    Wait(0.55);
    // The reference turns false once the object is destroyed, so it can be tested after the blast,
    // when a plain pointer would dangle.
    eng::Ref<eng::GameObject> grenade(world().Find("Grenade(Clone)"));
    ASSERT_TRUE(grenade);
    // The scene sets no fuse for the grenade, so its default applies, and this wait must outlast
    // it.
    Wait(3.1);
    EXPECT_FALSE(grenade);
    EXPECT_NE(world().Find("Explosion(Clone)"), nullptr);
}

TEST_F(WeaponSetTest, AFuseFinishesTheGrenadesOwnExplosiveOrBlastsByItself) {
    // Plain has no damage receiver of its own and blasts by itself; Loaded has one. Loaded at x =
    // 40 and Far at x = 20 lie beyond Plain's radius of 5, so neither takes its blast.
    BuildScene(R"({"objects": [
        {"name": "Plain", "components": [{"type": "ThrownGrenade", "fuse": 1, "radius": 5,
                                          "explosionDamage": 150}]},
        {"name": "Loaded", "transform": {"position": [40, 0, 0]},
         "components": [{"type": "TestTarget", "hitPoints": 40}, {"type": "ThrownGrenade", "fuse": 1}]},
        {"name": "Near", "transform": {"position": [2.5, 0, 0]},
         "components": [{"type": "BoxCollider"}, {"type": "TestTarget"}]},
        {"name": "Far", "transform": {"position": [20, 0, 0]},
         "components": [{"type": "BoxCollider"}, {"type": "TestTarget"}]}]})");
    Step();
    // Both lists are held by reference, which works because Near and Loaded outlive the blast.
    auto& near = world().Find("Near")->GetComponent<TestTarget>()->hits;
    auto& own = world().Find("Loaded")->GetComponent<TestTarget>()->hits;
    // The two waits straddle the fuse of 1 second: nothing at 0.9, the blast by 1.1.
    Wait(0.9);
    EXPECT_TRUE(near.empty());
    Wait(0.2);
    ASSERT_EQ(near.size(), 1u);
    // Near stands 2.5 from the blast, half the radius of 5, and takes half of the 150 damage.
    EXPECT_FLOAT_EQ(near[0].amount, 75);
    EXPECT_EQ(near[0].kind, plat::DamageKind::Explosion);
    EXPECT_TRUE(world().Find("Far")->GetComponent<TestTarget>()->hits.empty());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].kind, plat::DamageKind::Fuse);
    // One more than Loaded's 40 hit points, so the fuse alone is enough to bring it down, to -1.
    EXPECT_FLOAT_EQ(own[0].amount, 41);
    // Plain is looked for only after one more frame, by which time its removal has taken effect.
    Step();
    EXPECT_EQ(world().Find("Plain"), nullptr);
    EXPECT_NE(world().Find("Loaded"), nullptr);  // its explosive decides what becomes of it
}

TEST_F(WeaponSetTest, TargetHitStrikesTheFirstStandingTargetOrEveryOne) {
    // Crate carries the tag but has no damage receiver, so the command has to pass over it.
    const std::string targets = R"(,
        {"name": "T1", "tag": "Explodeable", "components": [{"type": "TestTarget", "hitPoints": 0}]},
        {"name": "T2", "tag": "Explodeable", "components": [{"type": "TestTarget"}]},
        {"name": "T3", "tag": "Explodeable", "components": [{"type": "TestTarget"}]},
        {"name": "Crate", "tag": "Explodeable"})";
    Build(targets);
    auto hits = [&](const char* name) {
        return world().Find(name)->GetComponent<TestTarget>()->hits.size();
    };
    EXPECT_TRUE(Run("target-hit 60").empty());
    EXPECT_EQ(hits("T1"), 0u);  // already down
    // T1 comes first but starts with 0 hit points, so the hit goes to T2, which drops from 100 to
    // 40.
    EXPECT_EQ(hits("T2"), 1u);
    EXPECT_EQ(hits("T3"), 0u);
    // This refers into the vector of hits, so it is read before the next command adds a hit to T2
    // and may move the elements.
    const plat::DamageInfo& info = world().Find("T2")->GetComponent<TestTarget>()->hits[0];
    EXPECT_EQ(info.kind, plat::DamageKind::Weapon);
    EXPECT_TRUE(info.fromPlayer);
    EXPECT_FLOAT_EQ(info.amount, 60);
    // T2 still stands with 40, so both are struck: T2 falls to -20 and T3 to 40.
    EXPECT_TRUE(Run("target-hit 60 all").empty());
    EXPECT_EQ(hits("T2"), 2u);
    EXPECT_EQ(hits("T3"), 1u);
    // T3 is the only one left standing; this takes it from 40 to -20.
    EXPECT_TRUE(Run("target-hit 60").empty());
    // With T1, T2 and T3 down, the tagged Crate must not count as a standing target.
    EXPECT_EQ(Run("target-hit 1 all"),
              (std::vector<std::string>{"note: target-hit: no standing target"}));
}

TEST_F(WeaponSetTest, AShotDamagesWhatTheRayHitsAndUsesAmmunition) {
    // Camera and box share the height of 1, so a ray straight ahead along z meets the box.
    Build(R"(,
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, 0]}},
        {"name": "Box", "transform": {"position": [0, 1, 10]},
         "components": [{"type": "BoxCollider"}, {"type": "TestTarget"}]})");
    EXPECT_TRUE(set().Fire());
    EXPECT_FALSE(set().Fire());  // the fire interval has not passed
    auto& hits = world().Find("Box")->GetComponent<TestTarget>()->hits;
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].amount, 40);
    // The box is centred at z = 10 and its near face lies half a unit closer.
    EXPECT_NEAR(hits[0].point.z, 9.5f, 1e-3);
    // One round gone from 30: the refused second shot costs nothing.
    EXPECT_EQ(set().WeaponAt(1)->ammo, 29);
    EXPECT_NE(world().Find("Hit(Clone)"), nullptr);
}

TEST_F(WeaponSetTest, ConsoleNotesWithoutAWeaponSet) {
    // No scene is built here, so the commands must cope with finding no weapon set.
    EXPECT_EQ(Run("weapon-switch 1\ngrenade-throw"),
              (std::vector<std::string>{"note: weapon-switch: no weapon set",
                                        "note: grenade-throw: no weapon set"}));
}

// A dead player's weapons neither fire nor throw, although they stay in the hand until the
// after-death step takes them away.
TEST_F(WeaponSetTest, ADeadPlayerNeitherFiresNorThrows) {
    Build(R"(,
        {"name": "Player", "tag": "Player", "components": [{"type": "PlayerBody"}]},
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, 0]}},
        {"name": "Box", "transform": {"position": [0, 1, 10]},
         "components": [{"type": "BoxCollider"}, {"type": "TestTarget"}]})");
    auto* body = world().Find("Player")->GetComponent<plat::PlayerBody>();
    // Damage equal to the hit points left is enough to kill.
    body->Damage(body->hitPoints);
    ASSERT_TRUE(body->dead());
    // Drops the switch from the first frame, so that the empty list at the end speaks for the
    // refused actions alone.
    events.clear();
    EXPECT_FALSE(set().Fire());
    EXPECT_FALSE(set().BeginGrenadeThrow());
    EXPECT_EQ(Run("grenade-throw"),
              (std::vector<std::string>{"note: grenade-throw: the player is dead"}));
    EXPECT_TRUE(world().Find("Box")->GetComponent<TestTarget>()->hits.empty());
    // Both refusals come before any ammunition is taken: the Rifle keeps its 30 rounds and the
    // grenades stay at 2.
    EXPECT_EQ(set().WeaponAt(1)->ammo, 30);
    EXPECT_EQ(set().WeaponAt(plat::WeaponSet::GrenadeSlot())->ammo, 2);
    EXPECT_TRUE(events.empty());
}

// A magazine gun, a second gun and a third one lying about, seen through a camera.
constexpr const char* kMagazineGuns = R"(
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "FPS Weapons", "components": [{"type": "WeaponSet", "firstWeapon": 2,
        "weaponOrder": [null, "@FPS Weapons/Smg", "@FPS Weapons/Rifle", "@FPS Weapons/Shotgun",
        null, null, null, null, null, null, null, null, null]}],
     "children": [
       {"name": "Smg", "components": [{"type": "Weapon", "carried": true, "magazine": 5,
          "clip": 5, "ammo": 7, "fireInterval": 0.1, "reloadTime": 1, "zoom": 0.5}]},
       {"name": "Rifle", "components": [{"type": "Weapon", "carried": true, "magazine": 3,
          "clip": 3, "ammo": 0, "fireInterval": 0.1, "reloadTime": 1}]},
       {"name": "Shotgun", "components": [{"type": "Weapon", "magazine": 4, "fireInterval": 0.1,
          "reloadTime": 1}]}]},
    {"name": "ShotgunItem", "components": [{"type": "WeaponPickup", "weaponNumber": 3,
                                            "ammo": 10}]},
    {"name": "SmgItem", "components": [{"type": "WeaponPickup", "weaponNumber": 1,
                                        "ammo": 20}]})";

// Inherits the hooks and helpers but loads its own scene, in which gun 2 is in hand and gun 3 is
// not carried.
class MagazineTest : public WeaponSetTest {
protected:
    void SetUp() override {
        WeaponSetTest::SetUp();
        // Build is not used because it would put the other weapon root in the scene as well.
        BuildScene(std::string(R"({"objects": [)") + kMagazineGuns + "]}");
        Step();
        events.clear();
    }
    // The number is the slot in weaponOrder (1 Smg, 2 Rifle, 3 Shotgun), not the number key that
    // selects the gun.
    plat::Weapon& gun(int slot) { return *set().WeaponAt(slot); }
    // Holds the button for one frame and leaves it up for another, so that a later press of the
    // same button counts as new.
    void Press(const char* button) {
        eng::Input::SetButton(button, true);
        Step();
        eng::Input::SetButton(button, false);
        Step();
    }
};

TEST_F(MagazineTest, AnEmptyMagazineReloadsFromTheReserveAndTheReserveRunsOut) {
    set().Select(1);
    // The five shots empty the magazine exactly, so the command has nothing to report.
    EXPECT_EQ(Run("fire 5"), std::vector<std::string>{});
    // The last round started a reload: no shot until it is done.
    EXPECT_TRUE(set().reloading());
    EXPECT_EQ(set().AmmoText(), "RELOADING");
    EXPECT_FALSE(set().Fire());
    Wait(1.05);
    EXPECT_FALSE(set().reloading());
    EXPECT_EQ(gun(1).clip, 5);
    // The reload moves five rounds from the reserve: 7 - 5 = 2.
    EXPECT_EQ(gun(1).ammo, 2);
    EXPECT_EQ(set().AmmoText(), "5 / 2");
    // Two shots, then R reloads the last two rounds; a full magazine or an empty reserve
    // refuses.
    Run("fire 2");
    Press("Reload");
    Wait(1.05);
    // Two shots left 3 in the magazine, and the last 2 in reserve bring it back to 5.
    EXPECT_EQ(gun(1).clip, 5);
    EXPECT_EQ(gun(1).ammo, 0);
    // The reserve is empty too, so this note shows that a full magazine is checked first. Firing
    // then stops after 5 of the 6 shots.
    EXPECT_EQ(Run("reload\nfire 6"),
              (std::vector<std::string>{"note: reload: the magazine is full",
                                        "note: fire: out of ammunition after 5 shots"}));
    // Now the magazine has room, so the empty reserve becomes the reason for the refusal.
    EXPECT_EQ(Run("reload"), (std::vector<std::string>{"note: reload: no rounds left to load"}));
}

TEST_F(MagazineTest, SwitchingBreaksOffAReload) {
    set().Select(1);
    // The shot makes room first, since a full magazine would refuse the reload.
    Run("fire 1\nreload");
    ASSERT_TRUE(set().reloading());
    set().Select(2);
    // Longer than the reloadTime of 1, so a reload that ran on in the background would show in the
    // counts below.
    Wait(1.1);
    set().Select(1);
    // Rounds move only when a reload completes; broken off, it leaves the magazine at 4 and the
    // reserve at its original 7.
    EXPECT_EQ(gun(1).clip, 4);
    EXPECT_EQ(gun(1).ammo, 7);
}

TEST_F(MagazineTest, NumberKeysWheelAndQSwitchThroughTheHook) {
    // The first weapon is key 1, the other carried gun key 2, a gun picked up key 3.
    ASSERT_TRUE(world().Find("ShotgunItem")->GetComponent<plat::WeaponPickup>()->PickUp());
    // The order is firstWeapon, then the other carried gun, then the one picked up. Keys and wheel
    // follow this order and not the slot numbers.
    EXPECT_EQ(set().CarriedGuns(), (std::vector<int>{2, 1, 3}));
    // Key 3 gives gun 3 and key 2 gives gun 1; LastWeapon then goes back to gun 3.
    Press("Weapon3");
    Press("Weapon2");
    Press("LastWeapon");
    // One notch down steps on from gun 3, the end of the list, and wraps round to gun 2. The axis
    // goes back to 0 after a frame to make it a single notch.
    eng::Input::SetAxis("Mouse ScrollWheel", -1);
    Step();
    eng::Input::SetAxis("Mouse ScrollWheel", 0);
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"switch 3", "switch 1", "switch 3", "switch 2"}));
}

TEST_F(MagazineTest, APickupAddsANewGunLoadedOrRefillsTheReserve) {
    world().Find("ShotgunItem")->GetComponent<plat::WeaponPickup>()->PickUp();
    world().Find("SmgItem")->GetComponent<plat::WeaponPickup>()->PickUp();
    Step();
    EXPECT_TRUE(gun(3).carried);
    // Of the item's 10 rounds, 4 fill the new gun's magazine and 6 go to the reserve.
    EXPECT_EQ(gun(3).clip, 4);
    EXPECT_EQ(gun(3).ammo, 6);
    EXPECT_EQ(gun(1).clip, 5);
    // This gun was already carried, so all 20 rounds join the reserve of 7 and the magazine is
    // left alone.
    EXPECT_EQ(gun(1).ammo, 27);
    EXPECT_EQ(world().Find("SmgItem"), nullptr);
}

TEST_F(MagazineTest, AimingNarrowsTheViewUntilItEndsOrAReloadStarts) {
    set().Select(1);
    auto* cam = world().Find("Main Camera")->GetComponent<eng::Camera>();
    // Read before aiming starts, as the base for both comparisons below.
    const float wide = cam->fieldOfView;
    Run("aim on");
    // The view needs time to reach its target; 0.3 seconds is enough for it to settle at the zoom
    // of 0.5.
    Wait(0.3);
    EXPECT_TRUE(set().aiming());
    EXPECT_FLOAT_EQ(cam->fieldOfView, wide * 0.5f);
    // The shot is needed because a full magazine would refuse to reload.
    Run("fire 1\nreload");
    Step();
    EXPECT_FALSE(set().aiming());
    Wait(1.1);
    // Aiming comes back by itself when the reload ends: "aim on" still holds and is not given
    // again.
    EXPECT_TRUE(set().aiming());
    Run("aim off");
    Wait(0.3);
    EXPECT_FLOAT_EQ(cam->fieldOfView, wide);
}

// A shot on an enemy's hit box marks a hit; the shot that kills it marks a kill as well.
TEST_F(WeaponSetTest, HitsAndKillsOnEnemiesAreMarkedForTheHud) {
    // The Chest box sits at the camera's height, and its parent has 60 hit points. The Rifle deals
    // 40, so the first shot wounds and the second kills.
    Build(R"(,
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, 0]}},
        {"name": "Enemy", "transform": {"position": [0, 0, 10]},
         "components": [{"type": "EnemyAI", "hitPoints": 60}],
         "children": [{"name": "Chest", "transform": {"position": [0, 1, 0]},
                       "components": [{"type": "BoxCollider"}, {"type": "HitBox"}]}]})");
    // Before the first hit the time since one reads as very long, so that no mark is due.
    EXPECT_GT(set().SinceHit(), 100);
    ASSERT_TRUE(set().Fire());
    EXPECT_LT(set().SinceHit(), 0.01);
    EXPECT_GT(set().SinceKill(), 100);
    // Lets the fire interval pass, or the second shot would be refused.
    Wait(0.2);
    ASSERT_TRUE(set().Fire());
    EXPECT_LT(set().SinceKill(), 0.01);
    EXPECT_TRUE(world().Find("Enemy")->GetComponent<plat::EnemyAI>()->dead());
}

TEST(WeaponTableTest, EveryGunAndTheGrenadeHaveARowAndBarsWithinOne) {
    const auto& table = plat::WeaponTable::Get();
    // Numbers 1 to 11 are guns and 12 is the grenade, the one row for which StatBars must return
    // false.
    for (int n = 1; n <= 12; ++n) {
        const plat::WeaponStats* w = table.Find(n);
        ASSERT_NE(w, nullptr) << n;
        EXPECT_FALSE(w->sound.empty()) << n;
        // Starts as zeros, which pass the range checks below even if StatBars refuses and writes
        // nothing.
        std::array<float, 4> bars{};
        EXPECT_EQ(table.StatBars(n, bars), n != 12) << n;
        for (float b : bars) {
            EXPECT_GE(b, 0) << n;
            EXPECT_LE(b, 1) << n;
        }
    }
    std::array<float, 4> sniper{};
    table.StatBars(10, sniper);
    EXPECT_FLOAT_EQ(sniper[0], 1);  // the hardest-hitting shot
}

TEST(WeaponTableTest, TextThatIsNotATableIsRefusedWithAReason) {
    // Each case pairs a text with a fragment of the expected error. Weapons are counted from 1 in
    // the messages, so the bare 2 in the second case is weapon 2.
    const std::pair<const char*, const char*> cases[] = {
        {"[1, 2]", "not a weapon table"},
        {R"({"weapons": [{"name": "x"}, 2]})", "weapon 2 is not an object"},
        {R"({"weapons": [{"name": "x"}, {"name": "x"}]})", "'x' is listed twice"},
        {R"({"weapons": [{"name": "x", "damage": "lots"}]})", "weapon 1"},
        {R"({"weapons": [{"class": "grenade"}, {"name": "Late"}]})", "comes after the grenade"},
    };
    for (auto [text, reason] : cases) {
        plat::WeaponTable t;
        std::string error;
        EXPECT_FALSE(plat::WeaponTable::Parse(text, t, error)) << text;
        // The reason may stand anywhere in the message, so the wording around it is free to
        // change.
        EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
    }
}

}  // namespace platform_test
