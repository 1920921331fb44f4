// The main menu's parade: the enemies that the logo sends across the ground. They are the
// level's own walkers and turtles, active from their first step; the menu room turns them
// at its left edge so that they cross the screen to the right, where they leave.
#pragma once

#include "enemies/enemy.hpp"
#include "runtime/context.hpp"

namespace vesk {

inline constexpr int kParadeKinds = 3;  // the stomped walker, the other walker, the turtle

// The parade's enemy of the pick (0 oenemy1, 1 oenemy2, 2 oturtle) at (x, y), walking from
// its first step; nullptr for any other pick.
rt::Ref<Enemy> paradeEnemy(rt::Context& world, int pick, double x, double y);

}  // namespace vesk
