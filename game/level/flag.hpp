// The goal flag: the pole oflag0 detects the first touch and completes the level, the
// banner oflag1 rises to where the hero grabbed the pole and pays a coin bonus, and the
// sign oflag2 fades in with a sound.
#pragma once

#include "runtime/instance.hpp"
#include "runtime/kind.hpp"
#include "runtime/world.hpp"

namespace vesk {

class Flag1;

class Flag0 : public rt::Instance {
public:
    static constexpr double kHeroOffset = 20;  // the hero holds the pole this far to its left
    double start = 0;

    void create() override;
    void onOverlap(rt::Instance& other) override;

private:
    rt::Handle banner_;
};

class Flag1 : public rt::Instance {
public:
    static constexpr double kRise = 2;           // pixels per frame
    static constexpr double kMaxRise = 250;      // a higher grab stops the banner at kTopStop
    static constexpr double kTopStop = 260;      // above the pole's position
    static constexpr double kBonusBase = 520;    // room y at which the bonus is 0 coins
    static constexpr double kBonusStep = 20;     // pixels per coin

    double finaly = 0;
    double start = 0;

    void create() override;
    void step() override;
};

class Flag2 : public rt::Instance {
public:
    static constexpr double kFade = 0.02;  // opacity per frame
    void create() override;
    void step() override;
};

// The banner's coin bonus for a stop at finaly: (520 - finaly) / 20 rounded to the nearest
// whole number, an exact half rounding up (to the player's favour); never below 0.
int flagBonus(double finaly);

// The end of the finish walk: the completion advert at every second completion, then the
// next level, or the closing page after the last level (or when no next level exists yet).
void leaveCompletedLevel(rt::World& world);

void registerFlagKinds(rt::KindRegistry& kinds);

}  // namespace vesk
