// The boss and its arena: waking, the first stand and the hops, the shots, the stomps (five,
// or what the map gives), the hurts from every side, the blink, the gate turning it back,
// the pause; then the defeat's timeline: the remnant, the gate rising with the camera held,
// and the release.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "enemy_rooms.hpp"
#include "enemies/boss.hpp"
#include "enemies/remnants.hpp"
#include "level/arena.hpp"
#include "terrain/terrain.hpp"

namespace {

using vesk::Boss;
using vesk::BossFire;
using vesk::BossView;
using vesk::Gate;
using vtest::GameWorld;
using vtest::RoomBuilder;
using vtest::only;

constexpr double kBossOnGround = 350;  // the boss's y standing on the ground (surface 400)
constexpr double kGateTop = 120;       // seven pieces down to the ground

// A boss level 2400 wide: ground all along, the hero at heroX, the camera marker, the boss
// and the gate.
RoomBuilder arena(double heroX = 100, double bossX = 1100, std::vector<std::pair<std::string, rt::Value>> boss = {},
                  double markerX = 600) {
    RoomBuilder b("rlevel10", 2400);
    b.ground(0, 59).level(heroX);
    b.place("obossview", markerX, 0).place("oboss", bossX, kBossOnGround, std::move(boss)).place("ochain", 1400, kGateTop);
    return b;
}

bool standing(GameWorld& g, const Boss& b) {
    return b.overlaps(g.world->kinds().of<vesk::Terrain>(), b.x, b.y + 1);
}

// Keeps the boss from hopping and shooting, so a test can place the hero on it.
void calm(Boss& b) {
    b.hopWait = 1e9;
    b.shotWait = 1e9;
}

// Starts the arena and runs the frame in which the boss, in view, wakes; calmed.
Boss& wakeCalm(GameWorld& g, RoomBuilder b) {
    g.start(std::move(b));
    Boss& boss = only<Boss>(g);
    calm(boss);
    g.frames(1);
    return boss;
}

// Drops the hero onto the boss from just above it; the frames until the boss reacted.
int dropOnto(GameWorld& g, Boss& b) {
    g.hero().placeAt(b.x, b.y - 70);
    g.hero().vspd = 2;
    const double life = b.life;
    return g.framesUntil([&] { return b.life != life; }, 20);
}

// ---- waiting, standing, hopping ----------------------------------------------------------

TEST(Boss, WaitsForTheViewThenStandsOnTheGround150FramesBeforeItsFirstHop) {
    // In the view from the start (x 800), or dropped from the air: the wait counts only once
    // it stands on the ground.
    for (double startY : {kBossOnGround, 150.0}) {
        GameWorld g;
        g.start(arena(100, 800, {{"y", rt::Value(startY)}}));
        Boss& b = only<Boss>(g);
        calm(b);
        b.hopWait = Boss::kFirstHop;
        g.frames(1);
        ASSERT_EQ(b.activity, Boss::Activity::Active) << "y " << startY;
        g.framesUntil([&] { return standing(g, b); }, 200);
        EXPECT_EQ(b.hopWait, 150) << "the wait does not count in the air; y " << startY;
        const double x = b.x;
        const int stood = g.framesUntil([&] { return b.vspeed < 0; }, 300);
        EXPECT_EQ(stood, 151) << "150 frames counted, then the hop; y " << startY;
        EXPECT_EQ(b.xprevious, x) << "it stands still before its first hop";
        EXPECT_GE(b.hopWait, 60);
        EXPECT_LE(b.hopWait, 200);
        EXPECT_EQ(b.hspeed, -1) << "towards the hero, at 1 pixel per frame";
    }
}

TEST(Boss, WakesOnlyStrictlyInsideTheViewOrHalfAWidthBeyondItsRightEdge) {
    // The view spans x 0 to 854 and does not move (the hero stands at 100); the boss is 100 wide.
    const struct {
        double x;
        bool wakes;
    } cases[] = {{0, false}, {0.5, true}, {400, true}, {903.5, true}, {904, false}, {1200, false}};
    for (const auto& c : cases) {
        GameWorld g;
        g.start(arena(100, c.x));
        Boss& b = only<Boss>(g);
        calm(b);
        g.frames(1);
        EXPECT_EQ(b.activity == Boss::Activity::Active, c.wakes) << "x " << c.x;
        EXPECT_EQ(b.x, c.x) << "it does not move in the frame it wakes";
        g.frames(30);
        EXPECT_EQ(b.activity == Boss::Activity::Active, c.wakes) << "x " << c.x << ": the view never goes back";
    }
}

TEST(Boss, LeftOfTheViewOrBeyondHalfItsWidthPastTheRightEdgeItWaits) {
    GameWorld g;
    g.start(arena(100, 1100));
    Boss& b = only<Boss>(g);
    g.frames(100);
    EXPECT_EQ(b.activity, Boss::Activity::Waiting);
    EXPECT_EQ(b.hopWait, 150);
    EXPECT_EQ(b.x, 1100);
}

TEST(Boss, HopsAgainAndAgainAt5To10PixelsPerFrameGlidingOnBetweenHops) {
    // The hero stands in the middle of the ground, so the boss never glides off its end.
    GameWorld g;
    g.start(arena(1000, 1150, {}, 2000));
    Boss& b = only<Boss>(g);
    b.shotWait = 1e9;
    g.hero().graceLeft = 1e9;  // it cannot be hurt
    std::vector<double> hops;  // the upward speed of each
    bool wasRising = false;
    for (int i = 0; i < 2000; ++i) {
        g.frames(1);
        const bool rising = b.vspeed < 0;
        if (rising && !wasRising) hops.push_back(-b.vspeed);
        wasRising = rising;
        if (!hops.empty()) {
            EXPECT_EQ(std::fabs(b.hspeed), 1) << "it glides on between hops";
        }
    }
    ASSERT_GE(hops.size(), 8u);
    EXPECT_LE(hops.size(), 2000u / 60 + 1);
    for (double h : hops) {
        EXPECT_GE(h, 5);
        EXPECT_LE(h, 10);
        EXPECT_EQ(h, std::floor(h));
    }
    EXPECT_GE(std::set<double>(hops.begin(), hops.end()).size(), 3u) << "drawn at random";
}

// ---- shots --------------------------------------------------------------------------------

TEST(Boss, ShootsTowardsTheHeroEvery100To230FramesFromAroundItsMiddle) {
    GameWorld g;
    g.start(arena(100, 800));
    Boss& b = only<Boss>(g);
    g.hero().graceLeft = 1e9;
    std::vector<int> shotFrames;
    std::vector<double> offsets;
    std::size_t seen = 0;
    for (int frame = 1; frame <= 3000; ++frame) {
        g.frames(1);
        std::vector<BossFire*> shots;
        g.world->each<BossFire>([&](BossFire& f) { shots.push_back(std::addressof(f)); });
        for (std::size_t i = seen; i < shots.size(); ++i) {
            shotFrames.push_back(frame);
            // Made in the boss's Step, towards the hero, then moved one frame on.
            const double towards = g.hero().x < b.xprevious ? -1 : 1;
            EXPECT_EQ(shots[i]->hspeed, towards * 6);
            EXPECT_EQ(shots[i]->vspeed, 0);
            EXPECT_EQ(shots[i]->x, b.xprevious + shots[i]->hspeed);
            offsets.push_back(shots[i]->y - b.yprevious);
        }
        seen = shots.size();
    }
    ASSERT_GE(shotFrames.size(), 12u);
    EXPECT_EQ(g.played("sndfireboss"), static_cast<int>(shotFrames.size()));
    // Awake from frame 1; the first shot after 120 to 360 frames of countdown.
    EXPECT_GE(shotFrames[0] - 2, 120);
    EXPECT_LE(shotFrames[0] - 2, 360);
    int shortest = 1000, longest = 0;
    for (std::size_t i = 1; i < shotFrames.size(); ++i) {
        shortest = std::min(shortest, shotFrames[i] - shotFrames[i - 1] - 1);
        longest = std::max(longest, shotFrames[i] - shotFrames[i - 1] - 1);
    }
    EXPECT_GE(shortest, 100);
    EXPECT_LE(longest, 230);
    EXPECT_LT(shortest + 40, longest) << "the waits are drawn at random";
    const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
    EXPECT_GE(*lo, -40);
    EXPECT_LE(*hi, 20);
    EXPECT_GT(*hi - *lo, 20) << "spread at random";
}

TEST(Boss, AShotMadeLevelWithTheHeroHangsWhereItWasMadeAndHurts) {
    GameWorld g;
    Boss& b = wakeCalm(g, arena(600, 800));
    g.hero().placeAt(800, 200);
    g.hero().hang();
    b.shotWait = 0;
    g.frames(1);
    BossFire& shot = only<BossFire>(g);
    const double x = shot.x, y = shot.y;
    g.hero().placeAt(1000, vtest::kHeroOnGround);
    g.frames(100);
    EXPECT_EQ(shot.x, x);
    EXPECT_EQ(shot.y, y);
    b.x = 500;  // out of the way: only the shot stands there
    g.hero().placeAt(x, y);
    g.frames(1);
    EXPECT_EQ(g.state().hearts, 2);
    EXPECT_EQ(g.played("sndhit1"), 0) << "the shot's hurt has no sound";
}

TEST(BossFire, IsLostAtTerrainAndFliesOnThroughTheHeroHurtingItWithoutASound) {
    GameWorld g;
    RoomBuilder b = vtest::flatLevel(400);
    b.tile(5, 8);  // a block in the air at x 200..240
    g.start(b);
    auto shoot = [&](double x, double y, double speed) {
        BossFire* f = g.world->create<BossFire>(x, y);
        f->hspeed = speed;
        return f->handle();
    };
    const rt::Handle intoBlock = shoot(300, 340, -6);
    const rt::Handle throughHero = shoot(520, 372, -6);
    g.frames(20);
    EXPECT_EQ(g.world->get(intoBlock), nullptr) << "lost at the block";
    EXPECT_EQ(g.state().hearts, 2);
    EXPECT_EQ(g.played("sndhit1"), 0);
    EXPECT_GT(g.hero().graceLeft, 100);
    g.frames(15);
    ASSERT_NE(g.world->get(throughHero), nullptr) << "it flies on";
    EXPECT_LT(g.world->get(throughHero)->x, 400 - 30);
    EXPECT_EQ(g.state().hearts, 2) << "once only";
}

// ---- the hero and the boss ----------------------------------------------------------------

TEST(Boss, OnlyAHeroComingDownOnItStompsItEveryOtherTouchHurts) {
    struct Case {
        const char* what;
        bool stomps;
    };
    const Case cases[] = {{"falling onto it", true},
                          {"rising past its top", false},
                          {"hanging above while it hops up into the hero", false},
                          {"from the side", false}};
    for (const Case& c : cases) {
        GameWorld g;
        Boss& b = wakeCalm(g, arena(100, 800));
        vesk::Hero& h = g.hero();
        const std::string what = c.what;
        if (what == "falling onto it") {
            dropOnto(g, b);
        } else if (what == "rising past its top") {
            h.placeAt(b.x, b.y - 60);
            h.vspd = -3;
            g.frames(1);
        } else if (what == "hanging above while it hops up into the hero") {
            h.placeAt(b.x, b.y - 80);
            h.hang();
            b.hopWait = 0;
            g.framesUntil([&] { return g.state().hearts < 3; }, 10);
            EXPECT_LT(b.vspeed, 0) << "it is rising";
            EXPECT_LT(h.y, b.y - b.spriteHeight() / 2.0) << "the hero is above it";
        } else {
            h.placeAt(b.x - 45, vtest::kHeroOnGround);
            g.framesUntil([&] { return g.state().hearts < 3; }, 10);
        }
        EXPECT_EQ(b.life, c.stomps ? 4 : 5) << c.what;
        EXPECT_EQ(g.state().hearts, c.stomps ? 3 : 2) << c.what;
        EXPECT_EQ(g.played("sndhit1"), c.stomps ? 0 : 1) << c.what;
        EXPECT_EQ(b.graceLeft, c.stomps ? 120 : 0) << c.what;
        if (c.stomps) {
            EXPECT_EQ(h.vspd, -5) << "the bounce";
        }
        EXPECT_EQ(g.played("sndhit"), 0) << c.what << ": a stomp plays no sound";
    }
}

TEST(Boss, BlinksUntouchableFor120FramesAfterAStompAndFightsOnMeanwhile) {
    GameWorld g;
    Boss& b = wakeCalm(g, arena(100, 800));
    dropOnto(g, b);
    ASSERT_EQ(b.graceLeft, 120);
    b.hopWait = 0;  // it hops during the blink, and counts towards its next shot
    const double fire = b.shotWait;
    // The hero hangs inside it, vulnerable, for the whole blink.
    g.hero().placeAt(b.x, b.y);
    g.hero().hang();
    std::vector<double> alphas;
    bool hopped = false;
    for (int i = 0; i < 119; ++i) {
        g.frames(1);
        g.hero().placeAt(b.x, b.y);
        alphas.push_back(b.alpha);
        hopped = hopped || b.vspeed < 0;
    }
    EXPECT_EQ(b.graceLeft, 1);
    EXPECT_FALSE(b.solid);
    EXPECT_EQ(g.state().hearts, 3) << "blinking, it neither hurts";
    EXPECT_EQ(b.life, 4) << "nor is stomped";
    EXPECT_TRUE(hopped);
    EXPECT_EQ(b.shotWait, fire - 119);
    EXPECT_LT(*std::min_element(alphas.begin(), alphas.end()), 0.2);
    EXPECT_GT(*std::max_element(alphas.begin(), alphas.end()), 0.8);
    g.frames(1);
    EXPECT_EQ(b.graceLeft, 0);
    EXPECT_EQ(b.alpha, 1);
    g.hero().placeAt(b.x, b.y);
    g.frames(1);
    EXPECT_EQ(g.state().hearts, 2) << "after the blink it hurts again";
}

TEST(Boss, IsBeatenByItsLastStompFiveOrWhatTheMapGives) {
    struct Case {
        std::vector<std::pair<std::string, rt::Value>> data;
        int stomps;
    };
    const Case cases[] = {{{}, 5}, {{{"life", rt::Value(8.0)}}, 8}};
    for (const Case& c : cases) {
        GameWorld g;
        g.start(arena(100, 800, c.data));
        Boss& b = only<Boss>(g);
        calm(b);
        g.hero().graceLeft = 1e9;  // contacts between the stomps do not kill it
        g.frames(1);
        int stomps = 0;
        while (b.fate == Boss::State::Fighting && stomps < 20) {
            g.framesUntil([&] { return !b.blinking(); }, 200);
            ASSERT_LT(dropOnto(g, b), 20) << "stomp " << stomps + 1;
            ++stomps;
            if (b.fate == Boss::State::Fighting) {
                EXPECT_EQ(b.graceLeft, 120);
                EXPECT_EQ(g.hero().vspd, -5);
            }
        }
        EXPECT_EQ(stomps, c.stomps);
        EXPECT_EQ(b.life, 0);
        EXPECT_EQ(b.graceLeft, 240);
        // The hero hangs where it is, without the bounce; the boss stops.
        const vesk::Hero& h = g.hero();
        EXPECT_EQ(h.spd, 0);
        EXPECT_EQ(h.vspd, 0);
        EXPECT_EQ(h.grav, 0);
        EXPECT_EQ(b.hspeed, 0);
        EXPECT_EQ(b.vspeed, 0);
        const double hy = h.y;
        g.keyDown(rt::keys::right);
        g.frames(100);
        EXPECT_EQ(h.y, hy);
        EXPECT_EQ(h.x, b.x) << "no input moves it";
    }
}

TEST(Boss, TheGateTurnsItsWholeMotionRound) {
    struct Case {
        const char* what;
        double x, y, hspeed, vspeed;
    };
    const Case cases[] = {{"gliding on the ground", 1300, kBossOnGround, 1, 0}, {"rising in a hop", 1355, 250, 1, -8}};
    for (const Case& c : cases) {
        GameWorld g;
        Boss& b = wakeCalm(g, arena(900, c.x, {{"y", rt::Value(c.y)}}, 2000));
        b.hspeed = c.hspeed;
        b.vspeed = c.vspeed;
        const rt::KindId gate = g.world->kinds().of<Gate>();
        g.framesUntil([&] { return b.hspeed < 0; }, 100);
        EXPECT_EQ(b.hspeed, -1) << c.what;
        // Where it stood in its Step: its next move would have taken it into the gate.
        EXPECT_TRUE(b.overlaps(gate, b.xprevious + 1, b.yprevious)) << c.what;
        EXPECT_FALSE(b.overlaps(gate, b.xprevious, b.yprevious)) << c.what;
        if (c.vspeed < 0) {
            EXPECT_GT(b.vspeed, 0) << "it falls";
        }
        g.frames(50);
        EXPECT_LT(b.x, 1360 - 40) << c.what << ": it goes back";
    }
}

TEST(Boss, TheGateStopsTheHero) {
    GameWorld g;
    g.start(arena(1200, 800, {}, 2000));
    g.keyDown(rt::keys::right);
    g.frames(100);
    const vesk::Hero& h = g.hero();
    EXPECT_LT(h.x, 1400);
    EXPECT_GT(h.x, 1370);
    EXPECT_TRUE(only<Gate>(g).solid);
}

TEST(Boss, ThePauseHoldsItsTimersAndItsHopUntilTheLevelGoesOn) {
    GameWorld g;
    g.start(arena(100, 800));
    Boss& b = only<Boss>(g);
    g.hero().graceLeft = 1e9;
    g.frames(1);
    g.world->pause();
    const double fire = b.shotWait;
    g.frames(200);
    EXPECT_EQ(b.hopWait, 150) << "it counts nothing while paused";
    EXPECT_EQ(b.shotWait, fire);
    EXPECT_EQ(b.vspeed, 0) << "and never hops";
    EXPECT_EQ(g.world->count<BossFire>(), 0u) << "nor throws";
    g.world->resume();
    g.framesUntil([&] { return b.vspeed < 0; }, 200);
    EXPECT_LT(b.vspeed, 0) << "going on, it hops";
}

// ---- the defeat, the gate and the camera --------------------------------------------------

TEST(Boss, ItsDefeatRaisesTheGateWhileTheCameraHoldsThenReleasesTheHeroFaster) {
    // The marker lies far on, so that only the hold keeps the camera still. The controller
    // steps before the boss and the gate, as in the game's maps.
    GameWorld g;
    Boss& b = wakeCalm(g, arena(700, 800, {{"life", rt::Value(1.0)}}, 2000));
    dropOnto(g, b);
    ASSERT_EQ(b.fate, Boss::State::Defeated);
    vesk::LevelController& c = g.controller();
    Gate& gate = only<Gate>(g);
    const double camera = g.world->view().x;
    const int depth = b.depth;

    // 240 frames of blinking out, then the remnant tumbles away and the gate begins to rise.
    g.frames(239);
    EXPECT_EQ(g.world->count<Boss>(), 1u);
    EXPECT_EQ(c.bossStage, vesk::LevelController::BossStage::Fighting);
    g.frames(1);
    EXPECT_EQ(g.world->count<Boss>(), 0u);
    vesk::BeetleRemnant& r = only<vesk::BeetleRemnant>(g);
    EXPECT_EQ(r.defeat, vesk::Enemy::State::KnockedOut);
    EXPECT_EQ(r.sprite(), g.sprite("sboss"));
    EXPECT_EQ(r.depth, depth);
    EXPECT_EQ(r.vspeed, -5);
    EXPECT_EQ(c.bossStage, vesk::LevelController::BossStage::GateRising);
    EXPECT_EQ(gate.y, kGateTop);

    // The gate rises 2 pixels a frame; the camera stays, wherever the hero is.
    g.hero().placeAt(900, g.hero().y);
    g.frames(1);
    EXPECT_EQ(gate.y, kGateTop - 2);
    g.frames(59);
    EXPECT_EQ(gate.y, 0);
    EXPECT_EQ(c.bossStage, vesk::LevelController::BossStage::GateRising);
    EXPECT_EQ(g.world->view().x, camera);
    EXPECT_EQ(g.hero().spd, 0) << "the hero still hangs";

    // One frame finds it up and lets the camera go; the next frees the hero.
    g.frames(1);
    EXPECT_EQ(c.bossStage, vesk::LevelController::BossStage::GateUp);
    EXPECT_EQ(gate.y, 0);
    EXPECT_EQ(g.world->view().x, 900 - 427);
    EXPECT_EQ(g.world->count<BossView>(), 1u);
    g.frames(1);
    EXPECT_EQ(c.bossStage, vesk::LevelController::BossStage::Over);
    EXPECT_EQ(g.hero().spd, 4) << "released 240 + 60 + 2 frames after the last stomp";
    EXPECT_EQ(g.hero().grav, 0.4);
    EXPECT_EQ(g.world->count<BossView>(), 0u);
    EXPECT_FALSE(g.world->camera().stop().has_value());
    EXPECT_FALSE(g.world->camera().held());
}

TEST(Boss, TheCameraStopsAtTheMarkerAndFollowsPastItOnceTheHeroIsFree) {
    GameWorld g;
    g.start(arena(100, 1100, {{"life", rt::Value(1.0)}}));
    Boss& b = only<Boss>(g);
    calm(b);
    g.hero().graceLeft = 1e9;
    g.keyDown(rt::keys::right);
    g.framesUntil([&] { return g.hero().x > 1150; }, 400);
    EXPECT_EQ(g.world->view().x, 600) << "stopped at the marker";
    g.keyUp(rt::keys::right);
    g.framesUntil([&] { return !b.blinking() && b.activity == Boss::Activity::Active; }, 10);
    dropOnto(g, b);
    ASSERT_EQ(b.fate, Boss::State::Defeated);
    g.framesUntil([&] { return g.controller().bossStage == vesk::LevelController::BossStage::GateUp; }, 400);
    EXPECT_EQ(g.world->view().x, 600) << "the marker still stands";
    g.frames(1);
    g.keyDown(rt::keys::right);
    const double x0 = g.hero().x;
    g.frames(60);
    EXPECT_NEAR(g.hero().x, x0 + 60 * 4, 4) << "running at 4";
    EXPECT_GT(g.world->view().x, 600) << "the camera goes past the marker";
    EXPECT_EQ(g.world->view().x, g.hero().x - 427);
}

TEST(Boss, BeatenInMidAirItSinksOutOfTheRoomAndItsRemnantIsGoneAtOnce) {
    GameWorld g;
    Boss& b = wakeCalm(g, arena(100, 800, {{"life", rt::Value(1.0)}, {"y", rt::Value(200.0)}}));
    dropOnto(g, b);
    ASSERT_EQ(b.fate, Boss::State::Defeated);
    g.frames(100);
    EXPECT_GT(b.y, 480) << "through the floor";
    g.framesUntil([&] { return g.world->count<Boss>() == 0; }, 200);
    g.frames(1);
    EXPECT_EQ(g.world->count<vesk::BeetleRemnant>(), 0u);
    EXPECT_EQ(g.controller().bossStage, vesk::LevelController::BossStage::GateRising) << "the gate opens all the same";
}

}  // namespace
