/*
 * Checks which picked-up items count as intel, what is reported for them and who may collect them.
 * Items are picked up by a direct call, by the console command or by a body moved into their
 * trigger. The hook writes each report to `events` with the marker's state at that moment, so the
 * order of hiding and reporting is tested too.
 */
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "platform/IntelPickup.h"
#include "platform/MinimapMarker.h"
#include "platform/PlayerBody.h"
#include "platform_world.h"

namespace platform_test {

class IntelPickupTest : public PlatformWorld {
protected:
    void SetUp() override {
        PlatformWorld::SetUp();
        plat::Hooks().intelPickup.Set("test", [this](eng::GameObject& item) {
            auto* marker = item.GetComponent<plat::MinimapMarker>();
            // An item without a marker is logged as "shown", which is why the console test below
            // expects that word for items that have none.
            events.push_back(item.name + (marker && marker->hidden ? " hidden" : " shown"));
        });
    }
    // The name is pasted into the JSON as it is, so a quote or a backslash in it would break the
    // scene text.
    void Build(const std::string& name, bool removeOnUse) {
        BuildScene(R"({"objects": [{"name": ")" + name +
                   R"(", "components": [{"type": "MinimapMarker"},
                       {"type": "IntelPickup", "removeOnUse": )" +
                   (removeOnUse ? "true" : "false") + "}]}]}");
        Step();
    }
};

TEST_F(IntelPickupTest, IntelItemsHideTheirMarkerReportAndGo) {
    struct Case {
        std::string name;
        bool removeOnUse;
        std::vector<std::string> reports;
    };
    // The name decides whether a pickup is reported: the Medikit can be used and is removed like
    // the others, yet its expected list is empty. The Newspaper is reported but stays in the
    // world.
    const Case cases[] = {
        {"Birefcase Silver(Clone)", true, {"Birefcase Silver(Clone) hidden"}},
        {"File(Clone)", true, {"File(Clone) hidden"}},
        {"Newspaper(Clone)", false, {"Newspaper(Clone) hidden"}},
        {"Medikit(Clone)", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().Clear();
        events.clear();
        Build(c.name, c.removeOnUse);
        // The Ref turns false once its object is destroyed, so it can be tested after the step.
        // The plain `pickup` pointer is used only before that step.
        eng::Ref<eng::GameObject> item(world().Find(c.name));
        auto* pickup = item->GetComponent<plat::IntelPickup>();
        EXPECT_TRUE(pickup->PickUp());
        EXPECT_FALSE(pickup->PickUp());
        EXPECT_EQ(events, c.reports);
        Step();
        EXPECT_EQ(static_cast<bool>(item), !c.removeOnUse);
    }
}

TEST_F(IntelPickupTest, ConsolePicksUpTheNextIntelItem) {
    // The names contain a closing parenthesis followed by a quote, which would end a plain raw
    // string early, hence the js delimiter.
    BuildScene(R"js({"objects": [
        {"name": "Player", "tag": "Player", "components": [{"type": "PlayerBody"}]},
        {"name": "Medikit(Clone)", "components": [{"type": "IntelPickup"}]},
        {"name": "File(Clone)", "components": [{"type": "IntelPickup"}]},
        {"name": "Newspaper(Clone)", "components": [{"type": "IntelPickup"}]}]})js");
    Step();
    EXPECT_TRUE(Run("intel-pickup").empty());
    EXPECT_TRUE(Run("intel-pickup").empty());
    // The Medikit comes first in the scene and is still unused, but the command passes over it:
    // two items are collected in scene order and the third call finds none.
    EXPECT_EQ(Run("intel-pickup"),
              (std::vector<std::string>{"note: intel-pickup: no intel item left"}));
    EXPECT_EQ(events, (std::vector<std::string>{"File(Clone) shown", "Newspaper(Clone) shown"}));
}

// Only a living player picks intel up: after the death nothing is collected, neither by the
// console nor by the body lying in an item's trigger, so no objective is met after a death.
TEST_F(IntelPickupTest, ADeadOrAbsentPlayerPicksNothingUp) {
    BuildScene(R"js({"objects": [
        {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [0, 0, -4]},
         "components": [{"type": "CharacterBody"}, {"type": "PlayerBody"}]},
        {"name": "File(Clone)", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 2]},
            {"type": "IntelPickup"}]}]})js");
    Step();
    eng::GameObject* player = world().Find("Player");
    eng::Ref<eng::GameObject> item(world().Find("File(Clone)"));
    auto* body = player->GetComponent<plat::PlayerBody>();
    // Damage equal to the remaining hit points is enough to kill.
    body->Damage(body->hitPoints);
    ASSERT_TRUE(body->dead());
    EXPECT_EQ(Run("intel-pickup"),
              (std::vector<std::string>{"note: intel-pickup: the player is dead"}));
    // From z = -4 to z = 0, the middle of a trigger that reaches from -1 to 1, so the body really
    // lies in the item's volume.
    player->GetComponent<eng::CharacterBody>()->Move({0, 0, 4});
    Step(2);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->GetComponent<plat::IntelPickup>()->used());
    player->SetActive(false);  // as the fail sequence removes it
    // The body is still dead, but an inactive player counts as absent, and that note takes the
    // place of the one about death.
    EXPECT_EQ(Run("intel-pickup"), (std::vector<std::string>{"note: intel-pickup: no player"}));
    EXPECT_TRUE(events.empty());
}

}  // namespace platform_test
