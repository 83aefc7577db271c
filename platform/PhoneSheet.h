// The phone's own screens that the game opens, as the window and the browser show them in their
// place: the share sheet with what is being shared, and the app store's page of a listing with
// its address. A card over the screen says what the phone would show; its close button or the
// back key takes it away. Only a live game (a player in the window or the browser, and a replay
// of one) shows it; headless runs keep their trace lines alone.
#pragma once

#include <string>

#include "engine/component.h"

namespace plat {

class PhoneSheet : public eng::Component {
public:
    // Opens a sheet over everything; a live game only (null otherwise).
    static PhoneSheet* Present(const std::string& title, const std::string& body);
    static void SetLive(bool on);
    static bool live();

    void Frame() override;
    void Close();
};

}  // namespace plat
