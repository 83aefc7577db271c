#include <gtest/gtest.h>

#include "engine/registry.h"
#include "engine/ui.h"
#include "support/test_world.h"

namespace {

// A screen that sets itself up on its first frame, like a results screen that pays on opening.
class UiTestScreen : public eng::Component {
public:
    int setUp = 0, clicksSeenSetUp = 0, clicks = 0;
    void FirstFrame() override { ++setUp; }
    void Press() {
        ++clicks;
        clicksSeenSetUp += setUp;
    }
    BRASTION_HANDLERS(UiTestScreen, Press)
};
BRASTION_COMPONENT(UiTestScreen)

// Destroys its own object, as a dialogue's close button does.
class UiTestCloser : public eng::Component {
public:
    void Close() { eng::Destroy(&gameObject()); }
    BRASTION_HANDLERS(UiTestCloser, Close)
};
BRASTION_COMPONENT(UiTestCloser)

class UiTest : public testing_support::TestWorld {};

TEST_F(UiTest, WhatAConsoleCommandDestroysIsGoneForTheNextCommand) {
    BuildScene(R"({"objects": [{"name": "Dialogue", "tag": "QuitMenu",
        "components": [{"type": "UiTestCloser"}]}]})");
    Step();
    auto out = Console("call UiTestCloser.Close\nprint object Dialogue\nprint tag QuitMenu");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "object Dialogue absent");
    EXPECT_EQ(out[1], "tag QuitMenu count=0 active=0");
}

TEST_F(UiTest, AScreenOpenedThisFrameIsSetUpBeforeItsButtonIsClicked) {
    eng::SceneBuilder::DefineTemplate("Test/UiScreen", R"({"name": "Screen",
        "components": [{"type": "UiTestScreen"}],
        "children": [{"name": "Ok", "components": [{"type": "Button",
            "onClick": [{"target": "@", "call": "UiTestScreen.Press"}]}]}]})");
    eng::GameObject* screen = eng::Instantiate("Test/UiScreen");
    ASSERT_NE(screen, nullptr);
    auto* s = screen->GetComponent<UiTestScreen>();
    ASSERT_EQ(s->setUp, 0);  // its first frame has not come yet
    Console("press Ok");
    EXPECT_EQ(s->clicks, 1);
    EXPECT_EQ(s->clicksSeenSetUp, 1);
    Step();
    EXPECT_EQ(s->setUp, 1);  // and it is set up once only

    eng::Instantiate("Test/UiScreen");
    Console("call UiTestScreen.Press");
    auto all = world().FindObjectsOfType<UiTestScreen>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->clicks, 2);  // the first live one, as the console calls it
    EXPECT_EQ(all[1]->setUp, 1);
}

TEST_F(UiTest, ANonInteractableButtonIgnoresClicks) {
    BuildScene(R"({"objects": [{"name": "Screen", "components": [{"type": "UiTestScreen"}],
        "children": [{"name": "Ok", "components": [{"type": "Button", "interactable": false,
            "onClick": [{"target": "@Screen", "call": "UiTestScreen.Press"}]}]}]}]})");
    Step();
    auto out = Console("press Ok");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "note: press: button 'Ok' is not interactable");
    EXPECT_EQ(world().FindObjectOfType<UiTestScreen>()->clicks, 0);
}

}  // namespace
