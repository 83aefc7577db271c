// Scrolls a scroll view so that a given item comes to sit where the content's origin was.
#pragma once

#include "engine/component.h"
#include "engine/ui.h"

class ScrollViewAutoScroll : public eng::Component {
public:
    static inline eng::Ref<ScrollViewAutoScroll> Instance;

    eng::Ref<eng::ScrollRect> scrollRect;
    eng::Ref<eng::RectTransform> contentPanel;

    BRASTION_FIELDS(ScrollViewAutoScroll, scrollRect, contentPanel)
    BRASTION_HANDLERS(ScrollViewAutoScroll, SnapTo)
    void FirstFrame() override { Instance = this; }

    // `target`: an item of the content, by its rectangle.
    void SnapTo(eng::GameObject* target);
};
