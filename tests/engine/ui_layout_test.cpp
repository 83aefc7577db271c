// The one layout and hit test the window and the console share: a scripted tap or `press` lands
// where a finger would, so a cover takes it and a scroll view's viewport clips what lies in it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ui_layout.h"
#include "support/test_world.h"

namespace {

// A menu at the screen's centre (640, 360): PLAY at (640, 260), a list in a scroll view whose
// viewport ends at y 460 (its second row lies below it, at y 500), and a quit dialogue whose
// backdrop, when active, covers the whole screen.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Menu", "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]}],
   "children": [
    {"name": "Play", "components": [{"type": "RectTransform", "anchoredPosition": [0, 100],
                                     "sizeDelta": [200, 60]},
                                    {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "PlayLabel", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 60]}, {"type": "Text", "text": "PLAY"}]}]},
    {"name": "List", "components": [{"type": "RectTransform", "anchoredPosition": [0, -50],
                                     "sizeDelta": [400, 100]},
                                    {"type": "ScrollRect", "content": "@Menu/List/Rows"}],
     "children": [{"name": "Rows", "components": [{"type": "RectTransform",
                                                  "anchoredPosition": [0, -40],
                                                  "sizeDelta": [400, 180]}],
       "children": [
        {"name": "Row1", "components": [{"type": "RectTransform", "anchoredPosition": [0, 50],
                                         "sizeDelta": [400, 60]},
                                        {"type": "Image"}, {"type": "Button"}]},
        {"name": "Row2", "components": [{"type": "RectTransform", "anchoredPosition": [0, -50],
                                         "sizeDelta": [400, 60]},
                                        {"type": "Image"}, {"type": "Button"}]}]}]}]},
  {"name": "QuitDialogue", "active": false,
   "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]},
                  {"type": "Image", "color": [0, 0, 0, 0.8]}],
   "children": [{"name": "No", "components": [{"type": "RectTransform",
                                               "anchoredPosition": [0, -200],
                                               "sizeDelta": [200, 60]},
                                              {"type": "Image"}, {"type": "Button"}]}]}
]})";

constexpr eng::Vec2 kPlay{640, 260}, kRow2{640, 500};

class UiLayoutTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        BuildScene(kMenu);
        for (const char* name : {"Play", "Row1", "Row2", "No"})
            world().FindIncludingInactive(name)->GetComponent<eng::Button>()->listeners.push_back(
                [this, name] { ++clicks[name]; });
        Step();
    }
    void Tap(eng::Vec2 p) {
        const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
        Console("input touch 0 began " + at + "\nframes 1\ninput touch 0 ended " + at +
                "\nframes 1");
    }
    void ShowDialogue(bool on) { world().FindIncludingInactive("QuitDialogue")->SetActive(on); }
    std::map<std::string, int> clicks;
};

TEST_F(UiLayoutTest, AScriptedTapOrPressClicksWhatAFingerThereWould) {
    Tap(kPlay);  // on the button's own text, which is the button's
    EXPECT_EQ(clicks["Play"], 1);
    EXPECT_TRUE(Console("press Play").empty());
    EXPECT_EQ(clicks["Play"], 2);
    Tap({1200, 700});  // nothing there
    EXPECT_EQ(clicks["Play"], 2);
}

TEST_F(UiLayoutTest, ACoverTakesAScriptedTapAndPressNamesIt) {
    ShowDialogue(true);
    Step();
    Tap(kPlay);
    EXPECT_EQ(clicks["Play"], 0);
    EXPECT_EQ(Console("press Play"),
              (std::vector<std::string>{"note: press: Play is covered by QuitDialogue"}));
    EXPECT_EQ(clicks["Play"], 0);
    EXPECT_TRUE(eng::UiTakesPress(kPlay));  // not the view's either: no stick, no turn
    Console("press No");
    EXPECT_EQ(clicks["No"], 1);

    ShowDialogue(false);
    Step();
    Tap(kPlay);
    EXPECT_EQ(clicks["Play"], 1);
}

TEST_F(UiLayoutTest, AScrollViewClipsWhatLiesOutsideItsViewport) {
    Tap(kRow2);
    EXPECT_EQ(clicks["Row2"], 0);
    EXPECT_FALSE(eng::UiTakesPress(kRow2));
    EXPECT_EQ(Console("press Row2"),
              (std::vector<std::string>{"note: press: Row2 is covered by List"}));
    // Dragged up into the viewport, the row takes the tap.
    Console(
        "input touch 1 began 640 440\nframes 1\ninput touch 1 moved 640 340\nframes 1\n"
        "input touch 1 ended 640 340\nframes 1");
    EXPECT_EQ(clicks["Row1"], 0);  // a drag is no tap
    Tap({640, 400});
    EXPECT_EQ(clicks["Row2"], 1);
    EXPECT_TRUE(Console("press Row2").empty());
    EXPECT_EQ(clicks["Row2"], 2);
}

TEST_F(UiLayoutTest, WhatAClickOpensTakesTheNextFingerAtOnce) {
    // Play opens the dialogue; a second finger lifted in the same frame over Play meets it.
    world().Find("Play")->GetComponent<eng::Button>()->listeners.push_back(
        [this] { ShowDialogue(true); });
    Console("input touch 0 began 640 260\ninput touch 1 began 600 260\nframes 1");
    Console("input touch 0 ended 640 260\ninput touch 1 ended 600 260\nframes 1");
    EXPECT_EQ(clicks["Play"], 1);
}

}  // namespace
