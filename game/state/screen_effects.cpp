#include "state/screen_effects.hpp"

#include <cmath>

namespace vesk {

void ScreenEffects::heroHit(std::uint64_t frame) {
    hitAt_ = frame;
    hit_ = true;
    shakeFrom_ = frame;
    shakeFrames_ = kHitShakeFrames;
    shakeSize_ = kHitShake;
}

void ScreenEffects::bossStomped(std::uint64_t frame) {
    shakeFrom_ = frame;
    shakeFrames_ = kStompShakeFrames;
    shakeSize_ = kStompShake;
}

rt::DrawOffset ScreenEffects::shake(std::uint64_t frame) const {
    if (shakeFrames_ == 0 || frame < shakeFrom_ || frame - shakeFrom_ >= static_cast<std::uint64_t>(shakeFrames_))
        return {};
    // Two wobbles at unrelated rates, so the view never swings along one line, dying away
    // linearly to nothing on the last frame; whole pixels, so the picture stays crisp.
    const double age = static_cast<double>(frame - shakeFrom_);
    const double size = shakeSize_ * (shakeFrames_ - age) / shakeFrames_;
    return {std::round(size * std::sin(age * 2.3 + 1.1)), std::round(size * 0.7 * std::cos(age * 3.7))};
}

bool ScreenEffects::heroFlashing(std::uint64_t frame) const {
    if (!hit_ || frame < hitAt_) return false;
    const std::uint64_t age = frame - hitAt_;
    return age < static_cast<std::uint64_t>(kFlashFrames) && age % 4 < 2;
}

}  // namespace vesk
