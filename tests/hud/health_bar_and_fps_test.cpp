// The HUD's health bar fed by the player body, and the frame-rate readout.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/application.h"
#include "engine/gui.h"
#include "engine/ui.h"
#include "hud/FPSDisplay.h"
#include "hud/ImageHealthScript.h"
#include "platform/PlayerBody.h"
#include "support/test_world.h"

namespace {

// Checks two HUD readouts frame by frame. The health bar takes the value it holds on its first
// frame as full health and then fills to current over full, with the player body feeding that
// value when there is one. The frame-rate readout smooths the frame time, formats it as text and
// draws it as one label across the top of the screen.
class HealthBarTest : public testing_support::TestWorld {
protected:
    // Looks the bar up on every call, so it stays valid after a test clears and rebuilds the
    // world.
    float Fill() { return world().Find("Bar")->GetComponent<eng::Image>()->fillAmount; }
    ImageHealthScript& Bar() { return *world().Find("Bar")->GetComponent<ImageHealthScript>(); }
};

TEST_F(HealthBarTest, FollowsThePlayerBodysHitPoints) {
    BuildScene(R"({"objects": [
      {"name": "Bar", "components": [{"type": "Image", "fillAmount": 0.3},
                                     {"type": "ImageHealthScript", "healthScriptRef": 100}]},
      {"name": "Player", "tag": "Player", "components": [{"type": "PlayerBody"}]}]})");
    Step();
    // The authored fill of 0.3 is overwritten on the first frame, as the body starts at full
    // health.
    EXPECT_FLOAT_EQ(Fill(), 1);
    auto* body = world().Find("Player")->GetComponent<plat::PlayerBody>();
    body->Damage(60);
    Step();
    EXPECT_FLOAT_EQ(Bar().healthScriptRef, 40);
    EXPECT_FLOAT_EQ(Fill(), 0.4f);
    // From 40 up to 70 of 100, so the fill goes from 0.4 to 0.7.
    body->Heal(30);
    Step();
    EXPECT_FLOAT_EQ(Fill(), 0.7f);
}

// The bar is green when full, turns amber by half health and red when low.
TEST_F(HealthBarTest, ItsColourFollowsTheHealth) {
    BuildScene(R"({"objects": [{"name": "Bar", "components": [
      {"type": "Image", "color": [1, 1, 1, 1]}, {"type": "ImageHealthScript",
      "healthScriptRef": 100}]}]})");
    Step();
    auto colour = [&] { return world().Find("Bar")->GetComponent<eng::Image>()->color; };
    struct Case {
        float health;
        bool greenest, reddest;  // green above red, red above green
    } cases[] = {{100, true, false},
                 {75, true, false},
                 {50, false, false},
                 {20, false, true},
                 {0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        Bar().healthScriptRef = c.health;
        Step();
        const eng::Color k = colour();
        EXPECT_EQ(k.g > k.r, c.greenest);
        EXPECT_EQ(k.r > 2 * k.g, c.reddest);
        EXPECT_EQ(k.a, 1);
    }
    // In between, it moves gradually: no jump from one frame's health to the next.
    const eng::Color a = ImageHealthScript::ColourAt(0.6f), b = ImageHealthScript::ColourAt(0.61f);
    EXPECT_LT(std::abs(a.r - b.r) + std::abs(a.g - b.g), 0.05f);
}

TEST_F(HealthBarTest, AValueBackToThePreviousOneStillShowsTheCurrentOne) {
    BuildScene(R"({"objects": [{"name": "Bar", "components": [
      {"type": "Image"}, {"type": "ImageHealthScript", "healthScriptRef": 50}]}]})");
    Step();
    Bar().healthScriptRef = 25;
    Step();
    // Back to a value the bar has shown before: 50 of 50 must fill it again, and the 25 that
    // follows must give half.
    Bar().healthScriptRef = 50;
    Step();
    EXPECT_FLOAT_EQ(Fill(), 1);
    Bar().healthScriptRef = 25;
    Step();
    EXPECT_FLOAT_EQ(Fill(), 0.5f);
}

