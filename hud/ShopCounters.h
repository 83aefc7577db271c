// A menu screen that opens the grenade and medikit shops and shows what they change (the weapon
// inventory): a purchase made in the menus refreshes the open screen's cash and count texts. The
// screen provides itself, so the shops need not know its folder.
#pragma once

#include <functional>

namespace eng {
class Text;
}

class ShopCounters {
public:
    virtual ~ShopCounters() = default;

    // The screen's texts; nullptr when it has none.
    virtual eng::Text* CashCounter() const = 0;
    virtual eng::Text* GranadesCounter() const = 0;
    virtual eng::Text* MedikitsCounter() const = 0;

    // The open screen, or nullptr.
    static ShopCounters* Open();
    // Registers how to find the open screen; a second call replaces the first.
    static void Provide(std::function<ShopCounters*()> open);
};
