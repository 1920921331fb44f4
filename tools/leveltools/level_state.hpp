// What the level tools read of a level being played: where the hero is and how it fares,
// which stars are still in the room, where the goal flag stands.
#pragma once

#include <vector>

#include "runtime/context.hpp"

namespace vtools {

struct StarLeft {
    int number = 0;
    double x = 0, y = 0;
};

struct LevelState {
    bool hasHero = false;
    double x = 0, y = 0;     // the hero
    bool dead = false;       // no hearts left, or the death sequence has begun
    bool completed = false;  // the hero has grabbed the goal pole
    int hearts = 0, lives = 0;
    std::vector<StarLeft> starsLeft;  // stars not taken yet
    bool hasFlag = false;
    double flagX = 0, flagY = 0;  // the goal pole's foot
};

LevelState levelState(rt::Context& world);

}  // namespace vtools