TEST_F(HealthBarTest, AFullHealthOfZeroOrLessShowsFullOrEmptyNeverADivision) {
    for (float start : {0.0f, -10.0f}) {
        world().Clear();
        BuildScene(R"({"objects": [{"name": "Bar", "components": [
          {"type": "Image"}, {"type": "ImageHealthScript"}]}]})");
        // Set before the first frame, because that is when the bar takes its full health.
        Bar().healthScriptRef = start;
        Step();
        EXPECT_FLOAT_EQ(Fill(), 0) << start;
        Bar().healthScriptRef = 30;
        Step();
        // Dividing would give infinity for 30 / 0 and -3 for 30 / -10; instead a value above zero
        // shows a full bar.
        EXPECT_FLOAT_EQ(Fill(), 1) << start;
    }
}

TEST(FPSDisplayFormat, TextPattern) {
    struct Case {
        float dt;
        const char* text;
    };
    // Milliseconds keep one decimal and the rate none: 1/60 s is 16.67 ms, shown as 16.7. A zero
    // time has no rate, so dashes stand in for 1 / 0.
    const Case cases[] = {
        {1.0f / 60, "16.7 ms (60 fps)"},
        {1.0f / 30, "33.3 ms (30 fps)"},
        {0.02f, "20.0 ms (50 fps)"},
        {0, "0.0 ms (-- fps)"},  // nothing measured yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(FPSDisplay::Format(c.dt), c.text) << c.dt;
}

class FPSDisplayTest : public testing_support::TestWorld {};

TEST_F(FPSDisplayTest, SettlesAtTheFrameRateAndDrawsAFourteenPixelLineOnA720Screen) {
    BuildScene(R"({"objects": [{"name": "Readout", "components": [{"type": "FPSDisplay"}]}]})");
    auto* fps = world().Find("Readout")->GetComponent<FPSDisplay>();
    Step();
    EXPECT_NEAR(fps->smoothedFrameTime(), 0.1f / 60, 1e-6);  // a tenth of the way
    // The console reads the same field, and a scene may set it.
    EXPECT_EQ(Console("print field FPSDisplay.deltaTime"),
              (std::vector<std::string>{"field FPSDisplay.deltaTime = " +
                                        eng::FormatNumber(fps->smoothedFrameTime())}));
    Step(200);
    EXPECT_EQ(FPSDisplay::Format(fps->smoothedFrameTime()), "16.7 ms (60 fps)");
    eng::HeadlessGui gui;
    fps->DrawGui(gui);
    ASSERT_EQ(gui.labels().size(), 1u);
    const eng::GuiLabel& l = gui.labels()[0];
    EXPECT_EQ(l.text, "16.7 ms (60 fps)");
    EXPECT_EQ(l.fontSize, 14);
    EXPECT_FLOAT_EQ(l.rect.height, 14);
    EXPECT_FLOAT_EQ(l.rect.width, 1280);
    EXPECT_FLOAT_EQ(l.rect.x, 0);
    EXPECT_FLOAT_EQ(l.rect.y, 0);
    EXPECT_EQ(l.color, (eng::Color{0, 0, 0.5f, 1}));

    // A 4:3 screen has room above the reference one: the line keeps to the screen's top edge,
    // whose own corner the HUD's pause button keeps to as well, below the line.
    eng::UiScreen::SetWindowShape(960, 720);
    fps->DrawGui(gui);
    eng::UiScreen::SetWindowShape(0, 0);
    const eng::GuiLabel& tall = gui.labels().back();
    EXPECT_FLOAT_EQ(tall.rect.x, 0);
    EXPECT_FLOAT_EQ(tall.rect.y, -120);
    EXPECT_FLOAT_EQ(tall.rect.height, 14);

    // Screenshots leave the readout out, so that they repeat.
    eng::HeadlessGui steady;
    eng::Application::SetSteady(true);
    fps->DrawGui(steady);
    eng::Application::SetSteady(false);
    EXPECT_TRUE(steady.labels().empty());
}

}  // namespace
