// The window's UI: layout on the reference screen, what a press lands on, clicks, slider drags,
// and what the mouse and keys become in the engine's input.
#include <gtest/gtest.h>

#include "engine/desktop/input_map.h"
#include "engine/desktop/ui_scale.h"
#include "engine/desktop/ui_view.h"
#include "support/test_world.h"

namespace eng::desktop {
namespace {

TEST(UiScaleTest, FitsTheReferenceScreenCentredWithOneScale) {
    struct Case {
        float w, h, scale, offsetX, offsetY;
    } cases[] = {
        {1280, 720, 1, 0, 0},
        {2560, 1440, 2, 0, 0},
        {1280, 1024, 1, 0, 152},
        {1920, 720, 1, 320, 0},
    };
    for (const Case& c : cases) {
        UiScale u = UiScale::ForWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(u.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(u.offsetX, c.offsetX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(u.offsetY, c.offsetY) << c.w << "x" << c.h;
        Vec2 back = u.ToReference(u.ToWindow(Vec2{100, 200}));
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 200, 1e-3);
    }
}

constexpr const char* kMenu = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform", "anchoredPosition": [100, 50],
                                     "sizeDelta": [600, 400]}],
   "children": [
    {"name": "Backdrop", "components": [{"type": "RectTransform", "sizeDelta": [600, 400]},
                                        {"type": "Image", "color": [0, 0, 0, 0.5]},
                                        {"type": "Button"}]},
    {"name": "Play", "components": [{"type": "RectTransform", "anchoredPosition": [0, 100],
                                     "sizeDelta": [200, 60]},
                                    {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 60]}, {"type": "Text", "text": "PLAY"}]}]},
    {"name": "Locked", "components": [{"type": "RectTransform", "anchoredPosition": [0, -100],
                                       "sizeDelta": [200, 60]},
                                      {"type": "Image"}, {"type": "Button", "interactable": false}]},
    {"name": "Volume", "components": [{"type": "RectTransform", "anchoredPosition": [0, -160],
                                       "sizeDelta": [400, 20]},
                                      {"type": "Slider", "value": 0.5, "minValue": 0,
                                       "maxValue": 10}]},
    {"name": "Decor", "components": [{"type": "RectTransform", "anchoredPosition": [-500, 0],
                                      "sizeDelta": [100, 100]}, {"type": "Image"}]}
   ]}
]})";

// The reference screen's centre is (640, 360), y down; the canvas sits at (+100, +50) from it.
constexpr Vec2 kPlay{740, 210}, kLocked{740, 410}, kBackdrop{540, 360}, kDecor{240, 310},
    kNothing{1200, 700};

class UiViewTest : public testing_support::TestWorld {
protected:
    GameObject* Obj(const char* name) { return world().FindIncludingInactive(name); }
    int clicks(const char* name) { return clicks_[name]; }
    // A press and a release at one point; whether the UI took the press.
    bool Click(Vec2 point) {
        const bool taken = ui.Press(point);
        ui.Release(point);
        return taken;
    }
    void CountClicks(const char* name) {
        Obj(name)->GetComponent<Button>()->listeners.push_back([this, name] { ++clicks_[name]; });
    }
    // The menu after its first frame, counting the clicks of the buttons named.
    void OpenMenu(std::initializer_list<const char*> counted = {}) {
        BuildScene(kMenu);
        Step();
        for (const char* name : counted)
            CountClicks(name);
    }
    std::map<std::string, int> clicks_;
    UiView ui;
};

TEST_F(UiViewTest, LaysOutRectanglesRelativeToTheirParentsCentre) {
    OpenMenu();
    ScreenRect r = ReferenceRect(*Obj("Play")->GetComponent<RectTransform>());
    EXPECT_FLOAT_EQ(r.x, 640);
    EXPECT_FLOAT_EQ(r.y, 180);
    EXPECT_FLOAT_EQ(r.width, 200);
    EXPECT_FLOAT_EQ(r.height, 60);
}

