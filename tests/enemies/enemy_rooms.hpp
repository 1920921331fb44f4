// What the enemy tests share: a flat level to place enemies in, and its one instance of a kind.
#pragma once

#include <gtest/gtest.h>

#include "../game/game_world.hpp"

namespace vtest {

inline constexpr double kEnemyOnGround = 380;  // a walker's, turtle's or shell's y on the ground (surface 400)

// Ground all along, the hero standing at heroX (or hanging at heroY), and what the test places.
inline RoomBuilder flatLevel(double heroX = 100, double heroY = 370) {
    RoomBuilder b("rlevel3");
    b.ground(0, 49).level(heroX, heroY);
    return b;
}

template <class T>
T& only(GameWorld& g) {
    T* t = g.world->first<T>();
    EXPECT_NE(t, nullptr);
    return *t;
}

}  // namespace vtest
