// The hero's movement: jumps, the jump cut, the step-up, one-way platforms, tubes, the left
// clamp, falling out of the room, the fire cool-down and the blink.
#include <gtest/gtest.h>

#include <cmath>

#include "../game/game_world.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;
namespace keys = rt::keys;

using vtest::flatLevel;
using vtest::kHeroOnGround;

TEST(HeroJump, HeldFromFlatGroundRises130In25FramesThenFalls) {
    GameWorld g;
    g.start(flatLevel());
    g.frames(2);
    ASSERT_DOUBLE_EQ(g.hero().y, kHeroOnGround);
    g.keyDown(keys::up);
    std::vector<double> ys;
    for (int i = 0; i < 60; ++i) {
        g.frames(1);
        ys.push_back(g.hero().y);
    }
    EXPECT_NEAR(ys[0], kHeroOnGround - 10, 1e-9);  // the take-off frame moves the full 10
    EXPECT_NEAR(ys[1], kHeroOnGround - 19.6, 1e-9);
    EXPECT_NEAR(ys[24], kHeroOnGround - 130, 1e-9);
    EXPECT_NEAR(*std::min_element(ys.begin(), ys.end()), kHeroOnGround - 130, 1e-9);
    EXPECT_GT(ys[26], ys[24]);
    EXPECT_NEAR(ys.back(), kHeroOnGround, 1e-9);  // landed flush
    EXPECT_EQ(g.hero().jumping, 0);
    EXPECT_EQ(g.played("sndjump"), 1);
}

TEST(HeroJump, ReleasingTheKeyHalvesTheSpeedOnce) {
    struct Case {
        int releaseAfter;  // frames after the press
        double moveInReleaseFrame;
    };
    for (Case c : {Case{0, -5}, Case{5, -4}, Case{10, -3}}) {
        GameWorld g;
        g.start(flatLevel());
        g.frames(2);
        g.keyDown(keys::up);
        if (c.releaseAfter == 0) g.keyUp(keys::up);
        for (int i = 0; i < c.releaseAfter; ++i) g.frames(1);
        if (c.releaseAfter > 0) g.keyUp(keys::up);
        double before = g.hero().y;
        g.frames(1);
        EXPECT_NEAR(g.hero().y - before, c.moveInReleaseFrame, 1e-9) << "release after " << c.releaseAfter;
        EXPECT_EQ(g.hero().jumpReleased, 1);
        // A press in the air does not jump again, and its release does not halve again.
        double v = g.hero().vspd;
        g.tap(keys::up);
        g.frames(1);
        EXPECT_NEAR(g.hero().vspd, v + 0.4, 1e-9);
    }
}


TEST(HeroJump, ReleaseWhileFallingFromALedgeHalvesTheFallOnce) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 49).level(100, 100);  // high in the air
    g.start(b);
    g.frames(10);
    g.keyDown(keys::up);  // too far from the ground to jump
    g.frames(1);
    ASSERT_EQ(g.hero().jumping, 0);
    double v = g.hero().vspd;
    g.keyUp(keys::up);
    g.frames(1);
    EXPECT_NEAR(g.hero().vspd, v / 2 + 0.4, 1e-9);
    g.tap(keys::up);
    g.frames(1);
    EXPECT_NEAR(g.hero().vspd, v / 2 + 2 * 0.4, 1e-9);
}

TEST(HeroJump, PossibleWhileTerrainIsWithin20PixelsBelow) {
    struct Case {
        double aboveGround;
        bool jumps;
    };
    for (Case c : {Case{0, true}, Case{15, true}, Case{19.5, true}, Case{20, false}, Case{25, false}}) {
        GameWorld g;
        g.start(flatLevel(100, kHeroOnGround - c.aboveGround));
        g.keyDown(keys::up);
        g.frames(1);
        EXPECT_EQ(g.hero().jumping == 1, c.jumps) << c.aboveGround << " above the ground";
    }
}

TEST(HeroWalk, StepUpClimbsUpTo8PixelsElseClosesTheGapWithAShorterStep) {
    struct Case {
        double gap, height, dx, dy;
    };
    // The step's left edge is at x 200; the hero's mask reaches 12 right of its x.
    for (Case c : {Case{1, 8, 3.5, -8}, Case{1, 9, 0.5, 0}, Case{2, 9, 1.5, 0}, Case{3, 9, 2.5, 0},
                   Case{0, 9, 0, 0}, Case{5, 40, 3.5, 0}}) {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 49).level(200 - 12 - c.gap);
        b.place("o_platform", 200, 400 - c.height);
        g.start(b);
        g.frames(1);
        g.keyDown(keys::right);
        double x0 = g.hero().x, y0 = g.hero().y;
        g.frames(1);
        EXPECT_NEAR(g.hero().x - x0, c.dx, 1e-9) << "gap " << c.gap << " height " << c.height;
        EXPECT_NEAR(g.hero().y - y0, c.dy, 1e-9) << "gap " << c.gap << " height " << c.height;
        EXPECT_EQ(g.hero().sprite(), g.sprite("s_charr"));
    }
}

TEST(HeroWalk, BothKeysHeldStandStillFacingRight) {
    GameWorld g;
    g.start(flatLevel());
    g.keyDown(keys::left);
    g.frames(3);
    EXPECT_EQ(g.hero().sprite(), g.sprite("s_charl"));
    g.keyDown(keys::right);
    double x = g.hero().x;
    g.frames(3);
    EXPECT_EQ(g.hero().x, x);
    EXPECT_EQ(g.hero().sprite(), g.sprite("s_charr"));
}

