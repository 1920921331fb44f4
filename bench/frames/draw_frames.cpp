// Draws frames of level 1's play-through as PNG files, to show that a change to the renderer
// leaves every pixel as it was: run it before and after, then compare the files byte for
// byte. Each frame is drawn as the headless screenshots draw it (the 854x480 view into an
// RGBA picture) and as the desktop shell draws into a window with SDL's software renderer
// (the view letterboxed at the window's scale from scaled copies; 854x480, the view's own
// size, 1280x720, 1920x1080, and 1000x700 for bars and an uneven scale), and the main menu
// with its parade at 1280x720.
//   vesk_draw_frames OUT_DIR [FRAME...]
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "../level1_play.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [FRAME...]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    std::set<long long> frames;
    for (int i = 2; i < argc; ++i) frames.insert(std::atoll(argv[i]));
    if (frames.empty()) frames = {1, 60, 300, 600, 900, 1200, 1399};
    struct Picture {
        const char* name;
        int mode, w, h;
        Uint32 format;
        const char* room = "rlevel1";
    };
    const Picture pictures[] = {{"headless", 2, 854, 480, SDL_PIXELFORMAT_ARGB8888},
                                {"window854x480", 1, 854, 480, SDL_PIXELFORMAT_RGB888},
                                {"window1280x720", 1, 1280, 720, SDL_PIXELFORMAT_RGB888},
                                {"window1920x1080", 1, 1920, 1080, SDL_PIXELFORMAT_RGB888},
                                {"window1000x700", 1, 1000, 700, SDL_PIXELFORMAT_RGB888},
                                {"menu1280x720", 1, 1280, 720, SDL_PIXELFORMAT_RGB888, "rmenu"}};
    int failures = 0;
    for (const Picture& p : pictures) {
        vbench::Level1Play play(p.mode, p.w, p.h, p.format, p.room);
        for (long long f = 0; f <= *frames.rbegin(); ++f) {
            play.frame();
            if (!frames.count(f)) continue;
            SDL_RenderFlush(play.sdl);
            char name[256];
            std::snprintf(name, sizeof name, "%s/%s_%05lld.png", out.c_str(), p.name, f);
            if (IMG_SavePNG(play.surface, name) != 0) {
                std::fprintf(stderr, "cannot write %s: %s\n", name, IMG_GetError());
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
