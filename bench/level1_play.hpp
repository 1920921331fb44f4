// Level 1 played from its play-through script and drawn by the SDL renderer into a picture
// of a chosen size, the way the desktop shell draws with SDL's software renderer (the view
// letterboxed and drawn at the picture's scale). Shared by the drawing benchmark and the
// frame dumper that checks a change to the renderer leaves every pixel as it was.
#pragma once

#include <SDL.h>

#include <iterator>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "../tests/game/game_world.hpp"
#include "runtime/sdl/sdl_renderer.hpp"
#include "runtime/simulator.hpp"

namespace vbench {

struct Level1Play {
    vtest::GameWorld game;  // the game's own world, as the tests build it
    std::vector<rt::ScriptEvent> script =
        rt::loadInputScript(VESK_SOURCE_DIR "/tests/fixtures/game/level1_playthrough.txt");
    std::size_t next = 0;
    long long frameNo = 0;
    static constexpr long long kPlayedFrames = 1400;  // to the goal flag
    std::string room;  // level 1, played from its script; another room (the main menu) untouched

    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<rt::SdlRenderer> renderer;

    // mode 0: the view drawn at its own size and scaled up as a whole; 1: every sprite from a
    // copy scaled once to the picture's scale (what the shell does); 2: every sprite scaled as
    // it is drawn.
    Level1Play(int mode, int w = 1280, int h = 720, Uint32 format = SDL_PIXELFORMAT_RGB888, std::string inRoom = "rlevel1")
        : room(std::move(inRoom)),
          surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)), sdl(SDL_CreateSoftwareRenderer(surface)) {
        renderer = std::make_unique<rt::SdlRenderer>(sdl, game.assets, false);
        renderer->setDrawAtViewSize(mode == 0);
        renderer->setScaledCopies(mode == 1);
        renderer->setOutputFormat(format);
        renderer->setOutputSurface(surface);
        renderer->preload();
        restart();
    }
    ~Level1Play() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    Level1Play(const Level1Play&) = delete;
    Level1Play& operator=(const Level1Play&) = delete;

    void restart() {
        std::vector<rt::RoomDef> rooms = vesk::gameRooms(game.kinds, game.assets, VESK_SOURCE_DIR "/levels");
        game.start(std::vector<rt::RoomDef>(std::make_move_iterator(rooms.begin() + 7), std::make_move_iterator(rooms.end())),
                   room);
        next = room == "rlevel1" ? 0 : script.size();
        frameNo = 0;
    }

    // One frame of play, drawn (bench/callgrind.sh counts the instructions of this function).
    [[gnu::noinline]] void frame() { play(); }
    // Frames played before measuring: the copies made, the view scrolling.
    [[gnu::noinline]] void settle(long long frames) {
        for (long long i = 0; i < frames; ++i) play();
    }

private:
    void play() {
        for (; next < script.size() && script[next].frame <= frameNo; ++next)
            rt::applyScriptEvent(*game.world, script[next]);
        game.world->frame(*renderer);
        ++frameNo;
    }
};

}  // namespace vbench
