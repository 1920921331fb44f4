// The cost of drawing the game in a window with SDL's software renderer: level 1 played
// from its play-through script, each frame drawn into a 1280x720 picture (the 854x480 view
// letterboxed at 1.5 times its size), the way the desktop shell draws when there is no
// graphics driver:
//   0  the view drawn at its own size, then scaled up to the window as a whole
//   1  every sprite drawn at the window's scale from a copy scaled once (what the shell does)
//   2  every sprite scaled as it is drawn
// The presenting of the picture to the screen is not counted.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "../tests/game/game_world.hpp"
#include "runtime/sdl/sdl_renderer.hpp"
#include "runtime/simulator.hpp"

namespace {

struct Playing {
    vtest::GameWorld game;  // the game's own world, as the tests build it
    std::vector<rt::ScriptEvent> script =
        rt::loadInputScript(VESK_SOURCE_DIR "/tests/fixtures/game/level1_playthrough.txt");
    std::size_t next = 0;
    long long frameNo = 0;
    static constexpr long long kPlayedFrames = 1400;  // to the goal flag

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<rt::SdlRenderer> renderer;

    explicit Playing(int mode) {
        renderer = std::make_unique<rt::SdlRenderer>(sdl, game.assets, false);
        renderer->setDrawAtViewSize(mode == 0);
        renderer->setScaledCopies(mode == 1);
        renderer->preload();
        restart();
    }
    ~Playing() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }

    void restart() {
        std::vector<rt::RoomDef> rooms = vesk::gameRooms(game.kinds, game.assets, VESK_SOURCE_DIR "/levels");
        game.start(std::vector<rt::RoomDef>(std::make_move_iterator(rooms.begin() + 7), std::make_move_iterator(rooms.end())),
                   "rlevel1");
        next = 0;
        frameNo = 0;
    }

    // One frame of play, drawn (bench/callgrind.sh counts the instructions of this function).
    [[gnu::noinline]] void frame() {
        for (; next < script.size() && script[next].frame <= frameNo; ++next)
            rt::applyScriptEvent(*game.world, script[next]);
        game.world->frame(*renderer);
        ++frameNo;
    }
};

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
