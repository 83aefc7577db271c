#include "frontend/ScrollViewAutoScroll.h"

#include "engine/log.h"
#include "engine/registry.h"

BRASTION_COMPONENT(ScrollViewAutoScroll)

void ScrollViewAutoScroll::SnapTo(eng::GameObject* target) {
    eng::RectTransform* item = target ? target->GetComponent<eng::RectTransform>() : nullptr;
    eng::RectTransform* content = contentPanel.get();
    if (!item || !content || !scrollRect) {
        eng::Log::Warning("scroll view: nothing to snap to");
        return;
    }
    // Rectangles are laid out from their anchored positions whenever they are read, so the
    // layout is always up to date here. UI rectangles neither turn nor scale, so the local space
    // of the scroll view is an offset from its centre.
    eng::Vec2 origin{};
    if (auto* view = scrollRect->gameObject().GetComponent<eng::RectTransform>())
        origin = view->ScreenCentre();
    eng::Vec2 c = content->ScreenCentre() - origin;
    eng::Vec2 t = item->ScreenCentre() - origin;
    content->anchoredPosition = {c.x - t.x, c.y - t.y};
}
