// Two fixtures of the levels that are not terrain: the spring, which throws a falling hero
// high up, and the fire bar, which turns about its fixed end and burns the hero it touches.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Hero;

// ojumper: drops onto the terrain and rests there. It does not stop the hero: a hero that
// falls into it is thrown up at kThrow. Nothing stops it, not even the pause.
class Spring : public rt::Instance {
public:
    static constexpr const char* kKind = "ojumper";
    static constexpr double kGravity = 0.4;
    static constexpr double kThrow = -15;

    void step() override;
    void touchHero(Hero& hero);
};

// ofirecastle: a bar of fire turning spd degrees per frame (counter-clockwise) about its
// fixed end, through the death sequence; the pause stops it where it points. Its length
// comes from `len`: 1 and 2 give the longer bars, anything else the short one. Touching it
// costs a heart.
class FireBar : public rt::Instance {
public:
    static constexpr const char* kKind = "ofirecastle";
    int len = 0;
    bool started = false;  // published as `start`: its first Step has run
    double spd = 1;

    void setUp() override;  // the picture of its length
    void step() override;
    void touchHero(Hero& hero);
};

}  // namespace vesk
