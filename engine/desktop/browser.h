// Opening an address the game asks for in the desktop's browser.
#pragma once

#include <string>
#include <string_view>

namespace eng::desktop {

// A web address: http:// or https:// followed by a host, without spaces or control characters.
bool IsWebAddress(std::string_view url);

// Hands a web address to xdg-open as one argument (no shell sees it) and returns at once.
// False, with the reason, when the address is not a web address or the helper cannot start.
bool OpenInBrowser(const std::string& url, std::string& error);

}  // namespace eng::desktop
