// What the menus' buttons share.
#pragma once

class Screens {
public:
    // A button that opens a screen or a panel over one: its click, then the template `path`.
    static void OpenWithClick(const char* path);
};
