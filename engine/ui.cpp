/*
 * Places UI elements in a fixed reference space and turns clicks and slider changes into handler
 * calls named by text. A window of another shape adds a margin around the reference area, which
 * ScreenCentre and Size apply through each element's anchor and stretch. Button::Click and
 * Slider::SetValue run their actions, which look up the target's component and go through
 * CallHandler; a failed lookup or call is logged and the remaining actions still run.
 */
#include "engine/ui.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace eng {

BRASTION_COMPONENT(RectTransform)
BRASTION_COMPONENT(Text)
BRASTION_COMPONENT(Image)
BRASTION_COMPONENT(Button)
BRASTION_COMPONENT(Slider)
BRASTION_COMPONENT(ScrollRect)

void UiScreen::SetWindowShape(float width, float height) {
    if (width <= 0 || height <= 0) {
        margin_ = {};
        return;
    }
    // The largest scale at which the whole reference area fits. A window twice the reference width
    // at the reference height gives scale 1 and a side margin of half the reference width.
    const float scale = std::min(width / kReferenceWidth, height / kReferenceHeight);
    margin_ = {std::max(width / scale - kReferenceWidth, 0.0f) / 2,
               std::max(height / scale - kReferenceHeight, 0.0f) / 2};
}

Vec2 RectTransform::ScreenCentre() const {
    const Vec2 m = UiScreen::margin();
    auto placed = [&m](const RectTransform& r) {
        return Vec2{r.anchoredPosition.x + r.anchor.x * m.x,
                    r.anchoredPosition.y + r.anchor.y * m.y};
    };
    Vec2 c = placed(*this);
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (auto* r = p->gameObject().GetComponent<RectTransform>()) c = c + placed(*r);
    return c;
}

Vec2 RectTransform::Size() const {
    const Vec2 m = UiScreen::margin();
    // With margin 50 and stretch 1, a width of 100 becomes 200; stretch 0 keeps it at 100.
    return {sizeDelta.x + 2 * m.x * stretch.x, sizeDelta.y + 2 * m.y * stretch.y};
}

bool RectTransform::Contains(Vec2 p) const {
    Vec2 c = ScreenCentre();
    const Vec2 size = Size();
    // ScreenCentre counts from the middle with y upwards, `p` from the top left with y downwards.
    float cx = kReferenceWidth / 2 + c.x, cy = kReferenceHeight / 2 - c.y;
    return p.x >= cx - size.x / 2 && p.x <= cx + size.x / 2 && p.y >= cy - size.y / 2 &&
           p.y <= cy + size.y / 2;
}

bool CallHandler(Component& c, std::string_view method, const HandlerArg& arg, std::string& err) {
    const HandlerInfo* h = c.handlerTable().Find(method);
    if (!h) {
        err = std::string(c.typeName()) + " has no handler '" + std::string(method) + "'";
        return false;
    }
    std::string why;
    if (!h->Call(c, arg, why)) {
        err = std::string(c.typeName()) + "." + std::string(method) + " " + why;
        return false;
    }
    return true;
}

bool ButtonAction::Run(const HandlerArg& dynamicArg) const {
    GameObject* o = target.get();
    size_t dot = call.find('.');
    // "Door.Open" splits into class Door and method Open; without a dot the whole text is the
    // class and the method is empty.
    std::string cls = call.substr(0, dot),
                method = dot == std::string::npos ? "" : call.substr(dot + 1);
    if (!o) {
        Log::Warning("button action " + call + ": its target is gone");
        return false;
    }
    Component* c = o->GetComponent(cls);
    if (!c) {
        Log::Warning("button action " + call + ": '" + o->name + "' has no " + cls);
        return false;
    }
    std::string err;
    const HandlerArg& a = std::holds_alternative<std::monostate>(arg) ? dynamicArg : arg;
    if (!CallHandler(*c, method, a, err)) {
        Log::Warning("button action: " + err);
        return false;
    }
    return true;
}

bool Button::Click() {
    Ref<Button> self(this);
    World::Get().StartPendingComponents();
    // `self` is tested first: had starting the components destroyed this button, its members could
    // not be read.
    if (!self || !interactable || !isActiveAndEnabled()) return false;
    auto actions = onClick;  // a handler may destroy or rebind this button
    for (auto& a : actions)
        a.Run();
    if (!self) return true;
    auto ls = listeners;
    for (auto& l : ls)
        l();
    return true;
}

void Slider::SetValue(float v) {
    v = std::clamp(v, minValue, maxValue);
    // Compared after clamping: dragging past the end of a slider already at its maximum runs no
    // actions.
    if (v == value) return;
    value = v;
    auto actions = onValueChanged;
    for (auto& a : actions)
        a.Run(HandlerArg(v));
}

Text* FirstTextInHierarchy(GameObject& o) {
    return o.GetComponentInChildren<Text>(true);
}

namespace {
// A wait on the message's clock, as one awaitable (clang 14 fails to compile a coroutine that
// picks between two awaitables' types).
struct ClockWait {
    double s;
    MessageClock clock;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h) {
        detail::BeginWait(h.promise().entry, h,
                          clock == MessageClock::Real ? WaitKind::Real : WaitKind::Scaled, s);
    }
    void await_resume() const noexcept {}
};
}  // namespace

// The parameters are taken by value because the coroutine outlives the call that made it;
// references could dangle across the wait.
Sequence ShowMessage(Ref<GameObject> panel, std::string msg, double seconds, MessageClock clock,
                     std::function<void()> then) {
    if (GameObject* p = panel.get()) {
        p->SetActive(true);
        if (Text* text = FirstTextInHierarchy(*p)) text->text = msg;
    }
    co_await ClockWait{seconds, clock};
    // Looked up again, as the panel may be destroyed during the wait; `then` runs either way.
    if (GameObject* p = panel.get()) p->SetActive(false);
    if (then) then();
}

}  // namespace eng
