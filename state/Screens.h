// What the menus' buttons share.
#pragma once

#include <functional>

namespace eng {
class Component;
}

class Screens {
public:
    // A button that opens a screen or a panel over one: its click, then the template `path`.
    static void OpenWithClick(const char* path);
    // A panel's close button: the "back" sound, then `close` 0.3 s later, run by `panel`. The
    // wait is in real time, so that a panel over stopped play closes too.
    static void CloseAfterBack(eng::Component& panel, std::function<void()> close);
};
