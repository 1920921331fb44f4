// Faults found by playing the built levels: each case shows on a tiny level built in code.
#include <gtest/gtest.h>

#include <algorithm>

#include "../game/game_world.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;
namespace keys = rt::keys;

constexpr double kGroundY = 370;  // the hero's y standing on the ground (surface 400)

RoomBuilder flat(const std::string& name = "rlevel3") {
    RoomBuilder b(name);
    b.ground(0, 49).level();
    return b;
}

// The highest point (lowest y) of a jump pressed now and released after `hold` frames.
double apexOfJump(GameWorld& g, int hold) {
    g.keyDown(keys::up);
    double top = g.hero().y;
    for (int i = 0; i < 60; ++i) {
        if (i == hold) g.keyUp(keys::up);
        g.frames(1);
        top = std::min<double>(top, g.hero().y);
    }
    return top;
}

TEST(JumpCut, AReleaseOnTheGroundLeavesTheNextJumpShortenable) {
    GameWorld g;
    g.start(flat());
    g.frames(2);
    // A full jump with the key held until well after the landing, then let go standing.
    g.keyDown(keys::up);
    g.frames(80);
    ASSERT_DOUBLE_EQ(g.hero().y, kGroundY);
    g.keyUp(keys::up);
    g.frames(1);
    EXPECT_EQ(g.hero().jumpup, 0);
    EXPECT_DOUBLE_EQ(g.hero().y, kGroundY);
    // The next jump, released after 5 frames, is cut as a first jump is.
    GameWorld fresh;
    fresh.start(flat());
    fresh.frames(2);
    const double shortApex = apexOfJump(fresh, 5);
    EXPECT_GT(shortApex, kGroundY - 130 + 20);
    EXPECT_DOUBLE_EQ(apexOfJump(g, 5), shortApex);
}

TEST(OneWayPlatform, WalkingUnderALowOneStaysOnTheGroundAndWalksOn) {
    // Platforms whose underside is below the hero's head (its mask reaches 26 above its y).
    for (double top : {330.0, 340.0, 360.0, 380.0}) {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 49).level(100);
        b.place("o_platform_oneway", 200, top).place("o_platform_oneway", 240, top);
        g.start(b);
        g.keyDown(keys::right);
        double lowest = 0;
        for (int i = 0; i < 60; ++i) {
            g.frames(1);
            lowest = std::max<double>(lowest, g.hero().y);
        }
        EXPECT_LE(lowest, kGroundY + 1) << "platform top " << top;
        EXPECT_GT(g.hero().x, 300) << "platform top " << top;  // walked out from under it
        g.keyUp(keys::right);
        g.frames(10);
        EXPECT_DOUBLE_EQ(g.hero().y, kGroundY) << "platform top " << top;
    }
}

}  // namespace
