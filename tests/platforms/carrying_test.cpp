// The one way platforms move: the rider carried, the pushes to the side, on top and
// underneath, the jump guard, the blocked move, the hero pressed against a ceiling, the
// unsticking, the bypass; the nudge after a turn; and the hero's bounce off an up-down
// platform it is found inside.
#include <gtest/gtest.h>

#include "platform_world.hpp"

namespace {

using namespace vtest;

struct Move {
    const char* what;
    double heroX, heroY;
    double xx, yy;
    bool bypass;
    std::vector<std::pair<double, double>> tiles;  // solid 40x40 tiles, top-left corners
    bool blocked;
    double heroXAfter, heroYAfter;
    double platformXAfter, platformYAfter;
};

// A platform 120x24 centred on (400, 300): its mask spans x 340..460 and y 288..312. The
// hero's mask spans 12 pixels to either side of its origin, 26 above and 30 below.
TEST(MovePlatform, CarriesPushesGuardsAndReportsBlocked) {
    const double top = 288;
    const Move cases[] = {
        {"a rider goes along sideways", 400, standingOn(top), 1, 0, false, {}, false, 401, 258, 401, 300},
        {"a rider goes down first", 400, standingOn(top), 0, 1, false, {}, false, 400, 259, 400, 301},
        {"a rider goes up first", 400, standingOn(top), 0, -1, false, {}, false, 400, 257, 400, 299},
        {"pushed right, flush beside the new place", 473, 300, 2, 0, false, {}, false, 474, 300, 402, 300},
        {"pushed left, flush beside the new place", 327, 300, -2, 0, false, {}, false, 326, 300, 398, 300},
        // Both origins at x 400: to the left, 72 pixels, which the guard lets by because the
        // platform does not move sideways.
        {"same x goes left; the other axis is not guarded", 400, 300, 0, 1, false, {}, false, 328, 301, 400, 301},
        {"pushed on top by a platform rising into it", 400, 257, 0, -2, false, {}, false, 400, 256, 400, 298},
        {"pushed underneath by a platform coming down", 400, 339, 0, 2, false, {}, false, 400, 340, 400, 302},
        {"deep in the way: the jump guard cancels it all", 430, 300, 1, 0, false, {}, false, 430, 300, 400, 300},
        {"blocked: stays, and the rider stays moved", 400, standingOn(top), 1, 0, false, {{460, 280}}, true, 401, 258,
         400, 300},
        {"bypass goes into terrain", 400, standingOn(top), 1, 0, true, {{460, 280}}, false, 401, 258, 401, 300},
        {"rising under a hero pressed against a ceiling", 400, standingOn(top), 0, -1, false, {{380, 192}}, true, 400,
         258, 400, 300},
        {"a hero 5 px in the ground far away is lifted out", 800, 375, 1, 0, false, {}, false, 800, 370, 401, 300},
        {"a hero 20 px in the ground: every move is refused", 800, 390, 1, 0, false, {}, true, 800, 390, 400, 300},
    };
    for (const Move& c : cases) {
        GameWorld g;
        RoomBuilder b = flatLevel(c.heroX, c.heroY);
        b.place("o_platform_lr_start", 400, 300);
        for (auto [tx, ty] : c.tiles) b.place("o_platform", tx, ty);
        g.start(b);
        auto* p = g.world->first<vesk::StartPlatform>();
        ASSERT_NE(p, nullptr);
        g.hero().placeAt(c.heroX, c.heroY);
        EXPECT_EQ(p->movePlatform(c.xx, c.yy, c.bypass), c.blocked) << c.what;
        EXPECT_NEAR(g.hero().x, c.heroXAfter, 1e-9) << c.what;
        EXPECT_NEAR(g.hero().y, c.heroYAfter, 1e-9) << c.what;
        EXPECT_NEAR(p->x, c.platformXAfter, 1e-9) << c.what;
        EXPECT_NEAR(p->y, c.platformYAfter, 1e-9) << c.what;
    }
}

TEST(MovePlatform, AHeroPressedAgainstACeilingTurnsTheUpDownPlatformBack) {
    GameWorld g;
    // The ceiling's underside is at y 232; the hero on the platform touches it with its head.
    RoomBuilder b = flatLevel(400, standingOn(288));
    b.place("o_platform", 380, 192).place("o_platform_ud", 400, 300, {{"spd", number(-1)}});
    g.start(b);
    auto* ud = g.world->first<vesk::UpDownPlatform>();
    g.frames(1);
    EXPECT_TRUE(ud->heroStuck);
    EXPECT_EQ(ud->y, 300) << "moved back";
    EXPECT_EQ(ud->spd, 1) << "turned back";
    EXPECT_EQ(g.hero().y, standingOn(288));
    g.frames(1);
    EXPECT_EQ(ud->y, 301);
    EXPECT_NEAR(g.hero().y, standingOn(289), 1e-9) << "the rider goes down with it";
}

TEST(ReversePlatform, NudgesAHeroInTheWayOfTheNewStep) {
    struct Case {
        const char* what;
        double heroX, heroY, xx, yy, heroXAfter, heroYAfter;
    };
    const Case cases[] = {
        {"beside, in the way of the new step", 473, 300, 2, 0, 475, 300},
        {"standing on it, lifted", 400, standingOn(288), 0, -0.8, 400, standingOn(288) - 0.8},
        {"out of the way", 480, 300, 2, 0, 480, 300},
    };
    for (const Case& c : cases) {
        GameWorld g;
        RoomBuilder b = flatLevel(c.heroX, c.heroY);
        b.place("o_platform_lr_start", 400, 300);
        g.start(b);
        g.hero().placeAt(c.heroX, c.heroY);
        g.world->first<vesk::StartPlatform>()->reversePlatform(c.xx, c.yy);
        EXPECT_NEAR(g.hero().x, c.heroXAfter, 1e-9) << c.what;
        EXPECT_NEAR(g.hero().y, c.heroYAfter, 1e-9) << c.what;
    }
}

// A hero found inside an up-down platform bounces off it: its vertical speed turns round
// and it moves away; inside any other terrain its rise just stops.
TEST(HeroCeilingBounce, OnlyTheUpDownPlatformThrowsTheHeroBack) {
    struct Case {
        const char* kind;
        double x, y;
        double vspdAfter;  // the bounce gives 6, the move takes the hero 6 down, gravity adds 0.4
    };
    const Case cases[] = {{"o_platform_ud", 400, 300, 6.4}, {"o_platform_lr", 400, 300, 0}, {"o_platform", 380, 272, 0}};
    for (const Case& c : cases) {
        GameWorld g;
        // The hero's head is 2 pixels into the underside of the platform (its bottom at 312).
        RoomBuilder b = flatLevel(400, 312 + 26 - 2);
        b.place(c.kind, c.x, c.y);
        g.start(b);
        g.hero().vspd = -6;
        g.hero().jumping = 1;
        g.hero().jumpReleased = 1;
        const double y = g.hero().y;
        g.frames(1);
        EXPECT_NEAR(g.hero().vspd, c.vspdAfter, 1e-9) << c.kind;
        EXPECT_EQ(g.hero().jumping, 0) << c.kind;
        EXPECT_EQ(g.hero().jumpReleased, 0) << c.kind;
        EXPECT_NEAR(g.hero().y, c.vspdAfter > 1 ? y + 6 : y, 1e-9) << c.kind;
    }
}

}  // namespace
