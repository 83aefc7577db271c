// The window's input mapping: many fingers going down in one frame, as a replay can hold them.
// The cost per finger stays flat from a hundred fingers to twenty thousand.
#include <benchmark/benchmark.h>

#include "engine/desktop/input_map.h"
#include "engine/desktop/ui_view.h"

namespace {

void BM_FingersDownInOneFrame(benchmark::State& state) {
    eng::desktop::UiView ui;
    const int fingers = int(state.range(0));
    for (auto _ : state) {
        eng::desktop::InputMapper input(ui);
        input.SetWindowSize(1280, 720);
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        for (int i = 0; i < fingers; ++i) {
            e.tfinger.fingerId = i;
            e.tfinger.x = float(i % 100) / 100;
            e.tfinger.y = 0.5f;
            input.Handle(e);
        }
        input.BeginFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * fingers);
}
BENCHMARK(BM_FingersDownInOneFrame)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
