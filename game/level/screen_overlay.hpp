// What the game draws over its screen-space layer, drawn only (no rule, timer or trace looks
// at any of it): the title card at a level's start, the stars of the attempt during the wait
// after the finish walk, and the fade between rooms.
//
// The fade never holds a room up: a room fades in from black over its first frames, and a
// room fades out over the frames its end is known in: the last frame before a change asked
// for during it, and the last frames of the wait after the finish walk, whose end the
// hero's timer tells beforehand.
#pragma once

#include "runtime/context.hpp"

namespace vesk {

// Tuning, in frames and fractions of full black.
inline constexpr int kFadeInFrames = 14;
inline constexpr double kFadeInFrom = 0.9;      // black at a room's first frame
inline constexpr int kFadeOutFrames = 24;       // the end of the finish walk's wait
inline constexpr double kLastFrameBlack = 0.5;  // the last frame before an unforeseen change
inline constexpr int kCardFrames = 90;          // the title card: a second and a half
inline constexpr int kCardFadeIn = 10, kCardFadeOut = 20;
inline constexpr int kStarsFadeIn = 20;

// How black the fade makes this frame (0 none, 1 all).
double fadeAt(rt::Context& world);
// How opaque the title card is in this frame (0: not shown).
double titleCardAt(rt::Context& world);

void drawScreenOverlay(rt::Context& world);

}  // namespace vesk
