// The floor of any window: a window opened as the desktop game opens it (SDL's software
// renderer presenting straight to the window), shown at 60 frames a second for a number of
// frames, each frame either one bare picture of the window's size copied whole into it
// ("copy") or the background cleared to black ("black") before it is presented. Events are
// read every frame, as the game reads them. bench/window_cpu.sh measures its share of a core
// (BARE=copy or BARE=black) beside the game's.
//   vesk_bare_window WxH FRAMES copy|black
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    int w = 0, h = 0, frames = 0;
    if (argc != 4 || std::sscanf(argv[1], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 ||
        std::sscanf(argv[2], "%d", &frames) != 1 || frames <= 0 ||
        (std::strcmp(argv[3], "copy") != 0 && std::strcmp(argv[3], "black") != 0)) {
        std::fprintf(stderr, "usage: %s WxH FRAMES copy|black\n", argv[0]);
        return 2;
    }
    const bool copy = std::strcmp(argv[3], "copy") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot start the display: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!sdl) {
        std::fprintf(stderr, "cannot draw in the window: %s\n", SDL_GetError());
        return 1;
    }
    int outW = w, outH = h;
    SDL_GetRendererOutputSize(sdl, &outW, &outH);
    Uint32 format = SDL_GetWindowPixelFormat(window);
    if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_RGB888;
    SDL_Texture* picture = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_STATIC, outW, outH);
    if (!picture) {
        std::fprintf(stderr, "cannot make the picture: %s\n", SDL_GetError());
        return 1;
    }
    // A picture that is not all one colour (a gradient, like a sky).
    std::vector<Uint32> px(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH));
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(outW) + static_cast<std::size_t>(x)] =
                0xFF000000u | static_cast<Uint32>(y * 255 / outH) << 16 | static_cast<Uint32>(x * 255 / outW) << 8 | 0xC0u;
    SDL_UpdateTexture(picture, nullptr, px.data(), outW * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);

    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::nanoseconds(1'000'000'000 / 60);
    auto next = Clock::now();
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        if (copy)
            SDL_RenderCopy(sdl, picture, nullptr, nullptr);
        else
            SDL_RenderClear(sdl);
        SDL_RenderPresent(sdl);
        next += frame;
        std::this_thread::sleep_until(next);
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
