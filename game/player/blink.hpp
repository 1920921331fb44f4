// The blink of what can be neither hurt nor touched for a while: the hero after a hit, the
// boss after a stomp. Each frame of it, the instance is no longer solid and its picture's
// opacity follows |sin| of a phase that advances by kBlinkStep; on its last frame the picture
// is opaque again.
#pragma once

#include "runtime/instance.hpp"

namespace vesk {

inline constexpr double kBlinkStep = 0.5;  // radians of the phase a frame

// One frame of the blink of `who`, with `framesLeft` frames of it still to go (counted down
// to 0) and its phase `angle`; nothing once no frame is left.
void blinkFrame(rt::Instance& who, double& framesLeft, double& angle);

}  // namespace vesk
