// Pictures cut into pieces by what blending them does, so that a software renderer blends
// only where it must.
#pragma once

#include <SDL.h>

#include <vector>

namespace rt {

// A picture cut into rectangles by what blending it does: its see-through parts change
// nothing under them and are left out, its solid parts replace what is under them and can be
// copied without blending (a plain copy is several times cheaper in software), and only the
// parts in between are blended. Drawing the pieces gives the very pixels that blending the
// whole picture gives. Empty when cutting would not pay (a small picture, or one that is
// nearly all in between): the picture is then drawn whole.
struct Pieces {
    std::vector<SDL_Rect> solid, blended;
    bool empty() const { return solid.empty() && blended.empty(); }
};

// Cuts a w x h picture of 0xAARRGGBB pixels (pitch in pixels) into bands of `band` rows, each
// band into runs of columns that are all see-through, all solid or neither, and joins a run
// to the one above it when they match. Runs narrower than minRun count as in between, so
// the pieces stay few: a piece costs about what blending a hundred pixels does.
// A picture of fewer than `smallest` pixels is not cut.
Pieces cutIntoPieces(const Uint32* px, int w, int h, int pitch, int band, int minRun, long smallest);

}  // namespace rt
