// ocoin, a coin placed in the level: pulses, and is taken at the hero's touch. The pause and
// the death freeze stop both: a frozen coin neither pulses nor can be taken. Its Step is a
// clock, so a coin far from the view sleeps, and its pulse is caught up when it is looked at.
#pragma once

#include "items/pickup.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Coin : public Pickup {
public:
    static constexpr const char* kKind = "ocoin";

    bool frozen = false;  // published as `pause`: the pause or the death freeze holds it
    double angle = 0;  // phase of the pulse, radians

    void step() override;
    void catchUp(std::uint64_t steps) override;
    void collect(Hero& hero) override;
    void freeze(rt::Freeze) override { frozen = true; }
    void unfreeze() override { frozen = false; }
};

void registerCoinKinds(rt::KindRegistry& kinds);

}  // namespace vesk
