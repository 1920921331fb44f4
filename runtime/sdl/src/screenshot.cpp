/*
 * Draws into a picture in memory: an SdlRenderer works on an SDL software renderer, which targets
 * a 32-bit surface. A change of view size in begin() rebuilds all three, so the earlier picture is
 * lost. SDL may queue drawing, so the methods that read the surface flush the renderer first.
 */
#include "runtime/sdl/screenshot.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

ScreenshotRenderer::ScreenshotRenderer(const Manifest& assets, int viewW, int viewH) : assets_(assets) {
    create(viewW, viewH);
}

ScreenshotRenderer::~ScreenshotRenderer() { destroy(); }

void ScreenshotRenderer::create(int w, int h) {
    w_ = std::max(1, w);
    h_ = std::max(1, h);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) throw std::runtime_error(std::string("screenshot: cannot make a picture: ") + SDL_GetError());
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        // Copied before the cleanup, as later SDL calls may replace the error text. The surface is
        // freed here because a constructor that throws gets no destructor call.
        std::string why = SDL_GetError();
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        throw std::runtime_error("screenshot: cannot start the software renderer: " + why);
    }
    inner_ = std::make_unique<SdlRenderer>(sdl_, assets_, false);
}

void ScreenshotRenderer::destroy() {
    inner_.reset();  // its textures belong to sdl_
    // The renderer goes before the surface it draws on.
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    sdl_ = nullptr;
    surface_ = nullptr;
}

void ScreenshotRenderer::preload() { inner_->preload(); }

void ScreenshotRenderer::begin(int viewW, int viewH, Colour background) {
    if (viewW != w_ || viewH != h_) {
        destroy();
        create(viewW, viewH);
    }
    inner_->begin(viewW, viewH, background);
}

void ScreenshotRenderer::sprite(const SpriteDraw& d) { inner_->sprite(d); }
void ScreenshotRenderer::rect(const Box& box, Colour colour, double alpha, bool outline) {
    inner_->rect(box, colour, alpha, outline);
}
void ScreenshotRenderer::text(const TextDraw& d) { inner_->text(d); }
void ScreenshotRenderer::end() { inner_->end(); }

void ScreenshotRenderer::paste(const ScreenshotRenderer& picture, int x, int y) {
    SDL_RenderFlush(picture.sdl_);
    // This side is flushed too, or drawing queued earlier could land on top of the pasted picture.
    SDL_RenderFlush(sdl_);
    SDL_Rect to{x, y, picture.w_, picture.h_};
    if (SDL_BlitSurface(picture.surface_, nullptr, surface_, &to) != 0)
        throw std::runtime_error(std::string("screenshot: cannot copy a picture: ") + SDL_GetError());
}

void ScreenshotRenderer::savePng(const std::string& path) const {
    SDL_RenderFlush(sdl_);
    if (IMG_SavePNG(surface_, path.c_str()) != 0)
        throw std::runtime_error("cannot write the screenshot " + path + ": " + IMG_GetError());
}

Colour ScreenshotRenderer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return colours::black;
    SDL_RenderFlush(sdl_);
    // The pitch is in bytes and a row may be padded, so the row is found in bytes before indexing
    // pixels.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b;
    SDL_GetRGB(v, surface_->format, &r, &g, &b);
    // The stored alpha is ignored and the colour reported as opaque.
    return Colour{r, g, b, 255};
}

}  // namespace rt
