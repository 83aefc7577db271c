// The window's frame as a page in the browser runs it (web/index.html is the page). The game's
// loop stays the desktop one; at the end of each frame it hands control back to the browser,
// which draws the frame and comes back for the next.
#pragma once

namespace eng::desktop::page {

// Waits for the browser's next frame (shorter than a frame of the game, while the page is
// hidden, only as often as the browser lets a hidden page run) and asks the page to copy the
// progress folder to IndexedDB when the store committed since the last frame.
void EndFrame();

// Tells the page the game has ended, with the code the program would exit with.
void Ended(int code);

}  // namespace eng::desktop::page
