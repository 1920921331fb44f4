// What the player sees of a hit or a stomp beyond the rules: the hero's flash and the shake
// of the view. Drawn only: the kinds that cause them note the frame here, and the drawing
// reads it back; nothing of the game's logic ever looks at it, so no frame plays otherwise
// for it (it is in no trace; snapshots carry it, for a picture drawn after a restore).
#pragma once

#include <cstdint>

#include "runtime/context.hpp"

namespace vesk {

class ScreenEffects {
public:
    // Tuning, in frames and view pixels.
    static constexpr int kHitShakeFrames = 14;
    static constexpr double kHitShake = 6;
    static constexpr int kStompShakeFrames = 10;
    static constexpr double kStompShake = 5;
    static constexpr int kFlashFrames = 16;  // the hurt hero's flash: red every other pair of frames

    // The hero was hurt at this frame: it flashes and the view shakes.
    void heroHit(std::uint64_t frame);
    // The boss was stomped at this frame: the view shakes.
    void bossStomped(std::uint64_t frame);
    // A new room: whatever was going on is over.
    void clear() { *this = ScreenEffects{}; }

    // The view's offset at this frame: a decaying wobble, nothing once the shake is over.
    rt::DrawOffset shake(std::uint64_t frame) const;
    // Whether the hero is drawn in its flash colour at this frame.
    bool heroFlashing(std::uint64_t frame) const;

private:
    std::uint64_t shakeFrom_ = 0;
    int shakeFrames_ = 0;
    double shakeSize_ = 0;
    std::uint64_t hitAt_ = 0;
    bool hit_ = false;
};

// The colour the flashing hero is drawn in (multiplied into its picture).
inline constexpr rt::Colour kHeroFlash = rt::Colour::rgb(255, 70, 60);
inline constexpr double kFlashAlpha = 0.9;  // at least this opaque while flashing

}  // namespace vesk
