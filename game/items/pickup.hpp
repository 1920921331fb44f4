// The base of what the hero picks up: a pickup reacts to the hero's touch by being
// collected (each kind registers `touches<Hero>(&Kind::collect)`), and each kind says what
// collecting it does.
#pragma once

#include <cstdint>

#include "runtime/instance.hpp"

namespace vesk {

class Hero;

class Pickup : public rt::Instance {
public:
    static constexpr double kPulseStep = 0.05;  // radians per frame: a swing every 63 frames or so
    static constexpr double kPulseLargest = 1.3;  // the largest scale the pulse gives

    // The hero touches the pickup (every frame of contact until the pickup is gone).
    virtual void collect(Hero& hero) = 0;

protected:
    // The coins' and stars' pulse: the scale swings between 1.2 and 1.3 as the phase grows.
    void pulse(double& angle);
    // What `steps` pulses in a row leave: the phase grown by the very same additions, the
    // scale of the last.
    void pulse(double& angle, std::uint64_t steps);
};

}  // namespace vesk