// On a screen wider than the reference one (20:9: 160 reference pixels each side) a backdrop that
// stretches spans it, its picture cut at the top and bottom to keep its proportions; a corner
// button keeps to the corner and is pressed there. A vignette stretches with the screen.
TEST_F(UiViewTest, AStretchedBackdropSpansTheRealScreenAndAnchoredButtonsKeepToItsEdges) {
    BuildScene(R"({"objects": [
  {"name": "Backdrop", "components": [{"type": "RectTransform", "sizeDelta": [1280, 720],
                                       "stretch": [1, 1]}, {"type": "Image", "cover": true}],
   "children": [{"name": "Back", "components": [
     {"type": "RectTransform", "anchoredPosition": [-560, -320], "sizeDelta": [100, 40],
      "anchor": [-1, -1]}, {"type": "Button"}]}]},
  {"name": "Vignette", "components": [{"type": "RectTransform", "sizeDelta": [1280, 720],
                                       "stretch": [1, 1]},
                                      {"type": "Image", "raycastTarget": false}]}
]})");
    struct Shape {
        Shape() { UiScreen::SetWindowShape(2400, 1080); }
        ~Shape() { UiScreen::SetWindowShape(0, 0); }
    } wide;
    CountClicks("Back");
    Step();
    ui.Layout();
    const UiItem& backdrop = ui.items()[0];
    EXPECT_FLOAT_EQ(backdrop.rect.x, -160);
    EXPECT_FLOAT_EQ(backdrop.rect.width, 1600);
    EXPECT_FLOAT_EQ(backdrop.rect.height, 720);
    EXPECT_FLOAT_EQ(backdrop.pictureSpan.x, 1);
    EXPECT_FLOAT_EQ(backdrop.pictureSpan.y, 0.8f);
    // A vignette stretches with its rectangle: all of its picture, to the screen's edges.
    const UiItem& vignette = ui.items().back();
    EXPECT_FLOAT_EQ(vignette.rect.width, 1600);
    EXPECT_FLOAT_EQ(vignette.pictureSpan.y, 1);
    EXPECT_TRUE(Obj("Backdrop")->GetComponent<RectTransform>()->Contains({-150, 5}));
    const Vec2 back{-160 + 30, 660};
    Click(back);
    EXPECT_EQ(clicks("Back"), 1);
    UiScreen::SetWindowShape(1280, 720);
    ui.Layout();
    EXPECT_FLOAT_EQ(ui.items()[0].pictureSpan.y, 1);
    EXPECT_FLOAT_EQ(ui.items()[0].rect.width, 1280);
}

TEST_F(UiViewTest, APressAndReleaseOnAButtonClicksTheTopmostOne) {
    OpenMenu({"Play", "Backdrop"});
    ui.Layout();
    // On the label of the button: the label belongs to the button, drawn over the backdrop.
    EXPECT_TRUE(Click(kPlay));
    EXPECT_EQ(clicks("Play"), 1);
    EXPECT_EQ(clicks("Backdrop"), 0);
    // Off the button but on the backdrop, in the next frame.
    ui.Layout();
    EXPECT_TRUE(Click(kBackdrop));
    EXPECT_EQ(clicks("Backdrop"), 1);
    EXPECT_EQ(clicks("Play"), 1);
}

// Two clicks before a frame: the first one's button opens a full-screen cover, which takes the
// second; and without a cover the second click waits for the next frame anyway.
TEST_F(UiViewTest, OneClickAFrameAndACoverOpenedByItTakesTheNext) {
    BuildScene(R"({"objects": [
      {"name": "Next", "components": [{"type": "RectTransform", "sizeDelta": [200, 60]},
                                      {"type": "Image"}, {"type": "Button"}]},
      {"name": "Cover", "active": false,
       "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]},
                      {"type": "Image", "color": [0, 0, 0, 1]}]}]})");
    Step();
    CountClicks("Next");
    Obj("Next")->GetComponent<Button>()->listeners.push_back([this] {
        if (clicks("Next") == 1) Obj("Cover")->SetActive(true);
    });
    ui.Layout();
    const Vec2 centre{640, 360};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Click(centre));  // the second lands on the cover: taken, not a shot
    }
    EXPECT_EQ(clicks("Next"), 1);
    Obj("Cover")->SetActive(false);
    ui.Layout();
    Click(centre);
    Click(centre);
    EXPECT_EQ(clicks("Next"), 2);
}

TEST_F(UiViewTest, ReleasingAwayFromTheButtonOrOnALockedOneDoesNotClick) {
    OpenMenu({"Play", "Locked"});
    ui.Layout();
    EXPECT_TRUE(ui.Press(kPlay));
    ui.Move(kNothing, kNothing - kPlay);
    ui.Release(kNothing);
    EXPECT_TRUE(Click(kLocked));
    EXPECT_EQ(clicks("Play"), 0);
    EXPECT_EQ(clicks("Locked"), 0);
}

TEST_F(UiViewTest, AnInactiveButtonIsNotThere) {
    OpenMenu({"Play", "Backdrop"});
    Obj("Play")->SetActive(false);
    ui.Layout();
    EXPECT_TRUE(Click(kPlay));
    EXPECT_EQ(clicks("Play"), 0);
    EXPECT_EQ(clicks("Backdrop"), 1);
}

