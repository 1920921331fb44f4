/*
 * Turns elapsed nanoseconds into whole frames due. The remainder stays in acc_, in nanoseconds
 * times fps_, so no rounding error builds up.
 */
#include "runtime/sdl/frame_clock.hpp"

#include <algorithm>

namespace rt {

FrameClock::FrameClock(int framesPerSecond, int maxCatchUp)
    : fps_(std::max(1, framesPerSecond)), maxCatchUp_(std::max(1, maxCatchUp)) {}

int FrameClock::advance(std::int64_t elapsedNanos) {
    if (elapsedNanos > 0) {
        // Clamp before multiplying so a huge gap (a suspended laptop) cannot overflow.
        std::int64_t capNanos = (static_cast<std::int64_t>(maxCatchUp_) + 1) * 1'000'000'000 / fps_;
        acc_ += std::min(elapsedNanos, capNanos) * fps_;
    }
    // Backlog beyond maxCatchUp_ frames is dropped, so due cannot exceed it.
    acc_ = std::min(acc_, static_cast<std::int64_t>(maxCatchUp_) * kFrame);
    int due = static_cast<int>(acc_ / kFrame);
    acc_ -= static_cast<std::int64_t>(due) * kFrame;
    return due;
}

std::int64_t FrameClock::nanosUntilNextFrame() const {
    std::int64_t missing = kFrame - acc_;
    if (missing <= 0) return 0;
    // Rounds up, so that waiting this long completes the frame.
    return (missing + fps_ - 1) / fps_;
}

}  // namespace rt
