// What the enemy tests share: where an enemy stands on the ground of a flat level
// (vtest::flatLevel), and a level's one instance of a kind.
#pragma once

#include <gtest/gtest.h>

#include "../game/game_world.hpp"

namespace vtest {

inline constexpr double kEnemyOnGround = kGroundTop - 20;  // a walker's, turtle's or shell's y on the ground

template <class T>
T& only(GameWorld& g) {
    T* t = g.world->first<T>();
    EXPECT_NE(t, nullptr);
    return *t;
}

}  // namespace vtest