TEST(HeroWalk, StopsAtTheCameraLeftEdge) {
    GameWorld g;
    RoomBuilder b = flatLevel();
    b.room.viewX = 300;
    b.level(330);
    b.room.instances.erase(b.room.instances.end() - 2);  // keep one controller: the second
    g.start(b);
    g.keyDown(keys::left);
    // Each Step clamps to camera left + half the picture, then walks one step.
    for (int i = 0; i < 20; ++i) {
        g.frames(1);
        EXPECT_GE(g.hero().x, 300 + 20 - 3.5);
    }
    EXPECT_DOUBLE_EQ(g.hero().x, 300 + 20 - 3.5);
}

TEST(HeroPlatforms, OneWayIsLandedOnFromAboveAndPassedFromBelow) {
    {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 49).level(100, 150);
        b.tile(2, 7, "o_platform_oneway");  // top at y 280
        g.start(b);
        g.frames(40);
        EXPECT_NEAR(g.hero().y, 280 - 30, 1e-9);
        EXPECT_EQ(g.hero().vspd, 0);
    }
    {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 49).level(100);
        b.tile(2, 7, "o_platform_oneway");
        g.start(b);
        g.frames(1);
        g.keyDown(keys::up);
        g.frames(80);
        EXPECT_NEAR(g.hero().y, 280 - 30, 1e-9);  // through it on the way up, on it after
    }
}

TEST(HeroPlatforms, LandsFlushOnTheGroundWhateverElseStandsThere) {
    // Landing moves to contact with terrain and tubes only: a banner standing on the ground
    // where the hero comes down does not hold it up in the air.
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 49).level(100, 250);
    b.place("oflag1", 80, 400);  // 40 high, on the ground
    g.start(b);
    g.framesUntil([&] { return g.hero().vspd == 0 && g.hero().y > 300; }, 200);
    EXPECT_DOUBLE_EQ(g.hero().y, kHeroOnGround);
}

TEST(HeroPlatforms, StandsOnATubeAndJumpsFromIt) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 49).level(240, 200);
    b.place("otube", 200, 320);
    g.start(b);
    g.frames(40);
    const rt::SpriteInfo& tube = g.assets.info(g.sprite("stube"));
    const double onTube = 320 + tube.maskTop - 30;
    for (int i = 0; i < 10; ++i) {
        g.frames(1);
        EXPECT_NEAR(g.hero().y, onTube, 0.41);  // gravity pulls, the tube lands it again
    }
    g.keyDown(keys::up);
    g.frames(10);
    EXPECT_LT(g.hero().y, onTube - 60);
    g.keyDown(keys::right);
    g.frames(2);
    double x = g.hero().x;
    g.keyUp(keys::up);
    g.frames(60);
    EXPECT_GT(g.hero().x, x);  // the tube's sides stop only a hero beside it
}

TEST(HeroPlatforms, TheTubeStopsTheHeroSideways) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 49).level(150);
    b.place("otube", 200, 320);
    g.start(b);
    g.keyDown(keys::right);
    g.frames(30);
    EXPECT_NEAR(g.hero().x, 200 + g.assets.info(g.sprite("stube")).maskLeft - 12, 1e-9);
}

TEST(HeroFall, BelowTheRoomFallsAtConstantSpeedAndDiesOnce) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(10, 49).level(100, 300);  // nothing under the hero
    g.start(b);
    g.framesUntil([&] { return g.hero().y >= 480; });
    double v = g.hero().vspd;
    g.frames(3);
    EXPECT_EQ(g.hero().vspd, v);
    g.framesUntil([&] { return g.state().hearts == 0; });
    EXPECT_GT(g.hero().y, 580);
    EXPECT_EQ(g.played("sndhit1"), 1);
    EXPECT_EQ(g.hero().sprite(), g.sprite("s_chardie"));
    g.frames(30);
    EXPECT_EQ(g.played("sndhit1"), 1);
    EXPECT_EQ(g.hero().dying, 1);
}

TEST(HeroFire, TappingEveryFrameThrowsOnceEvery11Frames) {
    GameWorld g;
    g.start(flatLevel());
    g.state().firePower = true;
    g.world->restartRoom();
    g.world->finishFrame();
    ASSERT_EQ(g.hero().firePower, 1);
    EXPECT_EQ(g.hero().sprite(), g.sprite("s_charfirer"));
    for (int i = 0; i < 33; ++i) {
        g.tap(keys::space);
        g.frames(1);
    }
    EXPECT_EQ(g.played("sndfirechar"), 3);  // frames 1, 12 and 23
    EXPECT_EQ(g.hero().fireWait, 0);
    g.tap(keys::space);
    g.frames(1);
    EXPECT_EQ(g.played("sndfirechar"), 4);
    EXPECT_EQ(g.hero().fireWait, 10);
}

TEST(HeroBlink, BlinksWhileInvulnerableAndEndsVisible) {
    GameWorld g;
    g.start(flatLevel());
    g.hero().graceLeft = 4;
    g.hero().solid = true;
    std::vector<double> alphas;
    for (int i = 0; i < 5; ++i) {
        g.frames(1);
        alphas.push_back(g.hero().alpha);
    }
    EXPECT_FALSE(g.hero().solid);
    EXPECT_NEAR(alphas[0], 0, 1e-12);  // |sin 0|
    EXPECT_NEAR(alphas[1], std::fabs(std::sin(0.5)), 1e-12);
    EXPECT_NEAR(alphas[2], std::fabs(std::sin(1.0)), 1e-12);
    EXPECT_EQ(alphas[3], 1);
    EXPECT_EQ(g.hero().blinkPhase, 2.0);  // kept for the next hurt
}

}  // namespace
