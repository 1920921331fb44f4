// Helpers for the SDL backend's tests: a scratch folder, small pictures written with SDL
// surfaces, and PNG files read back pixel by pixel.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/types.hpp"

namespace sdltest {

// A fresh folder under the system's temporary directory, removed at the end of the test.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name) {
        path_ = std::filesystem::temp_directory_path() / ("vesk_sdl_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// An RGBA picture in memory, written to PNG through SDL.
struct Picture {
    int w = 0, h = 0;
    std::vector<rt::Colour> px;
    Picture(int width, int height, rt::Colour fill) : w(width), h(height), px(static_cast<std::size_t>(w * h), fill) {}
    rt::Colour& at(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
    const rt::Colour& at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }

    bool savePng(const std::string& path) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const rt::Colour& c = at(x, y);
                auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
                reinterpret_cast<Uint32*>(row)[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
            }
        bool ok = IMG_SavePNG(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }

    // Reads a PNG back; an empty picture when it cannot be read.
    static Picture loadPng(const std::string& path) {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) return Picture(0, 0, {});
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (!s) return Picture(0, 0, {});
        Picture p(s->w, s->h, {});
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
                Uint8 r, g, b, a;
                SDL_GetRGBA(reinterpret_cast<Uint32*>(row)[x], s->format, &r, &g, &b, &a);
                p.at(x, y) = rt::Colour{r, g, b, a};
            }
        SDL_FreeSurface(s);
        return p;
    }
};

inline bool near(rt::Colour a, rt::Colour b, int tol = 2) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tol && d(a.g, b.g) <= tol && d(a.b, b.b) <= tol;
}

inline std::string show(rt::Colour c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

}  // namespace sdltest
