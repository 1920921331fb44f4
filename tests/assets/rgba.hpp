// Sprite sheets read back as RGBA pixels, for the tests of the built pictures.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

namespace assettest {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The picture in 32-bit RGBA (bytes R, G, B, A in memory), or null when it cannot be read.
inline Surface loadRgba(const std::string& path) {
    Surface raw(IMG_Load(path.c_str()));
    if (!raw) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

}  // namespace assettest
