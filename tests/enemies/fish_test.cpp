// The fish: the leap's height and its turn over the top, the wait and the next leap, deaths
// by fireball and shell, the hurt, removal behind the camera, the pause and the death freeze;
// the big fish following the hero.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>

#include "enemy_rooms.hpp"
#include "enemies/fish.hpp"
#include "enemies/shell.hpp"
#include "player/fireball.hpp"

namespace {

using vesk::BigFish;
using vesk::Fish;
using vtest::GameWorld;
using vtest::RoomBuilder;
using vtest::only;

// Steps a fish through a real game world frame by frame and checks its height, speed, angle and
// timer against exact numbers. The fish tests start from withFish, which puts one fish into a flat
// level, and then look it up by type. A fish that has waited out its timer, died below the room or
// fallen behind the camera is destroyed, so tests that outlive it keep a handle and ask the world
// for it, since a reference would dangle.
constexpr double kBelowTheRoom = 540;  // where a fish waits to leap (the room is 480 high)

RoomBuilder withFish(double fishX = 600, double fishY = kBelowTheRoom, double heroX = 100) {
    RoomBuilder b = vtest::flatLevel(heroX);
    b.place("ofish", fishX, fishY);
    return b;
}

TEST(Fish, LeapsAbout409PixelsAndTurnsOverItsTopComingDownHeadFirst) {
    GameWorld g;
    g.start(withFish());
    Fish& f = only<Fish>(g);
    double top = f.y;
    int topFrame = 0, frame = 0;
    double angleAtTop = 0;
    // The frame == 0 part forces a first step. With a start speed of -11 and a pull of 0.15 a
    // frame, the 74 upward moves sum to 814 - 405.15 = 408.85; the speed is then 0.1, which ends
    // the loop.
    while (f.vspd < 0 || frame == 0) {
        g.frames(1);
        ++frame;
        if (f.y < top) {
            top = f.y;
            topFrame = frame;
            angleAtTop = f.imageAngle();
        }
    }
    EXPECT_EQ(topFrame, 74);
    EXPECT_NEAR(kBelowTheRoom - top, 408.85, 1e-6);
    // It turns 3.5 degrees clockwise a frame while slower than 4, from the 47th frame on.
    EXPECT_NEAR(angleAtTop, -3.5 * (74 - 46), 1e-9);
    g.framesUntil([&] { return f.waiting(); }, 200);
    // Turning covers frames 47 to 99, while the speed lies between -4 and 4: 53 x 3.5 = 185.5.
    EXPECT_NEAR(f.imageAngle(), -185.5, 1e-9) << "53 frames of turning in all";
    // An exact match: the moves alone would carry it a few pixels past the start height, so the
    // fish is set back to it.
    EXPECT_EQ(f.y, kBelowTheRoom) << "back at its start";
}

TEST(Fish, WaitsTwoSecondsAtItsStartThenANewFishLeapsFromThere) {
    GameWorld g;
    g.start(withFish());
    Fish* f = std::addressof(only<Fish>(g));
    g.framesUntil([&] { return f->waiting(); }, 300);
    const double turned = f->imageAngle();
    // The wait begins with the timer at 120, so 119 frames leave 1 and the next one replaces the
    // fish.
    g.frames(119);
    EXPECT_EQ(f->timer, 1);
    EXPECT_EQ(f->imageAngle(), turned) << "it waits as it came down";
    EXPECT_EQ(f->y, kBelowTheRoom);
    // The old fish is gone after the next frame, so f must be looked up again; the handle can
    // still be asked about.
    const rt::Handle first = f->handle();
    g.frames(1);
    EXPECT_EQ(g.world->get(first), nullptr);
    f = std::addressof(only<Fish>(g));
    EXPECT_EQ(f->x, 600);
    EXPECT_EQ(f->y, kBelowTheRoom);
    EXPECT_EQ(f->vspd, -11);
    EXPECT_EQ(f->imageAngle(), 0);
    EXPECT_EQ(f->timer, 120);
    EXPECT_FALSE(f->waiting());
    g.frames(74);
    EXPECT_NEAR(kBelowTheRoom - f->y, 408.85, 1e-6) << "the same leap again";
}

TEST(Fish, AFireballOrAShellKillsItAndItFallsAwayForGood) {
    struct Case {
        const char* killer;
        double drop, alpha, tilt;
    };
    const Case cases[] = {{"ofire", 2, 0.8, 45}, {"oshell", 6, 0.5, 90}};
    for (const Case& c : cases) {
        GameWorld g;
        g.start(withFish());
        Fish& f = only<Fish>(g);
        g.frames(20);  // rising
        // The killer stands in the fish's way; a resting shell kills too.
        g.world->create(g.world->kinds().id(c.killer), f.x, f.y - 30);
        g.framesUntil([&] { return f.dead(); }, 10);
        ASSERT_TRUE(f.dead()) << c.killer;
        const double y = f.y;
        EXPECT_EQ(g.played("sndturtle2"), 1) << c.killer;
        EXPECT_EQ(f.vspd, c.drop) << c.killer;
        EXPECT_EQ(f.alpha, c.alpha) << c.killer;
        EXPECT_EQ(f.imageAngle(), c.tilt) << c.killer;
        g.frames(1);
        // The rising speed is replaced, not added to, so the first move after death is the drop
        // alone.
        EXPECT_EQ(f.y, y + c.drop) << c.killer << ": it stops rising at once";
        const rt::Handle h = f.handle();
        g.framesUntil([&] { return g.world->get(h) == nullptr; }, 300);
        EXPECT_EQ(g.world->get(h), nullptr) << c.killer << ": removed below the room";
        // Longer than the 120-frame wait, so a replacement fish would have shown up by now.
        g.frames(300);
        EXPECT_EQ(g.world->count<Fish>(), 0u) << c.killer << ": it does not come back";
        EXPECT_EQ(g.played("sndturtle2"), 1) << c.killer;
    }
}

TEST(Fish, TheFireballIsSpentOnIt) {
    GameWorld g;
    g.start(withFish());
    Fish& f = only<Fish>(g);
    g.frames(20);
    // The fish rises by about 8 pixels a frame here, so three frames bring it some 24 pixels
    // closer to the fireball.
    g.world->create<vesk::Fireball>(f.x, f.y - 30);
    g.frames(3);
    EXPECT_EQ(g.world->count<vesk::Fireball>(), 0u);
    EXPECT_TRUE(f.dead());
}

TEST(Fish, HurtsTheHeroItTouchesEvenWhileWaitingButNotOnceDead) {
    struct Case {
        const char* state;
        bool hurts;
    };
    const Case cases[] = {{"leaping", true}, {"waiting", true}, {"dead", false}};
    for (const Case& c : cases) {
        GameWorld g;
        const std::string state = c.state;
        // A fish waiting at the hero's height, or leaping from below the hero.
        g.start(withFish(400, state == "waiting" ? 370 : 460, 100));
        Fish& f = only<Fish>(g);
        if (state == "waiting") {
            f.atStart = true;
            // Far more than the five frames below, so the wait cannot end during the test.
            f.timer = 1e6;
        }
        if (state == "dead") f.killed = true;
        g.hero().placeAt(400, vtest::kHeroOnGround);
        g.hero().hang();
        g.frames(5);
        EXPECT_EQ(g.state().hearts, c.hurts ? 2 : 3) << c.state;
        EXPECT_EQ(g.played("sndhit1"), c.hurts ? 1 : 0) << c.state;
    }
}

TEST(Fish, LeftOfTheCamerasEdgeItIsGoneAtOnceEvenInMidLeap) {
    GameWorld g;
    g.start(withFish(500, kBelowTheRoom, 800));
    Fish& f = only<Fish>(g);
    g.frames(10);
    const rt::Handle h = f.handle();
    ASSERT_EQ(g.world->camera().leftEdge(), 800 - 427);
    g.hero().placeAt(1000, vtest::kHeroOnGround);  // the camera moves on to 573
    // The fish is still there after the frame in which the camera passes it; the next frame
    // removes it.
    g.framesUntil([&] { return g.world->camera().leftEdge() > 500; }, 5);
    ASSERT_NE(g.world->get(h), nullptr);
    EXPECT_LT(f.y, 480) << "in mid-leap";
    g.frames(1);
    EXPECT_EQ(g.world->get(h), nullptr);
}

TEST(Fish, ThePauseHoldsItInMidAirAndTheDeathFreezeDoesNot) {
    GameWorld g;
    g.start(withFish());
    Fish& f = only<Fish>(g);
    g.frames(30);
    g.world->pause();
    const double y = f.y, v = f.vspd, angle = f.imageAngle();
    g.frames(100);
    EXPECT_EQ(f.y, y);
    EXPECT_EQ(f.vspd, v);
    EXPECT_EQ(f.imageAngle(), angle);
    g.world->resume();
    g.frames(1);
    // The move uses the speed held through the pause; the pull is added after it.
    EXPECT_EQ(f.y, y + v) << "it goes on where it stopped";

    // After the hero's death the fish go on leaping.
    g.state().hearts = 0;
    g.frames(2);
    ASSERT_EQ(g.controller().death, vesk::LevelController::DeathStage::Falling);
    const double y2 = f.y;
    g.frames(5);
    // After 33 moving frames the speed is about -6, well before the top, so five more frames must
    // change the height.
    EXPECT_NE(f.y, y2);
}

TEST(BigFish, FollowsTheHerosXAt3PixelsAFramePausedOrNot) {
    GameWorld g;
    RoomBuilder b = vtest::flatLevel(400);
    b.place("ofish2", 700, 470);
    g.start(b);
    BigFish& f = only<BigFish>(g);
    EXPECT_EQ(f.imageAngle(), -90);
    EXPECT_EQ(f.xscale(), 2);
    EXPECT_EQ(f.yscale(), 2);
    g.frames(10);
    EXPECT_EQ(f.x, 670);
    EXPECT_EQ(f.y, 470);
    g.world->pause();
    g.frames(10);
    EXPECT_EQ(f.x, 640) << "also while paused";
    g.world->resume();
    // Up to the hero, then back and forth across its x.
    g.frames(80);
    for (int i = 0; i < 6; ++i) {
        g.frames(1);
        EXPECT_LE(std::fabs(f.x - g.hero().x), 3);
        EXPECT_EQ(f.y, 470);
    }
}

}  // namespace
