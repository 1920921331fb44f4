/*
 * Advances a blink by one frame, on counters the caller keeps.
 */
#include "player/blink.hpp"

#include <cmath>

namespace vesk {

void blinkFrame(rt::Instance& who, double& framesLeft, double& angle) {
    if (framesLeft <= 0) return;
    who.solid = false;
    who.alpha = std::fabs(std::sin(angle));
    angle += kBlinkStep;
    framesLeft -= 1;
    if (framesLeft <= 0) {
        // A fractional count, say 0.5, would otherwise end at -0.5.
        framesLeft = 0;
        who.alpha = 1;
    }
}

}  // namespace vesk
