// The platform kinds: the left-right platform between two markers carrying its rider both
// ways, the start platform, the up-down platform, what the pause and the death sequence
// stop, the crumbling platform's timeline, and the path platforms waiting while blocked
// and catching up after the jump guard.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/shell.hpp"
#include "platform_world.hpp"

namespace {

using namespace vtest;

// Two stop markers, their inner edges at x 240 and 560, at the platforms' height.
RoomBuilder& markers(RoomBuilder& b) { return b.place("ocollision", 200, 280).place("ocollision", 560, 280); }

TEST(LeftRightPlatform, GoesRightFirstTurnsAtTheMarkersAndCarriesItsRiderBothWays) {
    GameWorld g;
    RoomBuilder b = flatLevel(400, standingOn(288));
    markers(b).place("o_platform_lr", 400, 300);
    g.start(b);
    auto* p = g.world->first<vesk::LeftRightPlatform>();
    double lowest = p->x, highest = p->x;
    for (int f = 0; f < 400; ++f) {
        const double before = p->x;
        g.frames(1);
        lowest = std::min<double>(lowest, p->x);
        highest = std::max<double>(highest, p->x);
        if (f == 0) {
            EXPECT_EQ(p->x, 401) << "its first move is to the right";
        }
        ASSERT_NEAR(g.hero().x - p->x, 0, 1e-9) << "frame " << f << ": the rider stays where it stands on it";
        ASSERT_EQ(g.hero().y, standingOn(288));
        ASSERT_LE(std::fabs(p->x - before), 1);
    }
    // Its ends stop one step short of the markers: the turn frame does not move.
    EXPECT_EQ(highest, 560 - 60);
    EXPECT_EQ(lowest, 240 + 60);
}

TEST(LeftRightPlatform, TurnsAtAShellOneStepAheadAndLeavesItWhereItIs) {
    GameWorld g;
    RoomBuilder b = flatLevel(100);
    markers(b).place("o_platform_lr", 400, 300).place("oshell", 480, 300);
    g.start(b);
    auto* p = g.world->first<vesk::LeftRightPlatform>();
    auto* shell = g.world->first<vesk::Shell>();
    double highest = p->x;
    for (int f = 0; f < 60; ++f) {
        g.frames(1);
        highest = std::max<double>(highest, p->x);
    }
    EXPECT_LE(highest, 401) << "the shell one step ahead turned it back at once";
    EXPECT_LT(p->spd, 0);
    EXPECT_EQ(shell->x, 480) << "the platform does not move the shell";
}

TEST(StartPlatform, WaitsForTheHeroThenGoesRightToTheMarkerAndStaysForGood) {
    GameWorld g;
    RoomBuilder b = flatLevel(100);
    b.place("ocollision", 700, 280).place("o_platform_lr_start", 400, 300);
    g.start(b);
    auto* p = g.world->first<vesk::StartPlatform>();
    g.frames(100);
    EXPECT_EQ(p->x, 400) << "untouched, it never moves";
    EXPECT_FALSE(p->onItsWay);
    g.hero().placeAt(400, standingOn(288));
    g.frames(1);
    EXPECT_TRUE(p->onItsWay);
    EXPECT_EQ(p->x, 400) << "not in the frame it was stepped on";
    g.frames(10);
    EXPECT_EQ(p->x, 410);
    g.hero().placeAt(100, kHeroOnGround);  // the hero leaves: it goes on
    g.frames(400);
    EXPECT_EQ(p->x, 700 - 60);
    EXPECT_EQ(p->spd, 0);
}

TEST(UpDownPlatform, GoesDownFirstAndTurnsAtTheMarkers) {
    GameWorld g;
    RoomBuilder b = flatLevel(100);
    b.place("ocollision", 380, 120).place("ocollision", 380, 340).place("o_platform_ud", 400, 250);
    g.start(b);
    auto* p = g.world->first<vesk::UpDownPlatform>();
    double lowest = p->y, highest = p->y;
    for (int f = 0; f < 300; ++f) {
        g.frames(1);
        if (f == 0) {
            EXPECT_EQ(p->y, 251);
        }
        lowest = std::min<double>(lowest, p->y);
        highest = std::max<double>(highest, p->y);
    }
    EXPECT_EQ(highest, 340 - 12);
    EXPECT_EQ(lowest, 160 + 12);
}

// Which kinds the pause and the death sequence stop: the frames run on, and each platform
// moves or not.
TEST(Platforms, ThePauseAndTheDeathSequenceStopExactlyTheirKinds) {
    struct Case {
        const char* kind;
        double top;  // of its mask, placed at y 300
        bool movesWhilePaused, movesWhileDying;
    };
    const Case cases[] = {
        {"o_platform_lr", 288, false, true},
        {"o_platform_lr_start", 288, false, true},
        {"o_platform_ud", 288, false, false},
        {"o_platform_path1", 288, true, true},
        {"o_platform_fall", 290, true, true},
    };
    for (const Case& c : cases) {
        for (bool dying : {false, true}) {
            GameWorld g;
            // The hero stands on the platform, so that the start platform and the crumbling
            // platform are on their way.
            RoomBuilder b = flatLevel(1000, standingOn(c.top));
            b.place(c.kind, 1000, 300);
            b.room.paths.emplace_back("path1", std::vector<rt::PathPoint>{{1000, 300}, {1400, 300}}, false);
            g.start(b);
            rt::Instance* p = g.world->first(g.kinds.id(c.kind));
            g.frames(3);
            if (dying)
                g.state().hearts = 0;
            else
                g.world->pause();
            g.frames(2);  // the controller sees the death in its next frame
            const double x = p->x, y = p->y;
            g.frames(3);  // odd: the shake of the crumbling platform goes 2 one way, 2 the other
            const bool moved = p->x != x || p->y != y;
            EXPECT_EQ(moved, dying ? c.movesWhileDying : c.movesWhilePaused) << c.kind << (dying ? " dying" : " paused");
            if (!dying) {
                const double px = p->x, py = p->y;
                g.world->resume();
                g.frames(1);
                EXPECT_TRUE(p->x != px || p->y != py) << c.kind << " goes on after the pause";
            }
        }
    }
}

TEST(Platforms, TheTwoWithAPauseFlagHaveItSetByThePauseAndTheDeathFreeze) {
    GameWorld g;
    RoomBuilder b = flatLevel();
    b.place("o_platform_lr", 600, 300).place("o_platform_ud", 900, 300);
    g.start(b);
    auto* lr = g.world->first<vesk::LeftRightPlatform>();
    auto* ud = g.world->first<vesk::UpDownPlatform>();
    g.world->pause();
    EXPECT_TRUE(lr->frozen);
    EXPECT_TRUE(ud->frozen);
    g.world->resume();
    EXPECT_FALSE(lr->frozen);
    EXPECT_FALSE(ud->frozen);
    g.state().hearts = 0;
    g.frames(2);
    EXPECT_TRUE(lr->frozen);
    EXPECT_TRUE(ud->frozen);
}

// ---- the crumbling platform ---------------------------------------------------------------

// The platform is 80x20 at (400, 300): its top at y 290. The hero starts on it, so the frame
// it is stepped on (F) is the first frame.
struct Crumble {
    GameWorld g;
    vesk::CrumblingPlatform* p = nullptr;
    rt::Handle handle;
    explicit Crumble(bool blockedAtTheEnd = false) {
        RoomBuilder b = flatLevel(400, standingOn(290));
        b.place("o_platform_fall", 400, 300);
        if (blockedAtTheEnd) b.place("o_platform", 420, 300);
        g.start(b);
        p = g.world->first<vesk::CrumblingPlatform>();
        handle = p->handle();
    }
    bool standing() const { return g.world->get(handle) != nullptr; }
};

TEST(CrumblingPlatform, ShakesTwentyEightFramesAndBreaksInFrameFPlus29) {
    Crumble c;
    c.g.frames(1);  // F
    EXPECT_EQ(c.p->falling, 28);
    EXPECT_NEAR(c.g.hero().y, standingOn(290) - 0.8, 1e-9) << "the hero is lifted 0.8 as the shake starts";
    std::vector<double> xs;
    for (int f = 1; f <= 28; ++f) {
        c.g.frames(1);
        xs.push_back(c.p->x);
    }
    EXPECT_EQ(xs[0], 402);
    EXPECT_EQ(xs[1], 400);
    EXPECT_EQ(xs[27], 400) << "fourteen moves each way bring it back";
    EXPECT_NEAR(c.g.hero().x, 400, 1e-9) << "the rider shook along";
    ASSERT_TRUE(c.standing());
    EXPECT_EQ(c.g.played("sndfall"), 0);
    c.g.frames(1);  // F+29
    EXPECT_FALSE(c.standing());
    EXPECT_EQ(c.g.world->count<vesk::PlatformDebris>(), 4u);
    EXPECT_EQ(c.g.played("sndfall"), 4) << "one crash per piece, all in the same frame";
    c.g.world->each<vesk::PlatformDebris>([](vesk::PlatformDebris& d) {
        EXPECT_GE(d.direction(), 200 - 1e-9);
        EXPECT_LE(d.direction(), 320 + 1e-9);
        EXPECT_EQ(d.xstart, 380);  // a quarter of the way along the board, at its middle height
        EXPECT_EQ(d.ystart, 300);
    });
}

TEST(CrumblingPlatform, BreaksOnTimeWhenTheHeroLeavesOrTheLevelIsPaused) {
    for (bool pause : {false, true}) {
        Crumble c;
        c.g.frames(1);
        if (pause) {
            c.g.world->pause();
        } else {
            c.g.keyDown(rt::keys::right);
        }
        c.g.frames(27);
        if (!pause) {
            EXPECT_GT(c.g.hero().x, 460) << "the hero has left it";
        }
        c.g.frames(1);
        EXPECT_TRUE(c.standing()) << (pause ? "paused" : "left");
        c.g.frames(1);
        EXPECT_FALSE(c.standing()) << (pause ? "paused" : "left");
    }
}

TEST(CrumblingPlatform, WaitsToBreakUntilItsPlaceIsFreeOfAnythingSolid) {
    Crumble c(true);
    c.g.frames(40);
    EXPECT_TRUE(c.standing());
    EXPECT_EQ(c.p->falling, 0);
    c.g.world->each<vesk::GroundTile>([&](vesk::GroundTile& t) {
        if (t.x == 420 && t.y == 300) c.g.world->destroy(t);
    });
    c.g.frames(1);
    EXPECT_FALSE(c.standing());
}

// ---- the path platforms -------------------------------------------------------------------

TEST(PathPlatform, FollowsItsPathAndWaitsAtTheSamePlaceWhileBlocked) {
    GameWorld g;
    RoomBuilder b = flatLevel(100);
    b.place("o_platform_path1", 300, 200).place("o_platform", 500, 180);
    b.room.paths.emplace_back("path1", std::vector<rt::PathPoint>{{300, 200}, {700, 200}}, false);
    g.start(b);
    auto* p = g.world->first<vesk::PathPlatform1>();
    EXPECT_EQ(p->pathLength, 400);
    g.frames(10);
    EXPECT_NEAR(p->x, 310, 1e-9);
    EXPECT_NEAR(p->along, 10.0 / 400, 1e-9);
    g.frames(200);
    // Its right end meets the tile at x 500 (give or take the rounding of 1/400 steps):
    // blocked, it stays at the same path position.
    const double ind = p->along, x = p->x;
    EXPECT_GE(x, 439);
    EXPECT_LE(x, 440);
    g.frames(20);
    EXPECT_EQ(p->along, ind);
    EXPECT_EQ(p->x, x);
    g.world->each<vesk::GroundTile>([&](vesk::GroundTile& t) {
        if (t.y == 180) g.world->destroy(t);
    });
    g.frames(5);
    EXPECT_NEAR(p->x, x + 5, 1e-6) << "on its way again from where it waited";
}

TEST(PathPlatform, AMoveTheJumpGuardCancelsStillAdvancesAndIsCaughtUpNextTime) {
    GameWorld g;
    // The hero stands deep in the platform's way: every push would fling it 40 pixels.
    RoomBuilder b = flatLevel(330);
    b.place("o_platform_path2", 300, 370);
    b.room.paths.emplace_back("path2", std::vector<rt::PathPoint>{{300, 370}, {700, 370}}, false);
    g.start(b);
    auto* p = g.world->first<vesk::PathPlatform2>();
    g.frames(5);
    EXPECT_EQ(p->x, 300) << "it stayed";
    EXPECT_NEAR(p->along, 5.0 / 400, 1e-9) << "and advanced";
    EXPECT_EQ(g.hero().x, 330);
    g.hero().placeAt(800, kHeroOnGround);
    g.frames(1);
    EXPECT_NEAR(p->x, 306, 1e-9) << "one move to where it should be";
}

TEST(PathPlatform, StartsOverAtTheBeginningAfterTheEnd) {
    GameWorld g;
    RoomBuilder b = flatLevel(100);
    b.place("o_platform_path1", 600, 100);
    b.room.paths.emplace_back("path1", std::vector<rt::PathPoint>{{300, 200}, {400, 200}, {400, 100}}, false);
    g.start(b);
    auto* p = g.world->first<vesk::PathPlatform1>();
    g.frames(1);
    EXPECT_NEAR(p->x, 301, 1e-9) << "the first step brings it from where it was placed";
    EXPECT_NEAR(p->y, 200, 1e-9);
    g.frames(149);
    EXPECT_NEAR(p->x, 400, 1e-6);
    EXPECT_NEAR(p->y, 150, 1e-6);
    g.frames(49);
    EXPECT_NEAR(p->y, 101, 1e-6);
    g.frames(1);
    EXPECT_NEAR(p->y, 100, 1e-6);
    EXPECT_EQ(p->along, 0);
    g.frames(1);
    EXPECT_NEAR(p->x, 301, 1e-6) << "back to the start in one move";
    EXPECT_NEAR(p->y, 200, 1e-6);
}

}  // namespace

namespace {

using namespace vtest;

// The left-right and up-down platforms have a Halloween look; no platform animates.
TEST(Platforms, OnlyTheLeftRightAndUpDownPlatformsWearTheHalloweenLook) {
    for (bool halloween : {false, true}) {
        GameWorld g;
        RoomBuilder b = flatLevel();
        const char* kinds[] = {"o_platform_lr", "o_platform_lr_start", "o_platform_ud", "o_platform_fall", "o_platform_path1"};
        double x = 300;
        for (const char* k : kinds) b.place(k, x += 200, 200);
        g.start(b);
        if (halloween) {
            g.state().holiday = vesk::kHalloween;
            g.enter("rlevel3");
        }
        g.frames(10);
        for (const char* k : kinds) {
            const rt::Instance* p = g.world->first(g.kinds.id(k));
            const bool look = halloween && (k == std::string("o_platform_lr") || k == std::string("o_platform_ud"));
            EXPECT_EQ(p->frame, look ? 2 : 0) << k << (halloween ? " at Halloween" : "");
        }
    }
}

}  // namespace
