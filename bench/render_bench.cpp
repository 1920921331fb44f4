// The cost of drawing the game in a window with SDL's software renderer: level 1 played
// from its play-through script, each frame drawn into a 1280x720 picture (the 854x480 view
// letterboxed at 1.5 times its size), the way the desktop shell draws when there is no
// graphics driver:
//   0  the view drawn at its own size, then scaled up to the window as a whole
//   1  every sprite drawn at the window's scale from a copy scaled once (what the shell does)
//   2  every sprite scaled as it is drawn
// The presenting of the picture to the screen is not counted.
#include <benchmark/benchmark.h>

#include "level1_play.hpp"

namespace {

using Playing = vbench::Level1Play;

void BM_DrawLevel1In1280x720(benchmark::State& state) {
    Playing play(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        play.frame();
        if (play.frameNo == Playing::kPlayedFrames) {
            state.PauseTiming();
            play.restart();
            state.ResumeTiming();
        }
    }
    static const char* kModes[] = {"view size, scaled up", "scaled copies", "scaled as drawn"};
    state.SetLabel(kModes[state.range(0)]);
    state.counters["copies"] = static_cast<double>(play.renderer->scaledCopies());
}

BENCHMARK(BM_DrawLevel1In1280x720)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
