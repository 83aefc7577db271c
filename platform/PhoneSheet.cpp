/*
 * Present builds a dimmed full-screen root with a card, two texts and a close button, provided
 * SetLive has switched sheets on. The button and the back key both end in Close, which destroys
 * the object carrying this component.
 */
#include "platform/PhoneSheet.h"

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "platform/ScreenWidgets.h"

namespace plat {

BRASTION_COMPONENT(PhoneSheet)

namespace {
// Off until SetLive(true), so a run that never calls it gets nullptr from Present and builds no
// objects.
bool g_live = false;
}  // namespace

void PhoneSheet::SetLive(bool on) {
    g_live = on;
}

bool PhoneSheet::live() {
    return g_live;
}

PhoneSheet* PhoneSheet::Present(const std::string& title, const std::string& body) {
    if (!g_live) return nullptr;
    using screen::Caption;
    using screen::Widget;
    // The screen beneath is dimmed and takes no tap while the sheet is up.
    eng::GameObject* root = screen::FullScreen("PhoneSheet", {0.0f, 0.0f, 0.0f, 0.7f});
    auto* sheet = root->AddComponent<PhoneSheet>();

    eng::GameObject* card = Widget("PhoneSheetCard", &root->transform, {0, 0}, {760, 300});
    card->AddComponent<eng::Image>()->color = {0.93f, 0.93f, 0.9f, 1};
    eng::GameObject* heading = Widget("PhoneSheetTitle", &card->transform, {0, 105}, {700, 40});
    Caption(*heading, title, 28)->color = {0.1f, 0.1f, 0.1f, 1};
    eng::GameObject* text = Widget("PhoneSheetText", &card->transform, {0, 20}, {700, 110});
    Caption(*text, body, 20)->color = {0.15f, 0.15f, 0.15f, 1};

    // The handler captures a Ref instead of the raw pointer: it tests false once the sheet is
    // gone, so a late click does nothing.
    eng::Ref<PhoneSheet> self(sheet);
    screen::CaptionedButton("PhoneSheetClose", &card->transform, {0, -100}, {220, 56},
                            {0.3f, 0.36f, 0.25f, 1}, "CLOSE", [self] {
                                if (self) self->Close();
                            });
    return sheet;
}

void PhoneSheet::Frame() {
    // The phone's back key leaves its own screen first.
    if (eng::Input::BackKeyDown()) Close();
}

void PhoneSheet::Close() {
    eng::Destroy(&gameObject());
}

}  // namespace plat
