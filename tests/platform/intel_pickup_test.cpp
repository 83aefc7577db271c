#include <gtest/gtest.h>

#include "platform/IntelPickup.h"
#include "platform/MinimapMarker.h"
#include "platform_fixture.h"

namespace platform_test {

class IntelPickupTest : public PlatformWorld {
protected:
    void SetUp() override {
        PlatformWorld::SetUp();
        plat::Hooks().intelPickup.Set("test", [this](eng::GameObject& item) {
            auto* marker = item.GetComponent<plat::MinimapMarker>();
            events.push_back(item.name + (marker && marker->hidden ? " hidden" : " shown"));
        });
    }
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
    BuildScene(R"js({"objects": [
        {"name": "Medikit(Clone)", "components": [{"type": "IntelPickup"}]},
        {"name": "File(Clone)", "components": [{"type": "IntelPickup"}]},
        {"name": "Newspaper(Clone)", "components": [{"type": "IntelPickup"}]}]})js");
    Step();
    EXPECT_TRUE(Run("intel-pickup").empty());
    EXPECT_TRUE(Run("intel-pickup").empty());
    EXPECT_EQ(Run("intel-pickup"),
              (std::vector<std::string>{"note: intel-pickup: no intel item left"}));
    EXPECT_EQ(events, (std::vector<std::string>{"File(Clone) shown", "Newspaper(Clone) shown"}));
}

}  // namespace platform_test