TEST_F(UiViewTest, DraggingASliderSetsItsValueAlongItsWidth) {
    OpenMenu();
    Slider* s = Obj("Volume")->GetComponent<Slider>();
    ui.Layout();
    // The slider spans x 540..940 at y 460..480.
    EXPECT_TRUE(ui.Press(Vec2{640, 470}));
    EXPECT_FLOAT_EQ(s->value, 2.5f);
    ui.Move(Vec2{1000, 480}, Vec2{360, 10});
    EXPECT_FLOAT_EQ(s->value, 10);
    ui.Release(Vec2{1000, 480});
    ui.Move(Vec2{540, 470}, Vec2{-460, -10});
    EXPECT_FLOAT_EQ(s->value, 10);
}

TEST_F(UiViewTest, PlainImagesAndEmptyScreenLeaveThePressToTheGame) {
    OpenMenu();
    ui.Layout();
    EXPECT_FALSE(Click(kDecor));
    EXPECT_FALSE(Click(kNothing));
}

// Records the pointer hooks it receives.
class PointerProbe : public Component {
public:
    void PointerDown(const PointerEvent& e) override { log.push_back("down"), at = e.position; }
    void PointerDrag(const PointerEvent&) override { log.push_back("drag"); }
    void PointerUp(const PointerEvent&) override { log.push_back("up"); }
    std::vector<std::string> log;
    Vec2 at;
};

TEST_F(UiViewTest, GameComponentsOnTheUiOrUnderThePointerGetThePointerHooks) {
    OpenMenu();
    auto* onUi = Obj("Decor")->AddComponent<PointerProbe>();
    GameObject* scene = world().CreateObject("Crate");
    auto* inScene = scene->AddComponent<PointerProbe>();
    ui.SetPicker([scene](Vec2 p) { return p.x > 1000 ? scene : nullptr; });
    ui.Layout();

    EXPECT_TRUE(ui.Press(kDecor));  // the stick of a touch control is not a shot
    ui.Move(kDecor + Vec2{5, 0}, Vec2{5, 0});
    ui.Release(kDecor + Vec2{5, 0});
    EXPECT_EQ(onUi->log, (std::vector<std::string>{"down", "drag", "up"}));
    EXPECT_FLOAT_EQ(onUi->at.x, kDecor.x);

    EXPECT_FALSE(Click(kNothing));
    EXPECT_EQ(inScene->log, (std::vector<std::string>{"down", "up"}));
}

constexpr const char* kList = R"({"objects": [
  {"name": "List", "components": [{"type": "RectTransform", "sizeDelta": [300, 200]},
                                  {"type": "Image"},
                                  {"type": "ScrollRect", "content": "@List/Content",
                                   "horizontal": false}],
   "children": [
    {"name": "Content", "components": [{"type": "RectTransform", "sizeDelta": [300, 600]}],
     "children": [
      {"name": "Top", "components": [{"type": "RectTransform", "anchoredPosition": [0, 250],
                                      "sizeDelta": [300, 100]}, {"type": "Button"}]}]}]}
]})";

TEST_F(UiViewTest, AScrollViewClipsItsContentAndScrollsWithinIt) {
    BuildScene(kList);
    Step();
    CountClicks("Top");
    RectTransform* content = Obj("Content")->GetComponent<RectTransform>();
    ui.Layout();
    // The top entry lies above the 200-high viewport (y 260..460): not there to press.
    EXPECT_FALSE(Click(Vec2{640, 110}));
    EXPECT_EQ(clicks("Top"), 0);
    // Scrolling up as far as it goes brings the top of the content to the top of the view.
    EXPECT_TRUE(ui.Wheel(Vec2{640, 360}, 100));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, -200);
    EXPECT_TRUE(ui.Wheel(Vec2{640, 360}, -1));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, -160);
    ui.Layout();
    // Now the entry spans y 220..320, its lower part in view.
    EXPECT_TRUE(Click(Vec2{640, 300}));
    EXPECT_EQ(clicks("Top"), 1);
    // Dragging the view moves its content with the pointer.
    EXPECT_TRUE(ui.Press(Vec2{500, 440}));
    ui.Move(Vec2{500, 400}, Vec2{0, -40});
    ui.Release(Vec2{500, 400});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, -120);
}

