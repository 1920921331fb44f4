// The turtles and their shells: the stomp that leaves a shell, turning at markers, fireballs,
// the kick and its 6-frame guard, stopping a sliding shell, bounces and their sound, shells
// against enemies and against each other, the pause and the remnants.
#include <gtest/gtest.h>

#include "enemy_rooms.hpp"
#include "enemies/remnants.hpp"
#include "enemies/shell.hpp"
#include "enemies/turn_marker.hpp"
#include "enemies/turtles.hpp"
#include "items/pop_coin.hpp"
#include "player/fireball.hpp"

namespace {

using vesk::Enemy;
using vesk::GreenTurtle;
using vesk::Shell;
using vesk::SteelTurtle;
using vesk::TurtleRemnant;
using vtest::GameWorld;
using vtest::RoomBuilder;
using vtest::only;
using vtest::flatLevel;
namespace keys = rt::keys;

// Checks turtles and shells by stepping a real world and reading positions, speeds, object counts
// and played sounds. A defeat is first marked on the enemy, and a step then carries it out: the
// turtle is destroyed and a shell or a remnant takes its place, so references to it must not be
// used after that. A shell's behaviour turns on whether it slides, its hspeed and its guard timer,
// which a kick or a stomp changes. Several tests set these directly to go straight to the case in
// hand.
constexpr double kOnGround = vtest::kEnemyOnGround;

// A shell already sliding at `speed`, its guard run out.
RoomBuilder& slidingShell(RoomBuilder& b, double x, double speed) {
    // A "stop" value of 1 means sliding, whatever the word suggests. The same builder is handed
    // back so that calls can be chained, and it must be a named one, since a temporary cannot bind
    // to a non-const reference.
    return b.place("oshell", x, kOnGround, {{"stop", 1.0}, {"timer", 0.0}, {"hspeed", speed}});
}

// ---- the turtles --------------------------------------------------------------------------------

TEST(Turtles, AStompSoundsAtOnceAndLeavesAShellTwoPixelsHigherInTheNextFrame) {
    for (const char* kind : {"oturtle", "oturtlesh"}) {
        GameWorld g;
        // Speed 0 keeps the turtle under the hero, who starts in the air at 250 and comes down on
        // it.
        g.start(flatLevel(600, 250).place(kind, 600, kOnGround, {{"spd", 0.0}}));
        Enemy& t = only<Enemy>(g);
        // Stops in the frame of the stomp itself, so the bounce is still exactly -5 and the turtle
        // has not yet been replaced.
        g.framesUntil([&] { return t.defeated(); }, 100);
        EXPECT_EQ(g.hero().vspd, -5) << kind;
        EXPECT_EQ(g.played("sndturtle"), 1) << kind;
        EXPECT_EQ(g.played("sndhit"), 0) << kind;
        // This frame destroys the turtle and makes the shell, so t must not be used from here on.
        g.frames(1);
        EXPECT_EQ(g.played("sndhit"), 1) << kind;
        Shell& s = only<Shell>(g);
        EXPECT_EQ(s.x, 600) << kind;
        EXPECT_EQ(s.y, kOnGround - 2) << kind;
        EXPECT_FALSE(s.sliding()) << kind;
        EXPECT_EQ(s.timer, 6) << kind;
        EXPECT_EQ(s.sprite(), g.sprite(std::string(kind) == "oturtle" ? "sshell" : "sturtleshb")) << kind;
        EXPECT_EQ(g.world->count<GreenTurtle>() + g.world->count<SteelTurtle>(), 0u) << kind;
        EXPECT_EQ(g.state().hearts, 3) << kind;
    }
}

TEST(Turtles, HurtFromTheSideWithTheWalkersGuards) {
    for (const char* kind : {"oturtle", "oturtlesh"}) {
        for (bool paused : {false, true}) {
            GameWorld g;
            // At 25 pixels apart the two already touch, so one frame is enough and the pause has
            // to be set before it.
            g.start(flatLevel(400).place(kind, 425, kOnGround, {{"spd", 0.0}}));
            if (paused) g.world->pause();
            g.frames(1);
            EXPECT_EQ(g.state().hearts, paused ? 3 : 2) << kind << (paused ? ", paused" : "");
            EXPECT_EQ(g.played("sndhit1"), paused ? 0 : 1) << kind;
        }
    }
}

TEST(Turtles, TurnAtEveryMarkerTheyTouchEvenInTheAirTheGreenOneRoundTheSteelOneMirrored) {
    for (double y : {kOnGround, 200.0}) {
        GameWorld g;
        RoomBuilder b = flatLevel();
        b.place("ocollisionenemy", 580, y - 20).place("ocollisionenemy", 780, y - 20);
        // Speed 0 keeps each turtle inside its own marker, which then turns it round in every
        // frame.
        b.place("oturtle", 600, y, {{"spd", 0.0}}).place("oturtlesh", 800, y, {{"spd", 0.0}});
        g.start(b);
        GreenTurtle& green = only<GreenTurtle>(g);
        SteelTurtle& steel = only<SteelTurtle>(g);
        std::vector<rt::SpriteId> looks;
        std::vector<double> scales, turns;
        for (int i = 0; i < 4; ++i) {
            g.frames(1);
            looks.push_back(green.sprite());
            scales.push_back(steel.xscale());
            // turnNumber gives 1 for left and -1 for right; both start facing left, so the first
            // turn reads -1.
            turns.push_back(vesk::Walker::turnNumber(steel.heading));
            // Without this the pair at 200 would fall and could leave the markers.
            green.y = steel.y = y;  // keep them where they are
        }
        const rt::SpriteId l = g.sprite("sturtlel"), r = g.sprite("sturtler");
        // The green turtle shows its heading by its picture, the steel one by the sign of its x
        // scale, so each has its own list.
        EXPECT_EQ(looks, (std::vector<rt::SpriteId>{r, l, r, l})) << "y " << y;
        EXPECT_EQ(scales, (std::vector<double>{-1, 1, -1, 1})) << "y " << y;
        EXPECT_EQ(turns, (std::vector<double>{-1, 1, -1, 1})) << "y " << y;
    }
}

TEST(Turtles, HalloweenTurtlesTurnTheirOwnPicturesRound) {
    GameWorld g;
    g.start(flatLevel());
    g.state().holiday = vesk::kHalloween;
    // The holiday was set with the room already running, so the room is started again and the
    // frame finished before anything is made.
    g.world->restartRoom();
    g.world->finishFrame();
    g.world->create<vesk::TurnMarker>(580, 360);
    GreenTurtle* t = g.world->create<GreenTurtle>(600, kOnGround);
    t->spd = 0;
    // Read before any frame has run: the holiday picture is chosen when the turtle is made.
    EXPECT_EQ(t->sprite(), g.sprite("sturtlelhall"));
    g.frames(1);
    EXPECT_EQ(t->sprite(), g.sprite("sturtlerhall"));
    EXPECT_EQ(g.world->create<Shell>(700, kOnGround)->frame, 1) << "the Halloween shell";
}

TEST(Turtles, AFireballBurnsTheGreenTurtleAndIsLostOnTheSteelOne) {
    for (bool steel : {false, true}) {
        GameWorld g;
        g.start(flatLevel().place(steel ? "oturtlesh" : "oturtle", 600, kOnGround, {{"spd", 0.0}}));
        g.world->create<vesk::Fireball>(560, kOnGround)->launch(vesk::Hero::kFireSpeed);
        g.framesUntil([&] { return g.world->count<vesk::Fireball>() == 0; }, 30);
        // The fireball is spent on both kinds; the extra frame lets the green turtle become its
        // remnant.
        g.frames(1);
        EXPECT_EQ(g.world->count<vesk::PopCoin>(), steel ? 0u : 1u);
        if (steel) {
            EXPECT_FALSE(only<SteelTurtle>(g).defeated());
            continue;
        }
        EXPECT_EQ(g.world->count<GreenTurtle>(), 0u);
        TurtleRemnant& r = only<TurtleRemnant>(g);
        EXPECT_EQ(r.sprite(), g.sprite("sturtlelout"));
        EXPECT_EQ(r.vspeed, 0) << "no hop";
        g.frames(1);
        EXPECT_EQ(r.imageAngle(), 10);
        EXPECT_GT(r.y, kOnGround) << "it drops at once";
        // 1 + 17 = 18 frames at 10 degrees each make 180, and the frame after them shows that the
        // turn stops there.
        g.frames(17);
        EXPECT_EQ(r.imageAngle(), 180) << "upside down after 18 frames";
        g.frames(1);
        EXPECT_EQ(r.imageAngle(), 180);
    }
}

TEST(Turtles, AKnockedOutSteelTurtleKeepsItsMirroring) {
    GameWorld g;
    g.start(flatLevel().place("oturtlesh", 600, kOnGround, {{"spd", 0.0}}));
    SteelTurtle& t = only<SteelTurtle>(g);
    t.setScale(-1, 1);
    // The knock-out is only a mark; the next frame makes the remnant, which takes over the x scale
    // set above.
    t.knockOut();
    g.frames(1);
    TurtleRemnant& r = only<TurtleRemnant>(g);
    EXPECT_EQ(r.sprite(), g.sprite("sturtleshout"));
    EXPECT_EQ(r.xscale(), -1);
}

// ---- the kick and the guard -------------------------------------------------------------------

TEST(Shells, WalkingIntoAShellKicksItOnceTheGapIsThreePixelsOrLess) {
    GameWorld g;
    g.start(flatLevel(500).place("oshell", 600, kOnGround));
    Shell& s = only<Shell>(g);
    g.keyDown(keys::right);
    double gapBefore = 0, gapAtKick = 0;
    // The hero's mask ends 12 pixels right of its x, the shell's starts 19 left of its x.
    auto gap = [&] { return (600 - 19) - (g.hero().x + 12); };
    // The limit on the hero's x ends the loop if no kick happens, and the ASSERT below then
    // reports it.
    while (!s.sliding() && g.hero().x < 600) {
        // The gap is taken before and after the same frame, which pins the kick to the step that
        // brought it down to 3 or less. It starts at 581 - 512 = 69.
        gapBefore = gap();
        g.frames(1);
        gapAtKick = gap();
    }
    ASSERT_TRUE(s.sliding());
    EXPECT_GT(gapBefore, 3);
    EXPECT_LE(gapAtKick, 3);
    EXPECT_EQ(s.hspeed, 6) << "away from the hero";
    EXPECT_EQ(g.played("sndturtle2"), 1);
    // Thirty frames outlast the 6-frame guard, so the hero stays unhurt because the shell has
    // moved away, not because it is still harmless.
    g.frames(30);
    EXPECT_EQ(g.state().hearts, 3);
    EXPECT_GT(s.x, g.hero().x + 60) << "it outruns the hero";
}

TEST(Shells, AKickFromTheRightSendsItLeft) {
    GameWorld g;
    g.start(flatLevel(700).place("oshell", 600, kOnGround));
    g.keyDown(keys::left);
    g.framesUntil([&] { return only<Shell>(g).sliding(); }, 100);
    EXPECT_EQ(only<Shell>(g).hspeed, -6);
}

TEST(Shells, AfterAKickTheShellIsHarmlessForSixFramesThenHurts) {
    // Kicked with the hero exactly above its x, the shell slides on the spot under the hero.
    GameWorld g;
    g.start(flatLevel(600).place("oshell", 600, kOnGround));
    Shell& s = only<Shell>(g);
    g.frames(1);
    ASSERT_TRUE(s.sliding());
    // The kick takes its direction from the hero's side of the shell. With both at x 600 there is
    // no side, so the speed is 0 though the shell counts as sliding.
    EXPECT_EQ(s.hspeed, 0);
    std::vector<double> timers;
    // Only five of the six guard frames run here: the timer goes from 6 to 1, and the hero is
    // unhurt at each value.
    for (int i = 0; i < 5; ++i) {
        g.frames(1);
        timers.push_back(s.timer);
        EXPECT_EQ(g.state().hearts, 3) << "frame " << i + 1 << " after the kick";
    }
    EXPECT_EQ(timers, (std::vector<double>{5, 4, 3, 2, 1}));
    g.frames(1);  // the sixth sliding frame: the guard has run out
    EXPECT_EQ(s.timer, 0);
    // The hurt comes in the same frame that brings the guard to 0, not in the one after it.
    EXPECT_EQ(g.state().hearts, 2);
    EXPECT_EQ(g.played("sndhit1"), 1);
}

TEST(Shells, TheHurtOfASlidingShellHasItsOwnGuards) {
    struct Case {
        const char* what;
        double timelife, restart;
        bool levelPaused, hurts;
    };
    const Case cases[] = {{"vulnerable", 0, 0, false, true},
                          {"blinking", 5, 0, false, false},
                          {"dying", 0, 1, false, false},
                          // Nothing hurts the hero while the level is paused.
                          {"the level paused, the shell not", 0, 0, true, false}};
    for (const Case& c : cases) {
        GameWorld g;
        g.start(flatLevel(600));
        g.hero().graceLeft = c.timelife;
        g.hero().dying = c.restart != 0;
        if (c.levelPaused) g.world->pause();
        // Made after the pause began, so the pause has not stopped it.
        Shell* s = g.world->create<Shell>(600, kOnGround);
        s->moving = true;
        // With the guard at 0, only the state from the table can keep the hero from being hurt.
        s->timer = 0;
        g.frames(1);
        EXPECT_EQ(g.state().hearts, c.hurts ? 2 : 3) << c.what;
        EXPECT_EQ(g.played("sndhit1"), c.hurts ? 1 : 0) << c.what;
    }
}

TEST(Shells, ComingDownOnASlidingShellStopsItAndTouchingItFromTheSideHurts) {
    {
        GameWorld g;
        RoomBuilder b = flatLevel(600, 250);
        g.start(slidingShell(b, 600, 0));
        Shell& s = only<Shell>(g);
        g.framesUntil([&] { return !s.sliding(); }, 100);
        EXPECT_EQ(s.hspeed, 0);
        // Stopping refills the guard, so the next kick starts with harmless frames again.
        EXPECT_EQ(s.timer, 6);
        EXPECT_EQ(g.hero().vspd, -5);
        EXPECT_EQ(g.played("sndturtle"), 1);
        EXPECT_EQ(g.state().hearts, 3);
    }
    {
        GameWorld g;
        RoomBuilder b = flatLevel(400);
        // The two are 300 pixels apart and close at 6 a frame, so they touch within 50 frames,
        // inside the limit of 100.
        g.start(slidingShell(b, 700, -Shell::kKick));
        g.framesUntil([&] { return g.state().hearts < 3; }, 100);
        EXPECT_EQ(g.state().hearts, 2);
        EXPECT_EQ(g.played("sndhit1"), 1);
        EXPECT_TRUE(only<Shell>(g).sliding()) << "it slides on";
    }
}

// ---- bounces ------------------------------------------------------------------------------------

TEST(Shells, BounceOffTerrainAndTubesWithASoundOnlyInsideTheView) {
    struct Case {
        const char* what;
        double shellX;
        bool tube, heard;
    };
    // The view spans x 0 to 854.
    const Case cases[] = {{"a wall in the view", 700, false, true},
                          {"a tube in the view", 700, true, true},
                          {"a wall beyond the view", 1500, false, false}};
    for (const Case& c : cases) {
        GameWorld g;
        RoomBuilder b = flatLevel();
        const double wallX = c.shellX + 100;
        if (c.tube)
            b.place("otube", wallX, 320);
        else
            b.place("o_platform", wallX, 360).place("o_platform", wallX, 320);
        g.start(slidingShell(b, c.shellX, Shell::kKick));
        Shell& s = only<Shell>(g);
        g.framesUntil([&] { return s.hspeed < 0; }, 60);
        EXPECT_EQ(s.hspeed, -6) << c.what;
        // The shell's right end is 19 pixels from its x; the 8 pixels of slack leave room for the
        // 6-pixel step in which it meets the wall.
        EXPECT_LT(s.x + 19, wallX + 8) << c.what << ": it turned at the wall";
        EXPECT_EQ(g.played("sndshell"), c.heard ? 1 : 0) << c.what;
    }
}

// ---- shells against enemies and shells ---------------------------------------------------------

TEST(Shells, ASlidingShellPassesWaitingEnemiesAndKnocksOutActiveOnes) {
    GameWorld g;
    RoomBuilder b = flatLevel();
    // Beyond the view: the first walker waits for the camera, the second was woken.
    b.place("oenemy1", 1100, kOnGround).place("oturtlesh", 1300, kOnGround, {{"start", 1.0}, {"spd", 0.0}});
    g.start(slidingShell(b, 1000, Shell::kKick));
    Shell& s = only<Shell>(g);
    // Past 1200 the shell has gone through the walker at 1100 but has not reached the turtle at
    // 1300.
    g.framesUntil([&] { return s.x > 1200; }, 100);
    EXPECT_EQ(g.world->count<vesk::Beetle>(), 1u);
    EXPECT_FALSE(g.world->first<vesk::Beetle>()->defeated());
    EXPECT_EQ(g.played("sndturtle2"), 0);
    g.framesUntil([&] { return g.world->count<SteelTurtle>() == 0; }, 100);
    EXPECT_EQ(g.played("sndturtle2"), 1);
    EXPECT_EQ(only<TurtleRemnant>(g).sprite(), g.sprite("sturtleshout"));
    // A fireball's knock-out gives a coin; a shell's gives none.
    EXPECT_EQ(g.world->count<vesk::PopCoin>(), 0u);
    EXPECT_TRUE(s.sliding()) << "it slides on";
}

TEST(Shells, ASlidingShellKnocksOutARestingOneSilentlyAndSlidesOn) {
    GameWorld g;
    RoomBuilder b = flatLevel();
    slidingShell(b, 500, Shell::kKick).place("oshell", 700, kOnGround);
    g.start(b);
    // The slider was placed first and is the one this lookup is meant to return; the sliding()
    // check below would catch a mix-up.
    Shell& slider = only<Shell>(g);
    g.framesUntil([&] { return g.world->count<TurtleRemnant>() == 1; }, 60);
    EXPECT_EQ(g.world->count<Shell>(), 1u);
    EXPECT_TRUE(slider.alive() && slider.sliding());
    EXPECT_EQ(slider.hspeed, 6);
    EXPECT_EQ(g.played("sndturtle2"), 0);
    EXPECT_EQ(only<TurtleRemnant>(g).sprite(), g.sprite("sshell"));
}

TEST(Shells, OfTwoSlidingShellsThatMeetExactlyOneSlidesOn) {
    GameWorld g;
    RoomBuilder b = flatLevel();
    slidingShell(b, 500, Shell::kKick);
    slidingShell(b, 700, -Shell::kKick);
    g.start(b);
    g.framesUntil([&] { return g.world->count<TurtleRemnant>() > 0; }, 60);
    // Closing at 12 pixels a frame, they meet well within the 60 frames. Both are hit, but just
    // one is turned into a remnant.
    EXPECT_EQ(g.world->count<TurtleRemnant>(), 1u);
    ASSERT_EQ(g.world->count<Shell>(), 1u);
    Shell& survivor = only<Shell>(g);
    EXPECT_EQ(survivor.hspeed, 6) << "the first shell's handler ran first: it survives";
    EXPECT_TRUE(survivor.sliding());
    // The survivor was marked as well. If a shell acted on this mark, both would be gone.
    EXPECT_EQ(survivor.fate, Enemy::State::Stomped) << "a mark a shell ignores";
    // One sound for each shell's handler, so both ran, although one shell was already beaten.
    EXPECT_EQ(g.played("sndturtle2"), 2);
    // The mark stays on the survivor, so a later step could still act on it; twenty more frames
    // show that none does.
    g.frames(20);
    EXPECT_EQ(g.world->count<Shell>(), 1u);
}

// ---- the pause, fireballs, falling ---------------------------------------------------------------

TEST(Shells, APausedShellStandsAndSlidesOnAtItsSpeedAfterContinue) {
    GameWorld g;
    RoomBuilder b = flatLevel();
    g.start(slidingShell(b, 500, Shell::kKick));
    Shell& s = only<Shell>(g);
    g.frames(2);
    g.world->pause();
    const double x = s.x;
    g.frames(10);
    EXPECT_EQ(s.x, x);
    g.world->resume();
    g.frames(1);
    EXPECT_EQ(s.hspeed, 6);
    EXPECT_EQ(s.x, x + 6);
}

TEST(Shells, AFireballGivesAPopCoinAndAnUpsideDownRemnantWithTheShellsFrame) {
    GameWorld g;
    g.start(flatLevel());
    g.state().holiday = vesk::kHalloween;
    // The shell picks its frame when it is made, so the holiday has to be set before this line.
    Shell* s = g.world->create<Shell>(600, kOnGround);
    g.world->create<vesk::Fireball>(560, kOnGround)->launch(vesk::Hero::kFireSpeed);
    // After this, s points to a destroyed shell, and only the remnant may be read.
    g.framesUntil([&] { return g.world->count<Shell>() == 0; }, 30);
    (void)s;
    EXPECT_EQ(g.world->count<vesk::PopCoin>(), 1u);
    TurtleRemnant& r = only<TurtleRemnant>(g);
    EXPECT_EQ(r.sprite(), g.sprite("sshell"));
    EXPECT_EQ(r.frame, 1);
    // 18 x 10 = 180 degrees, the same turn as a burnt turtle's.
    g.frames(18);
    EXPECT_EQ(r.imageAngle(), 180);
}

TEST(Shells, FallWhereTheyLoseTheirFooting) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 15).level();  // ground up to x 640
    g.start(slidingShell(b, 560, Shell::kKick));
    Shell& s = only<Shell>(g);
    g.framesUntil([&] { return s.y > 480; }, 100);
    EXPECT_GT(s.y, 480);
    EXPECT_EQ(s.hspeed, 6) << "it keeps its speed in the air";
    // Another 100 frames below the room, in which a removal for falling out would have shown.
    g.frames(100);
    EXPECT_EQ(g.world->count<Shell>(), 1u) << "a shell is never removed for falling out";
}

}  // namespace
