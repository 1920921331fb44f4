// Small levels for the platforms and fixtures: the ground at y 400 under the whole room,
// the hero, and whatever a test adds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../game/game_world.hpp"
#include "platforms/fixtures.hpp"
#include "platforms/platform_kinds.hpp"
#include "platforms/rocks.hpp"

namespace vtest {

inline constexpr double kStanding = 370;  // the hero's y standing on the ground

// The hero's y standing on a surface at y `top`: its mask reaches 30 below its origin.
inline double standingOn(double top) { return top - 30; }

inline RoomBuilder platformLevel(double heroX = 100, double heroY = kStanding, int width = 2000) {
    RoomBuilder b("rlevel3", width);
    b.ground(0, width / 40 - 1).level(heroX, heroY);
    return b;
}

inline rt::Value number(double v) { return rt::Value(v); }
inline rt::Value text(const char* s) { return rt::Value(std::string(s)); }

}  // namespace vtest