class InputMapperTest : public UiViewTest {
protected:
    void SetUp() override {
        UiViewTest::SetUp();
        OpenMenu();
        ui.Layout();
    }
    void Frame() {
        input.BeginFrame();
        Step();
    }
    void Key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        input.Handle(e);
    }
    void Mouse(Uint8 button, bool down, Vec2 p) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(p.y);
        input.Handle(e);
    }
    void Motion(Vec2 p, Vec2 d) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(p.x);
        e.motion.y = static_cast<int>(p.y);
        e.motion.xrel = static_cast<int>(d.x);
        e.motion.yrel = static_cast<int>(d.y);
        input.Handle(e);
    }
    InputMapper input{ui};  // a window of the reference size
};

TEST_F(InputMapperTest, KeysDriveTheMoveAxesAndButtons) {
    Key(SDLK_w, true);
    Key(SDLK_LEFT, true);
    Key(SDLK_SPACE, true);
    Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    Key(SDLK_w, false);
    Key(SDLK_s, true);
    Key(SDLK_d, true);
    Key(SDLK_SPACE, false);
    Key(SDLK_c, true);
    Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), -1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);  // left and right together cancel
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetButton("Crouch"));
    // Shift runs: the "Fire2" button; the right pointer button aims and is not "Fire2".
    Key(SDLK_LSHIFT, true);
    Mouse(SDL_BUTTON_RIGHT, true, kNothing);
    Frame();
    EXPECT_TRUE(Input::GetButton("Fire2"));
    EXPECT_TRUE(Input::GetButton("Aim"));
    EXPECT_TRUE(Input::GetMouseButton(1));
    Key(SDLK_LSHIFT, false);
    Frame();
    EXPECT_FALSE(Input::GetButton("Fire2"));
    EXPECT_TRUE(Input::GetButton("Aim"));
    EXPECT_TRUE(Input::GetMouseButton(1));
    Mouse(SDL_BUTTON_RIGHT, false, kNothing);
}

TEST_F(InputMapperTest, EscapeIsTheBackKeyForOneFrame) {
    Key(SDLK_ESCAPE, true);
    Frame();
    EXPECT_TRUE(Input::BackKeyDown());
    Key(SDLK_ESCAPE, false);
    Frame();
    EXPECT_FALSE(Input::BackKeyDown());
}

TEST_F(InputMapperTest, AClickOnAButtonIsNotAShot) {
    CountClicks("Play");
    // In turn: the button clicked, no shot; then off the UI a shot, and the button not again.
    const struct {
        Vec2 at;
        bool shot;
    } cases[] = {{kPlay, false}, {kNothing, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot ? "off the UI" : "on the button");
        Mouse(SDL_BUTTON_LEFT, true, c.at);
        Frame();
        EXPECT_EQ(Input::GetButton("Fire1"), c.shot);
        EXPECT_EQ(Input::GetButtonDown("Fire1"), c.shot);
        EXPECT_EQ(Input::GetMouseButton(0), c.shot);
        Mouse(SDL_BUTTON_LEFT, false, c.at);
        Frame();
        EXPECT_FALSE(Input::GetButton("Fire1"));
        EXPECT_EQ(clicks("Play"), 1);
    }
}

TEST_F(InputMapperTest, TheMouseTurnsTheViewOnlyWhileAButtonIsHeldOffTheUi) {
    Motion(kNothing, Vec2{10, 0});
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);

    Mouse(SDL_BUTTON_RIGHT, true, kNothing);
    Motion(kNothing, Vec2{10, -20});
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 2);  // moving up looks up
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);  // no motion this frame
    Mouse(SDL_BUTTON_RIGHT, false, kNothing);

    // Dragging a slider does not turn the view.
    Mouse(SDL_BUTTON_LEFT, true, Vec2{640, 470});
    Motion(Vec2{700, 470}, Vec2{60, 0});
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_GT(Obj("Volume")->GetComponent<Slider>()->value, 2.5f);
}

TEST_F(InputMapperTest, PointerPositionsAndTurnsAreOnTheReferenceScreen) {
    input.SetWindowSize(2560, 1440);
    Motion(Vec2{200, 100}, Vec2{1, 1});
    Frame();
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 100);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 50);
    // A drag across a tenth of the screen turns the view as in a window of the reference size.
    Mouse(SDL_BUTTON_RIGHT, true, Vec2{1280, 720});
    Motion(Vec2{1536, 720}, Vec2{256, -40});
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 12.8f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 2);
    Mouse(SDL_BUTTON_RIGHT, false, Vec2{1536, 720});
}

TEST_F(InputMapperTest, FingersBecomeTouchesWithTheirPhases) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    input.Handle(e);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 640);

    e.type = SDL_FINGERMOTION;
    e.tfinger.x = 0.6f;
    input.Handle(e);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 128, 1e-3);

    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition.x, 0);

    e.type = SDL_FINGERUP;
    input.Handle(e);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

