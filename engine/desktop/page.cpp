/*
 * Runs the game from the browser's main loop: RunFrames stores the frame function in g_frames and
 * hands OneFrame to Emscripten, which calls it until that function returns false. A commit count
 * that differs from savedCommits after a frame makes AskToSave call the page's hook, if there is
 * one. The end of the game asks once more, whatever the count, before the code is reported.
 */
#include "engine/desktop/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <utility>

#include "engine/progress_store.h"

namespace eng::desktop::page {

namespace {

struct Frames {
    std::function<bool()> frame;
    // Read only after the last frame, so the page gets the value the frames left there; the
    // caller's int must live until then.
    const int* code = nullptr;
    uint64_t savedCommits = 0;
};
Frames g_frames;

void AskToSave() {
    g_frames.savedCommits = ProgressStore::Get().CommitsWritten();
    EM_ASM({
        if (Module.brastionSave) Module.brastionSave();
    });
}

void OneFrame() {
    const bool goOn = g_frames.frame();
    if (ProgressStore::Get().CommitsWritten() != g_frames.savedCommits) AskToSave();
    if (goOn) return;
    emscripten_cancel_main_loop();
    AskToSave();
    EM_ASM(
        {
            if (Module.brastionEnded) Module.brastionEnded($0);
        },
        *g_frames.code);
}

// A hidden page gets no animation frames: a timer keeps the frames coming there.
EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 100);
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    return EM_FALSE;
}

}  // namespace

void RunFrames(std::function<bool()> frame, const int& code) {
    g_frames.frame = std::move(frame);
    g_frames.code = &code;
    g_frames.savedCommits = ProgressStore::Get().CommitsWritten();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
    // The 0 leaves the pace to the browser's animation frames; the 1 keeps this call from
    // returning, so the callback has to be registered before it.
    emscripten_set_main_loop(OneFrame, 0, 1);
    __builtin_unreachable();  // the main loop throws to leave the caller's stack in place
}

}  // namespace eng::desktop::page
