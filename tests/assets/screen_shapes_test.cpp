// Every menu, as its template opens it, on the phone's screen shapes: its buttons, sliders and
// scroll views lie on the screen and none covers another, and whatever spans the reference screen
// (a backdrop, a cover, a flash) spans the real one. The window test of screen shapes plays the
// road into a mission; this one reaches the screens that road does not pass (clear, fail, the
// popups, the legacy screens).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/detail/scene_loader.h"
#include "engine/ui.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

struct Box {
    float x0, y0, x1, y1;  // reference pixels, y up from the screen's centre
};

struct Widget {
    std::string name;
    Box box;
    const eng::GameObject* object;
    bool inScroll;  // within a scroll view's content, which may lie beyond its viewport
};

Box BoxOf(const eng::RectTransform& r) {
    const eng::Vec2 c = r.ScreenCentre(), s = r.Size();
    return {c.x - s.x / 2, c.y - s.y / 2, c.x + s.x / 2, c.y + s.y / 2};
}

bool Within(const eng::GameObject& inner, const eng::GameObject& outer) {
    for (const eng::Transform* t = &inner.transform; t; t = t->parent())
        if (&t->gameObject() == &outer) return true;
    return false;
}

class ScreenShapes : public testing_support::TestWorld {
protected:
    void TearDown() override {
        eng::UiScreen::SetWindowShape(0, 0);
        TestWorld::TearDown();
    }

    // The widgets a player meets in `o`'s active hierarchy; `faults` gets the full-screen images
    // that stop short of the screen.
    void Collect(const eng::GameObject& o, bool inScroll, std::vector<Widget>& widgets,
                 std::vector<std::string>& faults) {
        if (!o.activeSelf()) return;  // a template not yet placed: its own flags
        if (const auto* r = o.GetComponent<eng::RectTransform>()) {
            const Box b = BoxOf(*r);
            const bool interactive = o.GetComponent<eng::Button>() ||
                                     o.GetComponent<eng::Slider>() ||
                                     o.GetComponent<eng::ScrollRect>();
            if (interactive) widgets.push_back({o.name, b, &o, inScroll});
            const eng::Vec2 m = eng::UiScreen::margin();
            // Spanning the reference screen and stopping at its edges where the screen goes on
            // beyond them: a bar beside it.
            const bool spans =
                b.x0 <= -639.5f && b.x1 >= 639.5f && b.y0 <= -359.5f && b.y1 >= 359.5f;
            const bool stopsX = m.x > 0.5f && b.x0 >= -640.5f && b.x1 <= 640.5f;
            const bool stopsY = m.y > 0.5f && b.y0 >= -360.5f && b.y1 <= 360.5f;
            if (o.GetComponent<eng::Image>() && spans && (stopsX || stopsY))
                faults.push_back(o.name + " spans the reference screen only, not the screen");
            if (o.GetComponent<eng::ScrollRect>()) inScroll = true;
        }
        for (const eng::Transform* t : o.transform.children())
            Collect(t->gameObject(), inScroll, widgets, faults);
    }
};

TEST_F(ScreenShapes, EveryMenuKeepsItsWidgetsOnTheScreenAndApart) {
    const fs::path templates = eng::AssetsDir() / "templates";
    struct Shape {
        float w, h;
    };
    int menus = 0;
    for (const char* folder : {"Menus", "Menu"}) {
        for (const auto& e : fs::directory_iterator(templates / folder)) {
            if (e.path().extension() != ".json") continue;
            const std::string path = std::string(folder) + "/" + e.path().stem().string();
            ++menus;
            for (Shape s :
                 {Shape{960, 720}, Shape{1280, 720}, Shape{1560, 720}, Shape{2400, 1080}}) {
                eng::UiScreen::SetWindowShape(s.w, s.h);
                SCOPED_TRACE(path + " at " + std::to_string(int(s.w)) + "x" +
                             std::to_string(int(s.h)));
                std::string error;
                eng::GameObject* root = eng::SceneBuilder::BuildTemplate(path, nullptr, &error);
                ASSERT_NE(root, nullptr) << error;
                std::vector<Widget> widgets;
                std::vector<std::string> faults;
                Collect(*root, false, widgets, faults);
                const eng::Vec2 m = eng::UiScreen::margin();
                for (const Widget& w : widgets) {
                    if (w.inScroll) continue;
                    if (w.box.x0 < -640.5f - m.x || w.box.x1 > 640.5f + m.x ||
                        w.box.y0 < -360.5f - m.y || w.box.y1 > 360.5f + m.y)
                        faults.push_back(w.name + " leaves the screen");
                }
                for (size_t i = 0; i < widgets.size(); ++i)
                    for (size_t j = i + 1; j < widgets.size(); ++j) {
                        const Widget &a = widgets[i], &b = widgets[j];
                        if (Within(*a.object, *b.object) || Within(*b.object, *a.object)) continue;
                        if (std::min(a.box.x1, b.box.x1) - std::max(a.box.x0, b.box.x0) > 1 &&
                            std::min(a.box.y1, b.box.y1) - std::max(a.box.y0, b.box.y0) > 1)
                            faults.push_back(a.name + " overlaps " + b.name);
                    }
                for (const std::string& f : faults)
                    ADD_FAILURE() << f;
                world().DestroyImmediate(root);
            }
        }
    }
    EXPECT_GT(menus, 20);
}

}  // namespace
