// Drawing straight into the pixels of a software output: the very blend SDL's software
// renderer makes of a picture with its own opacity over an output in the same channel order
// (ARGB8888 or XRGB8888), done a row at a time, several pixels at once, without going
// through a blit per piece.
#pragma once

#include <SDL.h>

namespace rt {

// Blends n pixels of 0xAARRGGBB over n output pixels, as SDL blends a picture over such an
// output: a see-through pixel leaves the output as it is, a solid one replaces it, and one in
// between gives (s * a >> 8) + (d * (255 - a) >> 8) in each colour, and in the top byte
// (s * 255 >> 8) + (d * (255 - a) >> 8).
void blendRow(Uint32* dst, const Uint32* src, int n);

// Copies n pixels of 0xAARRGGBB into the output as SDL copies them without blending: into an
// output without alpha (XRGB8888) with the top byte cleared, else as they are.
void copyRow(Uint32* dst, const Uint32* src, int n, bool outputHasAlpha);

// Whether this SDL blends and copies as blendRow and copyRow do into an output of the
// format (ARGB8888 or XRGB8888; any other: false), checked once per format by blending and
// copying through SDL's own software renderer every opacity over a spread of colours.
bool drawsAsSdlDoes(Uint32 format);

}  // namespace rt
