// The world's drawing on an SDL_Renderer: a window's (accelerated or software) or a
// software renderer over a plain surface, for screenshots.
//
// Sprite sheets and fonts come from the manifest and are loaded on first use, or all at
// once by preload(), which is where a missing or broken file is reported (AssetError
// naming the file). A file that fails later, mid-game, is reported once on stderr and
// its drawings are skipped: the game never stops over a picture.
#pragma once

#include <memory>
#include <string>

#include "runtime/assets.hpp"
#include "runtime/renderer.hpp"
#include "runtime/sdl/letterbox.hpp"

struct SDL_Renderer;

namespace rt {

class SdlRenderer : public Renderer {
public:
    // Draws with r (not owned; it must outlive this object) the assets of the manifest.
    // If present is true, end() shows the picture (SDL_RenderPresent); a software
    // renderer over a surface needs no present.
    SdlRenderer(SDL_Renderer* r, const Manifest& assets, bool present = true);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Loads every sprite sheet and font of the manifest now. Throws AssetError naming the
    // first file that is missing or unreadable, or a sprite whose frames leave its sheet.
    void preload();

    // The view is letterboxed into the renderer's output (see letterbox.hpp); the bars are black.
    void begin(int viewW, int viewH, Colour background) override;
    void sprite(const SpriteDraw& d) override;
    void rect(const Box& box, Colour colour, double alpha, bool outline) override;
    void text(const TextDraw& d) override;
    void end() override;

    // The placement of the last begun picture, and its view size.
    const Letterbox& letterbox() const;
    int viewWidth() const;
    int viewHeight() const;

    // Texts kept as textures; a text drawn again in the same font and alignment is not
    // rendered again. Least recently drawn ones go first.
    static constexpr std::size_t kTextCacheSize = 96;
    std::size_t textCacheSize() const;
    std::size_t textRenders() const;  // how many text blocks were rendered so far

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Draws nothing: the desktop loop runs catch-up frames through it, so every logic frame
// still runs its Draw handlers but only the last one is shown.
class DiscardRenderer : public Renderer {
public:
    void begin(int, int, Colour) override {}
    void sprite(const SpriteDraw&) override {}
    void rect(const Box&, Colour, double, bool) override {}
    void text(const TextDraw&) override {}
    void end() override {}
};

}  // namespace rt
