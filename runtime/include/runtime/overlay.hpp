// What the host shows in front of the game's picture: an advert, say. The world draws it
// after the screen-space layer, in view pixels. While it covers the game, the game is out of
// focus, as when it goes to the background (its keys and touches are let go, the sound
// holds, the game's next frame sees Input::lostFocus()), and the input of every frame is
// the overlay's alone; the game's frames run on all the same.
#pragma once

#include "runtime/input.hpp"
#include "runtime/renderer.hpp"

namespace rt {

// The sizes an overlay works in: the view it draws over, in view pixels, and the
// screen-space layer the pointer positions come in.
struct OverlayView {
    double w = 854, h = 480;
    double layerW = 854, layerH = 480;
    double toViewX(double layerX) const { return layerW > 0 ? layerX * w / layerW : layerX; }
    double toViewY(double layerY) const { return layerH > 0 ? layerY * h / layerH : layerY; }
};

class Overlay {
public:
    virtual ~Overlay() = default;
    // Asked at the start of every frame, on the game's thread.
    virtual bool covers() const = 0;
    // While it covers the game: this frame's input.
    virtual void input(const Input& in, const OverlayView& view) = 0;
    // Every frame, over the game's picture (it may show something without covering the game).
    virtual void draw(Renderer& r, const OverlayView& view) = 0;
};

}  // namespace rt
