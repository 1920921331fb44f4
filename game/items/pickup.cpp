/*
 * Turns a phase into a scale and advances it, by one step or many.
 */
#include "items/pickup.hpp"

#include <cmath>

namespace vesk {

void Pickup::pulse(double& angle) {
    const double s = std::fabs(std::sin(angle)) * 0.1 + 1.2;
    setScale(s, s);
    angle += kPulseStep;
}

void Pickup::pulse(double& angle, std::uint64_t steps) {
    if (steps == 0) return;
    // Stops one short, as the final pulse adds the last step: for 3, two here.
    for (; steps > 1; --steps) angle += kPulseStep;
    pulse(angle);
}

}  // namespace vesk
