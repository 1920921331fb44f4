// The spring: from above the hero is thrown up, from below it passes; the spring drops onto
// the ground and rests. The fire bar: its picture chosen in its first frame, its turn, and
// its turned mask burning the hero at its far end.
#include <gtest/gtest.h>

#include <cmath>

#include "platform_world.hpp"

namespace {

using namespace vtest;

TEST(Spring, AHeroFallingOntoItIsThrownUpOnEveryContact) {
    GameWorld g;
    RoomBuilder b = flatLevel(420, 200);
    b.place("ojumper", 400, 360);  // on the ground: its mask spans y 363 to 400
    g.start(b);
    int throws = 0;
    double lowest = 0;
    for (int f = 0; f < 300; ++f) {
        const double before = g.hero().vspd;
        g.frames(1);
        if (g.hero().vspd < before - 10) {
            ++throws;
            EXPECT_NEAR(g.hero().vspd, -15, 1e-9) << "frame " << f;
        }
        lowest = std::max<double>(lowest, g.hero().bounds().bottom);
    }
    EXPECT_GE(throws, 3);
    EXPECT_EQ(g.played("sndjumper"), throws);
    EXPECT_LT(lowest, 400) << "the hero never reaches the ground under it";
}

TEST(Spring, ItsSoundIsNotStartedAgainWhileItPlays) {
    GameWorld g;
    RoomBuilder b = flatLevel(420, 200);
    b.place("ojumper", 400, 360);
    g.start(b);
    g.framesUntil([&] { return g.played("sndjumper") == 1; }, 100);
    g.frames(3);
    // Dropped onto it again at once: thrown, in silence.
    g.hero().placeAt(420, 336);
    g.hero().bounce(3);
    g.frames(1);
    EXPECT_NEAR(g.hero().vspd, -15, 1e-9);
    EXPECT_EQ(g.played("sndjumper"), 1);
}

TEST(Spring, AHeroJumpingUpThroughItIsNotThrown) {
    GameWorld g;
    RoomBuilder b = flatLevel(420);
    // On a one-way plank the hero jumps up through: the spring's mask spans y 203 to 240.
    b.place("o_platform_oneway", 400, 240).place("ojumper", 400, 200);
    g.start(b);
    g.frames(2);
    g.keyDown(rt::keys::up);
    double highest = 400;
    for (int f = 0; f < 80; ++f) {
        g.frames(1);
        EXPECT_GT(g.hero().vspd, -10.5) << "frame " << f;
        highest = std::min<double>(highest, g.hero().bounds().top);
    }
    EXPECT_LT(highest, 240) << "the hero was inside the spring";
    EXPECT_EQ(g.played("sndjumper"), 0);
}

TEST(Spring, PlacedInTheAirItDropsOntoTheGroundAndRests) {
    GameWorld g;
    RoomBuilder b = flatLevel(100);
    b.place("ojumper", 600, 100);
    g.start(b);
    g.frames(120);
    auto* s = g.world->first<vesk::Spring>();
    EXPECT_EQ(s->gravity, 0);
    EXPECT_EQ(s->vspeed, 0);
    EXPECT_LE(s->bounds().bottom, 400);
    EXPECT_GT(s->bounds().bottom, 385) << "up to one step above the ground";
}

TEST(FireBar, ChoosesItsLengthInItsFirstFrameThenTurnsADegreeAFrameButNotWhilePaused) {
    struct Case {
        double len;
        const char* sprite;
    };
    for (Case c : {Case{0, "sfirecastle0"}, Case{1, "sfirecastle1"}, Case{2, "sfirecastle2"}, Case{5, "sfirecastle0"}}) {
        GameWorld g;
        RoomBuilder b = flatLevel(100);
        b.place("ofirecastle", 600, 200, {{"len", number(c.len)}});
        g.start(b);
        auto* bar = g.world->first<vesk::FireBar>();
        EXPECT_EQ(bar->sprite(), g.sprite(c.sprite)) << c.len << ": chosen with its creation data, before any Step";
        g.frames(1);
        EXPECT_EQ(bar->sprite(), g.sprite(c.sprite)) << c.len;
        EXPECT_EQ(bar->imageAngle(), 0) << "no turn in the first frame";
        g.frames(10);
        g.world->pause();
        g.frames(10);
        EXPECT_NEAR(bar->imageAngle(), 10, 1e-9);
        g.world->resume();
        g.frames(10);
        EXPECT_NEAR(bar->imageAngle(), 20, 1e-9);
    }
}

// The bar turns about its fixed end at (200, 160), above the hero standing at x 200 (its
// head at y 344). Pointing down, the long bar (200 px) reaches into the hero's head; the
// short one (120 px) never reaches it.
TEST(FireBar, ItsTurnedMaskBurnsTheHeroAtItsFarEnd) {
    struct Case {
        double len;
        bool burns;
    };
    for (Case c : {Case{2, true}, Case{0, false}}) {
        GameWorld g;
        RoomBuilder b = flatLevel(200);
        b.place("ofirecastle", 200, 160, {{"len", number(c.len)}});
        g.start(b);
        auto* bar = g.world->first<vesk::FireBar>();
        double burntAt = -1;
        for (int f = 0; f < 362 && burntAt < 0; ++f) {
            g.frames(1);
            if (g.state().hearts < 3) burntAt = bar->imageAngle();
        }
        EXPECT_EQ(burntAt >= 0, c.burns) << c.len;
        if (!c.burns) continue;
        EXPECT_GT(burntAt, 255) << "burnt only when the far end comes round, pointing down";
        EXPECT_LT(burntAt, 285);
        EXPECT_EQ(g.state().hearts, 2);
        EXPECT_EQ(g.played("sndhit1"), 1);
    }
}

}  // namespace
