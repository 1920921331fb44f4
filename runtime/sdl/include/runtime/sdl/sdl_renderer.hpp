// The world's drawing on an SDL_Renderer: a window's (accelerated or software) or a
// software renderer over a plain surface, for screenshots.
//
// Sprite sheets and fonts come from the manifest and are loaded on first use, or all at
// once by preload(), which is where a missing or broken file is reported (AssetError
// naming the file). A file that fails later, mid-game, is reported once on stderr and
// its drawings are skipped: the game never stops over a picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/assets.hpp"
#include "runtime/renderer.hpp"
#include "runtime/sdl/letterbox.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace rt {

class SheetDecoder;

class SdlRenderer : public Renderer {
public:
    // Draws with r (not owned; it must outlive this object) the assets of the manifest.
    // If present is true, end() shows the picture (SDL_RenderPresent); a software
    // renderer over a surface needs no present.
    SdlRenderer(SDL_Renderer* r, const Manifest& assets, bool present = true);

    // Draw the view pixel for pixel into a texture of its own size and scale that one
    // texture into the letterbox at end(), instead of scaling every sprite. This is what
    // keeps SDL's software renderer cheap in a large window (one stretch per frame instead
    // of a scaled blend per sprite); accelerated renderers draw directly. Text is drawn at
    // the size it is shown either way: from the first text of a picture on, what follows is
    // drawn straight into the output after the stretch. Off by default.
    void setDrawAtViewSize(bool on);
    // Draw each sprite as an unscaled copy of its frame, scaled once to the output's scale
    // (nearest neighbour, so the pixels stay crisp) and kept for the frames that follow. A
    // software renderer copies a picture much faster than it scales one, so this draws the
    // room at the window's scale for less than drawing it small and scaling the whole view
    // up. Turned pictures are scaled as they are drawn. Off by default.
    void setScaledCopies(bool on);
    // The pixel format (an SDL_PixelFormatEnum) of an output that is no window's, such as a
    // surface; a window's is known. Solid scaled copies are kept in it, so that drawing
    // them is a plain copy of memory.
    void setOutputFormat(std::uint32_t sdlPixelFormat);
    // The surface a software renderer made with SDL_CreateSoftwareRenderer draws into (not
    // owned; null: none). With scaled copies, they are then drawn straight into its pixels
    // (as into a window's with SDL's software renderer), the same pixels for less.
    void setOutputSurface(SDL_Surface* surface);
    std::size_t copiesDrawnStraight() const;  // sprites drawn so, so far
    std::size_t scaledCopies() const;  // kept now
    std::size_t scaledCopiesMade() const;  // made so far
    std::size_t scaledCopyBytes() const;  // the bytes of those kept
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Takes sheets from the decoder (which must outlive this renderer) instead of reading
    // them itself.
    void useDecoder(SheetDecoder* decoder);

    // Loads every sprite sheet and font of the manifest now. Throws AssetError naming the
    // first file that is missing or unreadable, or a sprite whose frames leave its sheet.
    void preload();
    // Makes textures of at most `limit` of the sheets the decoder has finished, and checks
    // their sprites as preload() does (AssetError); returns how many it made. Without a
    // decoder, loads the next `limit` sheets itself.
    std::size_t loadFinishedSheets(std::size_t limit);
    bool allSheetsLoaded() const;

    // A host whose files arrive while the game runs (a browser page) says which have: a
    // sheet not there yet is neither read nor reported, its sprites draw nothing and each
    // such drawing is counted, and it is read once it has come. Unset, every file is there.
    void setFileArrived(std::function<bool(const std::string& file)> arrived);
    std::uint64_t absentDraws() const;  // sprites not drawn because their sheet had not come

    // The view is letterboxed into the renderer's output (see letterbox.hpp); the bars are black.
    // A picture is recorded from begin() and drawn at end(); when it is exactly the picture
    // already on show, in an output of the same size, end() draws and presents nothing.
    void begin(int viewW, int viewH, Colour background) override;
    void sprite(const SpriteDraw& d) override;
    void rect(const Box& box, Colour colour, double alpha, bool outline) override;
    void text(const TextDraw& d) override;
    void end() override;

    // The output lost its picture (the window was exposed, the device was reset): the
    // next end() draws whatever it holds.
    void invalidate();
    std::uint64_t framesDrawn() const;
    std::uint64_t framesSkipped() const;  // ends that found the picture unchanged
    // What is on show draws something over the background (that a black cover over the
    // whole view does not hide).
    bool showsPicture() const;

    // The placement of the last begun picture, and its view size.
    const Letterbox& letterbox() const;
    int viewWidth() const;
    int viewHeight() const;

    // Text is rendered at the size it is shown (font size x text scale x window scale), so
    // it is never scaled up or down; a space is at least 0.35 of the size wide. Texts are
    // kept as textures; a text drawn again in the same font, size and alignment is not
    // rendered again. Least recently drawn ones go first.
    static constexpr std::size_t kTextCacheSize = 96;
    // With scaled copies, a text (an outlined one is the same text drawn several times in a
    // row) whose place in the output shows what it showed in an earlier picture, over the
    // same drawings, is copied back from the pixels it made then instead of being drawn: the
    // HUD is drawn when a number changes or something passes behind it. Drawings after it go
    // over it as ever. How many texts were copied back so far:
    std::size_t stillTextsCopied() const;
    // Likewise the bottom of a picture: the background and the drawings that came first in
    // it and stayed the same for two pictures (a menu's backdrop, title and buttons under its
    // parade) are kept as one picture and copied in while they stay the same, unless a
    // picture covering the whole view comes after them. How many times so far:
    std::size_t stillPicturesCopied() const;
    std::size_t textCacheSize() const;
    std::size_t textRenders() const;  // how many text blocks were rendered so far

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
