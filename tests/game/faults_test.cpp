// Faults found by playing the built levels: each case shows on a tiny level built in code.
#include <gtest/gtest.h>

#include <algorithm>

#include "../game/game_world.hpp"
#include "ads/interstitial.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;
namespace keys = rt::keys;

using vtest::flatLevel;
using vtest::kHeroOnGround;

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
    g.start(flatLevel());
    g.frames(2);
    // A full jump with the key held until well after the landing, then let go standing.
    g.keyDown(keys::up);
    g.frames(80);
    ASSERT_DOUBLE_EQ(g.hero().y, kHeroOnGround);
    g.keyUp(keys::up);
    g.frames(1);
    EXPECT_EQ(g.hero().jumpReleased, 0);
    EXPECT_DOUBLE_EQ(g.hero().y, kHeroOnGround);
    // The next jump, released after 5 frames, is cut as a first jump is.
    GameWorld fresh;
    fresh.start(flatLevel());
    fresh.frames(2);
    const double shortApex = apexOfJump(fresh, 5);
    EXPECT_GT(shortApex, kHeroOnGround - 130 + 20);
    EXPECT_DOUBLE_EQ(apexOfJump(g, 5), shortApex);
}

TEST(OneWayPlatform, WalkingUnderALowOneStaysOnTheGroundAndWalksOn) {
    // Platforms whose underside is below the hero's head (its mask reaches 26 above its y).
    for (double top : {330.0, 340.0, 360.0, 380.0}) {
        GameWorld g;
        RoomBuilder b = flatLevel();
        b.place("o_platform_oneway", 200, top).place("o_platform_oneway", 240, top);
        g.start(b);
        g.keyDown(keys::right);
        double lowest = 0;
        for (int i = 0; i < 60; ++i) {
            g.frames(1);
            lowest = std::max<double>(lowest, g.hero().y);
        }
        EXPECT_LE(lowest, kHeroOnGround + 1) << "platform top " << top;
        EXPECT_GT(g.hero().x, 300) << "platform top " << top;  // walked out from under it
        g.keyUp(keys::right);
        g.frames(10);
        EXPECT_DOUBLE_EQ(g.hero().y, kHeroOnGround) << "platform top " << top;
    }
}

// Level 5, 1200 wide, with its pole at (600, poleY), the hero placed at (603, heroY) and
// ground under columns c0 to c1; level 6 follows.
GameWorld& poleLevel(GameWorld& g, double poleY, double heroY, int c0 = 0, int c1 = 29) {
    RoomBuilder b("rlevel5", 1200);
    b.ground(c0, c1);
    b.place("controller", 0, 0).place("o_char", 603, heroY).place("oflag0", 600, poleY);
    RoomBuilder next("rlevel6");
    next.ground(0, 20).level();
    g.start({b.room, next.room}, "rlevel5");
    return g;
}

bool completed(GameWorld& g) {
    return g.state().levels[5] != 0 || g.state().completionsSinceAdvert != 0 || g.hero().poleGrabbed != 0 || g.played("sndflag") != 0;
}

TEST(GoalPole, IgnoresAHeroWithNoHeartsOrWhoseDeathHasBegun) {
    struct Case {
        const char* what;
        int hearts;
        double restart;
    };
    for (Case c : {Case{"no hearts left", 0, 0}, Case{"dying with a heart back", 3, 1}}) {
        GameWorld g;
        poleLevel(g, 400, kHeroOnGround);  // the hero stands touching the pole
        g.state().hearts = c.hearts;
        g.hero().dying = c.restart != 0;
        g.frames(3);
        EXPECT_FALSE(completed(g)) << c.what;
        EXPECT_EQ(g.world->first<vesk::InterstitialScheduler>()->eventsCounted, 0) << c.what;
        EXPECT_EQ(g.memoryIni.text("veskstats.ini", "stats", "levels[5]"), "") << c.what;
    }
}

TEST(GoalPole, AFallOutInTheFrameOfTheTouchIsADeathOnly) {
    // The pole reaches below the room; the hero falls past the fall-out line inside it.
    GameWorld g;
    poleLevel(g, 800, 575, 0, 5);
    g.hero().vspd = 8;
    g.frames(1);
    ASSERT_EQ(g.state().hearts, 0);
    g.frames(2);
    EXPECT_FALSE(completed(g));
    EXPECT_NE(g.controller().death, vesk::LevelController::DeathStage::Playing);  // the death goes on
}

TEST(GoalPole, TheHeroOfACompletedLevelCannotDie) {
    // A pole over a pit: the hero slides down it and out of the room, and still goes on.
    GameWorld g;
    poleLevel(g, 400, 200, 0, 10);
    g.frames(1);
    ASSERT_EQ(g.hero().poleGrabbed, 1);
    bool died = false;
    g.framesUntil([&] {
        died = died || g.state().hearts == 0 || g.controller().death != vesk::LevelController::DeathStage::Playing;
        return g.world->roomName() != "rlevel5";
    });
    EXPECT_FALSE(died);
    EXPECT_EQ(g.world->roomName(), "rlevel6");
    EXPECT_EQ(g.played("sndhit1"), 0);
    EXPECT_EQ(g.state().levels[5], 1);
}

TEST(AdvertCadence, CountersPastTheirMarkStillShowAndReset) {
    // The completions counter at 1 or already past its mark: the walk's end shows the advert.
    for (int levelpass : {1, 2, 5}) {
        GameWorld g;
        poleLevel(g, 400, kHeroOnGround);
        g.state().completionsSinceAdvert = levelpass;
        int shows = g.ads.counters().showsRequested;
        g.world->first<vesk::InterstitialScheduler>()->eventsCounted = 0;
        g.framesUntil([&] { return g.world->roomName() != "rlevel5"; });
        EXPECT_EQ(g.ads.counters().showsRequested, shows + 1) << "levelpass " << levelpass;
        EXPECT_EQ(g.state().completionsSinceAdvert, 0) << "levelpass " << levelpass;
    }
    // Deaths and completions together, past their mark when a level starts.
    GameWorld g;
    poleLevel(g, 400, kHeroOnGround);
    g.world->first<vesk::InterstitialScheduler>()->eventsCounted = 3;
    int shows = g.ads.counters().showsRequested;
    g.enter("rlevel6");
    EXPECT_EQ(g.ads.counters().showsRequested, shows + 1);
    EXPECT_EQ(g.world->first<vesk::InterstitialScheduler>()->eventsCounted, 0);
}

TEST(LevelOrder, ACompletionWhoseNextLevelHasNoMapLeadsToTheClosingPage) {
    // Levels 2 and 4 have maps, level 3 none.
    GameWorld g;
    RoomBuilder two("rlevel2", 1200);
    two.ground(0, 29).place("controller", 0, 0).place("o_char", 603, kHeroOnGround).place("oflag0", 600, 400);
    RoomBuilder four("rlevel4");
    four.ground(0, 20).level();
    g.start({two.room, four.room}, "rlevel2");
    g.framesUntil([&] { return g.world->roomName() != "rlevel2"; });
    EXPECT_EQ(g.world->roomName(), "rmenu4");
    EXPECT_EQ(g.state().levels[2], 1);  // level 3 is unlocked all the same
    EXPECT_EQ(g.state().levels[3], 0);
}

}  // namespace
