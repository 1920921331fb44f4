// Drawing into memory, with no window: the headless simulator's --screenshot.
// Works with SDL_VIDEODRIVER=dummy; needs no video subsystem at all.
#pragma once

#include <memory>
#include <string>

#include "runtime/sdl/sdl_renderer.hpp"

struct SDL_Surface;

namespace rt {

class ScreenshotRenderer : public Renderer {
public:
    // A picture of viewW x viewH pixels. A begin() with another view size (a room with
    // another view) resizes the picture; textures are then loaded again as they are used.
    ScreenshotRenderer(const Manifest& assets, int viewW, int viewH);
    ~ScreenshotRenderer() override;
    ScreenshotRenderer(const ScreenshotRenderer&) = delete;
    ScreenshotRenderer& operator=(const ScreenshotRenderer&) = delete;

    // Loads every sprite sheet and font now; throws AssetError naming a file that fails.
    void preload();

    void begin(int viewW, int viewH, Colour background) override;
    void sprite(const SpriteDraw& d) override;
    void rect(const Box& box, Colour colour, double alpha, bool outline) override;
    void text(const TextDraw& d) override;
    void end() override;

    // Copies a finished picture (after its end()) into this one, finished too, with its
    // top-left corner at (x, y); what falls outside is cut off.
    void paste(const ScreenshotRenderer& picture, int x, int y);

    // Writes the picture as a PNG file. Throws std::runtime_error naming the path on failure.
    void savePng(const std::string& path) const;

    int width() const { return w_; }
    int height() const { return h_; }
    // The colour of one pixel of the picture (alpha is always 255); black outside it.
    Colour pixel(int x, int y) const;

private:
    void create(int w, int h);
    void destroy();

    const Manifest& assets_;
    int w_ = 0, h_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> inner_;
};

}  // namespace rt
