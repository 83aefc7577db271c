// The window as a page in the browser runs it (web/index.html is the page): the browser calls
// each frame of the game, and the page keeps the progress folder in IndexedDB.
#pragma once

#include <functional>

namespace eng::desktop::page {

// Has the browser run `frame` at each of its frames (the display's pace; while the page is
// hidden, as often as the browser lets a hidden page run, so the game sees it went to the
// background and pauses and saves) until it returns false; then tells the page the game ended
// with `code`. After a frame whose commit reached the store's file, asks the page to copy the
// progress folder to IndexedDB. Does not return: the caller's locals stay for the frames.
[[noreturn]] void RunFrames(std::function<bool()> frame, const int& code);

}  // namespace eng::desktop::page
