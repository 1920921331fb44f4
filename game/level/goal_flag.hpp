// The goal flag: the pole oflag0 detects the first touch and completes the level, the
// banner oflag1 rises to where the hero grabbed the pole and pays a coin bonus, and the
// sign oflag2 fades in with a sound. Once the hero's finish walk is over, the pole leads
// to the next room.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Hero;

class GoalPole : public rt::Instance {
public:
    static constexpr const char* kKind = "oflag0";
    bool grabbed = false;  // published as `start`: the hero has grabbed it

    void create() override;
    void step() override;
    // The first touch completes the level.
    void touchHero(Hero& hero);

private:
    rt::Handle banner_;
};

class GoalBanner : public rt::Instance {
public:
    static constexpr const char* kKind = "oflag1";
    static constexpr double kRise = 2;           // pixels per frame
    static constexpr double kMaxRise = 250;      // a higher grab stops the banner at kTopStop
    static constexpr double kTopStop = 260;      // above the pole's position
    static constexpr double kBonusBase = 520;    // room y at which the bonus is 0 coins
    static constexpr double kBonusStep = 20;     // pixels per coin

    double stopY = 0;      // published as `finaly`: where its rise stops
    bool rising = false;   // published as `start`: the pole was grabbed

    void create() override;
    void step() override;
};

class GoalSign : public rt::Instance {
public:
    static constexpr const char* kKind = "oflag2";
    static constexpr double kFade = 0.02;  // opacity per frame
    void create() override;
    void step() override;
};

// The banner's coin bonus for a stop at finaly: (520 - finaly) / 20 rounded to the nearest
// whole number, an exact half rounding up (to the player's favour); never below 0.
int flagBonus(double stopY);

// The end of the finish walk: the completion advert at every second completion, then the
// room the level leads to (the next level, or the closing page).
void leaveCompletedLevel(rt::Context& world);

void registerFlagKinds(rt::KindRegistry& kinds);

}  // namespace vesk
