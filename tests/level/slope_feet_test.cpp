// The hero on a hill: it keeps to the ground over the whole hill, and its picture is drawn
// with its feet on the surface, up the slope, across the plateau and down again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../game/game_world.hpp"
#include "terrain/terrain.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// Ground at y 400; a hill two tiles high: "/" in columns 8-9, the plateau (y 320) in
// columns 10-13, "\" in columns 14-15.
RoomBuilder hill(double heroX) {
    RoomBuilder b("rlevel3");
    b.ground(0, 30).level(heroX);
    b.tile(8, 9, "o_platform_slantl").tile(9, 8, "o_platform_slantl").tile(9, 9);
    for (int c = 10; c <= 13; ++c) b.tile(c, 8).tile(c, 9);
    b.tile(14, 8, "o_platform_slantr").tile(14, 9).tile(15, 9, "o_platform_slantr");
    return b;
}

// The drawn surface of the hill above column x.
double surface(double x) {
    if (x < 320 || x >= 640) return 400;
    if (x < 400) return 400 - (x - 320);
    if (x < 560) return 320;
    return 320 + (x - 560);
}

TEST(SlopeFeet, OverAHillTheHeroKeepsToTheGroundWithItsFeetOnTheSurface) {
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir > 0 ? "walking right" : "walking left");
        GameWorld g;
        g.start(hill(dir > 0 ? 200 : 700));  // walking left, the camera's left edge stops it at 293
        g.frames(1);
        g.keyDown(dir > 0 ? rt::keys::right : rt::keys::left);
        int onSlope = 0;
        for (int i = 0; i < 200; ++i) {
            g.frames(1);
            vesk::Hero& h = g.hero();
            // Down the slope too: never a frame in the air, so never the falling picture.
            ASSERT_EQ(h.vspd, 0) << "in the air at x " << h.x;
            double feet = h.bounds().bottom + vesk::slopeSink(h);
            // Where the surface under the centre is a slope or the hero's corner rests on
            // one, the feet are drawn on the surface under the centre.
            EXPECT_NEAR(feet, surface(h.x), 0.51) << "x " << h.x;
            if (std::fabs(h.bounds().bottom - surface(h.x)) > 1) ++onSlope;
        }
        EXPECT_GT(onSlope, 30) << "the walk went over the slopes";
        EXPECT_TRUE(dir > 0 ? g.hero().x > 700 : g.hero().x < 300) << "crossed the hill";
    }
}

TEST(SlopeFeet, OnFlatGroundNothingIsDrawnLower) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 30).level(100);
    b.tile(6, 9);  // a step: the hero stands with its corner on the step, its centre over the ground
    g.start(b);
    g.frames(2);
    EXPECT_EQ(vesk::slopeSink(g.hero()), 0);
    g.hero().x = 240 - 12 + 6;  // corner on the step, centre 6 px before it
    g.hero().y = 360 - 30;
    EXPECT_EQ(vesk::slopeSink(g.hero()), 0) << "a flat step is not a slope";
}

}  // namespace