// A new finger takes the lowest touch id no finger holds, as on the phone.
TEST_F(InputMapperTest, ANewFingerTakesTheLowestFreeTouchId) {
    auto finger = [&](Uint32 type, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = e.tfinger.y = 0.5f;
        input.Handle(e);
    };
    auto ids = [&] {
        std::vector<int> out;
        for (int i = 0; i < Input::touchCount(); ++i)
            if (Input::GetTouch(i).phase != TouchPhase::Ended)
                out.push_back(Input::GetTouch(i).fingerId);
        return out;
    };
    for (SDL_FingerID id : {10, 11, 12})
        finger(SDL_FINGERDOWN, id);
    Frame();
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));
    finger(SDL_FINGERUP, 11);
    Frame();
    Frame();
    finger(SDL_FINGERDOWN, 13);  // takes 1, the gap
    Frame();
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));
    finger(SDL_FINGERUP, 12);
    finger(SDL_FINGERUP, 10);
    Frame();
    Frame();
    finger(SDL_FINGERDOWN, 14);  // 0 again; 1 is still held
    finger(SDL_FINGERDOWN, 15);  // then 2
    Frame();
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Input::touchCount(), 3);
}

// The on-screen touch controls show on a touch screen only: the window's touch mode, or a real
// finger; a mouse-and-keys window is none.
TEST_F(InputMapperTest, TheScreenTakesFingersInTouchModeOrOnceAFingerCame) {
    input.SetTouchMode(false);
    EXPECT_FALSE(Input::touchScreen());
    Mouse(SDL_BUTTON_LEFT, true, kNothing);
    Frame();
    Mouse(SDL_BUTTON_LEFT, false, kNothing);
    Frame();
    EXPECT_FALSE(Input::touchScreen()) << "a mouse is no finger";
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    e.tfinger.x = e.tfinger.y = 0.5f;
    input.Handle(e);
    EXPECT_TRUE(Input::touchScreen());
    e.type = SDL_FINGERUP;
    input.Handle(e);
    Frame();
    Frame();
    input.SetTouchMode(false);
    input.SetTouchMode(true);
    EXPECT_TRUE(Input::touchScreen());
}

// Finger positions are fractions of the window the events came from (the size a record keeps
// per frame), not of whatever window SDL has open.
TEST_F(InputMapperTest, FingersMapThroughTheWindowsOwnSize) {
    struct Case {
        int w, h;
        float x, y;    // the finger, as fractions of the window
        float rx, ry;  // where it lands on the reference screen
    };
    for (Case c : {Case{640, 360, 0.25f, 0.5f, 320, 360}, Case{1600, 720, 0.5f, 0.25f, 640, 180},
                   Case{720, 1280, 0.5f, 0.5f, 640, 360}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        input.SetWindowSize(c.w, c.h);
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = 5;
        e.tfinger.x = c.x;
        e.tfinger.y = c.y;
        input.Handle(e);
        Frame();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_NEAR(Input::GetTouch(0).position.x, c.rx, 1e-3);
        EXPECT_NEAR(Input::GetTouch(0).position.y, c.ry, 1e-3);
        e.type = SDL_FINGERUP;
        input.Handle(e);
        Frame();
        Frame();
    }
}

// The phone's form: the mouse is one finger. A press off the UI is a touch, not a shot; a press
// on a widget is the widget's and no touch.
TEST_F(InputMapperTest, InTouchModeTheMouseIsOneFinger) {
    input.SetTouchMode(true);
    Mouse(SDL_BUTTON_LEFT, true, kNothing);
    Frame();
    EXPECT_FALSE(Input::GetButton("Fire1"));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, kNothing.x);

    Motion(Vec2{kNothing.x - 30, kNothing.y}, Vec2{-30, 0});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, -30);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);  // the view turns from the touch, not the mouse

    Mouse(SDL_BUTTON_LEFT, false, Vec2{kNothing.x - 30, kNothing.y});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // A tap on a button clicks it and touches nothing.
    CountClicks("Play");
    ScreenRect r = ReferenceRect(*Obj("Play")->GetComponent<RectTransform>());
    Vec2 play{r.x + r.width / 2, r.y + r.height / 2};
    Mouse(SDL_BUTTON_LEFT, true, play);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    Mouse(SDL_BUTTON_LEFT, false, play);
    Frame();
    EXPECT_EQ(clicks("Play"), 1);
}

}  // namespace
}  // namespace eng::desktop
