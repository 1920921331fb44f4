// ocoin, a coin placed in the level: pulses, and is taken at the hero's touch. The pause and
// the death freeze stop both: a frozen coin neither pulses nor can be taken.
#pragma once

#include "items/pickup.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Coin : public Pickup {
public:
    static constexpr const char* kKind = "ocoin";

    bool pause = false;
    double angle = 0;  // phase of the pulse, radians

    void step() override;
    void collect(Hero& hero) override;
    void freeze(rt::Freeze) override { pause = true; }
    void unfreeze() override { pause = false; }
};

void registerCoinKinds(rt::KindRegistry& kinds);

}  // namespace vesk
