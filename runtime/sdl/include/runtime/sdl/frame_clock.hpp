// The fixed-rate clock of the desktop loop: logic runs at 60 frames per second whatever
// the display does, from an accumulator of real time.
#pragma once

#include <cstdint>

namespace rt {

class FrameClock {
public:
    // maxCatchUp bounds the frames one call may ask for: after a stall (a dragged window,
    // a slow disk) the game resumes at normal speed instead of racing through a burst.
    explicit FrameClock(int framesPerSecond = 60, int maxCatchUp = 5);

    // Adds real time that passed and returns how many logic frames are due now
    // (0 to maxCatchUp). Time beyond the cap is dropped.
    int advance(std::int64_t elapsedNanos);
    // Real time until the next frame is due, in nanoseconds (0 when one is due).
    std::int64_t nanosUntilNextFrame() const;
    // Forgets the time accumulated so far (after a pause, so waking up runs no burst).
    void reset() { acc_ = 0; }

    int framesPerSecond() const { return fps_; }
    int maxCatchUp() const { return maxCatchUp_; }

private:
    // Time is kept in units of 1/(fps * 1e9) seconds so that one frame is exactly 1e9
    // units: no rounding drift however long the game runs.
    static constexpr std::int64_t kFrame = 1'000'000'000;
    int fps_;
    int maxCatchUp_;
    std::int64_t acc_ = 0;
};

}  // namespace rt
