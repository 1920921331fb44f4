// The cost of drawing the game in a window with SDL's software renderer: level 1 played
// from its play-through script, each frame drawn into a 1280x720 picture (the 854x480 view
// letterboxed at 1.5 times its size), the way the desktop shell draws when there is no
// graphics driver:
//   0  the view drawn at its own size, then scaled up to the window as a whole
//   1  every sprite drawn at the window's scale from a copy scaled once (what the shell does)
//   2  every sprite scaled as it is drawn
// The presenting of the picture to the screen is not counted.
//
// BM_DrawLevel1AtSize/W/H: the same (scaled copies) into pictures of every window size from
// 640x360 to 3840x2160, and BM_CopyBareFrame/W/H, the floor of any window: one picture of
// that size copied whole into it, as a plain copy of memory.
#include <benchmark/benchmark.h>

#include <utility>

#include "level1_play.hpp"

namespace {

using Playing = vbench::Level1Play;

// Frame after frame, the play-through starting again after the goal flag.
void playFrames(benchmark::State& state, Playing& play) {
    for (auto _ : state) {
        play.frame();
        if (play.frameNo == Playing::kPlayedFrames) {
            state.PauseTiming();
            play.restart();
            state.ResumeTiming();
        }
    }
}

void BM_DrawLevel1In1280x720(benchmark::State& state) {
    Playing play(static_cast<int>(state.range(0)));
    playFrames(state, play);
    static const char* kModes[] = {"view size, scaled up", "scaled copies", "scaled as drawn"};
    state.SetLabel(kModes[state.range(0)]);
    state.counters["copies"] = static_cast<double>(play.renderer->scaledCopies());
}

BENCHMARK(BM_DrawLevel1In1280x720)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void windowSizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{640, 360}, {854, 480}, {1000, 700}, {1280, 720}, {1440, 810}, {1600, 900},
                        {1920, 1080}, {2560, 1440}, {3840, 2160}})
        b->Args({w, h});
}

// From frame 600 on, where the view scrolls with the running hero, the same frames at every
// size and in every build (a fixed count, so that callgrind counts the same frames).
void BM_DrawLevel1AtSize(benchmark::State& state) {
    Playing play(1, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    play.settle(600);
    playFrames(state, play);
    state.counters["copies"] = static_cast<double>(play.renderer->scaledCopies());
    state.counters["made"] = static_cast<double>(play.renderer->scaledCopiesMade());
    state.counters["MiB"] = static_cast<double>(play.renderer->scaledCopyBytes()) / (1 << 20);
}
BENCHMARK(BM_DrawLevel1AtSize)->Apply(windowSizes)->Iterations(60)->Unit(benchmark::kMicrosecond);

// A picture of the window's size copied into it each frame.
struct BareFrame {
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    SDL_Texture* picture;
    BareFrame(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          sdl(SDL_CreateSoftwareRenderer(surface)),
          picture(SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h)) {
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    }
    ~BareFrame() {
        SDL_DestroyTexture(picture);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    BareFrame(const BareFrame&) = delete;
    BareFrame& operator=(const BareFrame&) = delete;
    // The measured copy (bench/callgrind.sh counts the instructions of this function).
    [[gnu::noinline]] void copy() {
        SDL_RenderCopy(sdl, picture, nullptr, nullptr);
        SDL_RenderFlush(sdl);
    }
};

void BM_CopyBareFrame(benchmark::State& state) {
    BareFrame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) frame.copy();
}
BENCHMARK(BM_CopyBareFrame)->Apply(windowSizes)->Unit(benchmark::kMicrosecond);

}  // namespace
