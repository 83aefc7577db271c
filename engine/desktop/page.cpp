#include "engine/desktop/page.h"

#include <emscripten.h>

#include <cstdint>

#include "engine/progress_store.h"

namespace eng::desktop::page {

namespace {

// A hidden page gets no animation frames: a timer keeps the game going there, so it sees it went
// to the background (and pauses, and saves) rather than stopping mid-frame.
EM_ASYNC_JS(void, WaitForBrowserFrame, (), {
    await new Promise((resolve) = > {
        let done = false;
        const go = () = > {
            if (!done) {
                done = true;
                resolve();
            }
        };
        requestAnimationFrame(go);
        setTimeout(go, 100);
    });
});

uint64_t g_savedCommits = 0;

}  // namespace

void EndFrame() {
    uint64_t commits = ProgressStore::Get().CommitsWritten();
    if (commits != g_savedCommits) {
        g_savedCommits = commits;
        EM_ASM({
            if (Module.brastionSave) Module.brastionSave();
        });
    }
    WaitForBrowserFrame();
}

void Ended(int code) {
    uint64_t commits = ProgressStore::Get().CommitsWritten();
    g_savedCommits = commits;
    EM_ASM(
        {
            if (Module.brastionSave) Module.brastionSave();
            if (Module.brastionEnded) Module.brastionEnded($0);
        },
        code);
}

}  // namespace eng::desktop::page
