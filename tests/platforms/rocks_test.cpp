// The falling rocks: the downward scan of kinds 1 and 2 (the reach to the side, terrain in
// between, the bottom of the scan at room y 600, a rock on another rock, the pause), kind
// 3's count of frames, the shake, the three falls, the hurt rules and the knock-outs.
#include <gtest/gtest.h>

#include <memory>

#include "enemies/enemy.hpp"
#include "items/debris.hpp"
#include "enemies/turn_marker.hpp"
#include "platform_world.hpp"

namespace {

using namespace vtest;

// A room 840 high with the ground's surface at `surface`, the hero standing on it at heroX.
RoomBuilder rockRoom(double surface, double heroX) {
    RoomBuilder b("rlevel3", 2000, 840);
    // The division picks the tile row: a surface of 400 gives row 10 and 760 gives row 19. The
    // ground is two rows thick across all 50 columns.
    const int row = static_cast<int>(surface / 40);
    for (int c = 0; c < 50; ++c) b.tile(c, row).tile(c, row + 1);
    b.level(heroX, standingOn(surface));
    return b;
}

rt::Instance* rock(GameWorld& g, const char* kind) { return g.world->first(g.kinds.id(kind)); }
// The stage comes back as a plain number so that a failed check can print it: 0 is still waiting,
// 1 is shaking. The cast is unchecked, so the kind has to be one of the falling rocks.
int stage(GameWorld& g, const char* kind) {
    return static_cast<int>(static_cast<vesk::FallingRock*>(rock(g, kind))->stage);
}

// The cases come in pairs on either side of a limit: a hero at 392 is found and at 390 is not, at
// 419 is found and at 420 is not. Each case runs for both kinds in a world of its own.
TEST(FallingRock, KindsOneAndTwoScanDownForTheHero) {
    struct Case {
        const char* what;
        double rockY, surface, heroX;
        // Extra terrain tiles by position; the one at (400, 200) hangs between a rock at y 100 and
        // a hero on the surface at 400.
        std::vector<std::pair<double, double>> tiles;
        bool paused;
        bool shakesOne, shakesTwo;  // ofall1, ofall2
    };
    // The rock stands at x 400 (its left side; 40 wide).
    const Case cases[] = {
        {"below it", 100, 400, 410, {}, false, true, true},
        // The scan looks with the rock's own mask, which starts 3 pixels in from its left side.
        {"under its left edge", 100, 400, 392, {}, false, true, true},
        {"beside it on the left", 100, 400, 390, {}, false, false, false},
        {"19 to the right", 100, 400, 419, {}, false, true, true},
        {"20 to the right", 100, 400, 420, {}, false, false, false},
        {"terrain in between", 100, 400, 410, {{400, 200}}, false, false, false},
        {"paused: neither looks", 100, 400, 410, {}, true, false, false},
        // The scan ends at the first position below room y 600, wherever the rock hangs.
        {"high, the hero above y 640", 300, 700, 410, {}, false, true, true},
        {"high, the hero below y 680", 300, 760, 410, {}, false, false, false},
        {"low (y 620): one step, the hero in it", 620, 700, 410, {}, false, true, true},
        {"low (y 620): one step, the hero beyond it", 620, 760, 410, {}, false, false, false},
    };
    for (const Case& c : cases) {
        for (const char* kind : {"ofall1", "ofall2"}) {
            GameWorld g;
            RoomBuilder b = rockRoom(c.surface, c.heroX);
            b.place(kind, 400, c.rockY);
            for (auto [tx, ty] : c.tiles) b.place("o_platform", tx, ty);
            g.start(b);
            // The pause has to come before the first frame, or the rock would already have looked
            // once.
            if (c.paused) g.world->pause();
            // One frame is enough, because a scan covers its whole way down within a single frame.
            g.frames(1);
            // Comparing with a std::string compares the characters; two plain char pointers would
            // compare addresses.
            const bool want = kind == std::string("ofall1") ? c.shakesOne : c.shakesTwo;
            EXPECT_EQ(stage(g, kind), want ? 1 : 0) << kind << ": " << c.what;
        }
    }
}

TEST(FallingRock, ARockOnAnotherRockWaitsForTheLowerOne) {
    GameWorld g;
    RoomBuilder b = flatLevel(410);
    // The lower rock's mask starts 1 pixel under the upper one's.
    b.place("ofall1", 400, 100).place("ofall1", 400, 138);
    g.start(b);
    vesk::ShatteringRock* upper = nullptr;
    vesk::ShatteringRock* lower = nullptr;
    // The rocks are told apart by their placed height, so this has to run before the first frame
    // moves anything.
    g.world->each<vesk::ShatteringRock>([&](vesk::ShatteringRock& r) { (r.y == 100 ? upper : lower) = std::addressof(r); });
    // One frame for the lower rock to see the hero and sixty of shaking: after 61 it has just
    // begun to fall, while the upper one has had it in the way of its scan all along.
    g.frames(61);
    EXPECT_EQ(lower->stage, vesk::FallingRock::Stage::Falling);
    EXPECT_EQ(upper->stage, vesk::FallingRock::Stage::Waiting);
    // Once the lower one has dropped away from under it (and out of the way of its scan).
    EXPECT_LT(g.framesUntil([&] { return upper->stage == vesk::FallingRock::Stage::Shaking; }, 100), 60);
}

TEST(FallingRock, KindOneShakesASecondFallsThroughTheHeroForAHeartAndShattersOnTheGround) {
    GameWorld g;
    g.start([] {
        RoomBuilder b = flatLevel(410);
        b.place("ofall1", 400, 100);
        return b;
    }());
    auto* r = g.world->first<vesk::ShatteringRock>();
    g.frames(1);
    ASSERT_EQ(r->stage, vesk::FallingRock::Stage::Shaking);
    std::vector<double> xs;
    for (int f = 0; f < 60; ++f) {
        g.frames(1);
        xs.push_back(r->x);
    }
    // The shake is a cycle of four: 1, 2 and 3 pixels to the right, then home. Sixty frames are
    // fifteen whole cycles, so the last one ends at x 400 again and the fall starts straight below
    // the rock's place.
    EXPECT_EQ((std::vector<double>{xs[0], xs[1], xs[2], xs[3], xs[4]}), (std::vector<double>{401, 402, 403, 400, 401}));
    EXPECT_EQ(xs[59], 400) << "back in its place";
    EXPECT_EQ(r->stage, vesk::FallingRock::Stage::Falling);
    EXPECT_EQ(r->gravity, 0.4);
    // A result below the limit of 200 means that the rock was really gone, not that the wait ran
    // out.
    const int fell = g.framesUntil([&] { return g.world->count<vesk::ShatteringRock>() == 0; }, 200);
    EXPECT_LT(fell, 200);
    // The rock passes through the hero over several frames, yet only one of the three hearts goes.
    EXPECT_EQ(g.state().hearts, 2) << "one heart";
    EXPECT_EQ(g.played("sndhit1"), 0);
    EXPECT_EQ(g.played("sndbrick"), 1);
    // The count is asserted first, since with no pieces the loop below would check nothing and
    // still pass.
    ASSERT_EQ(g.world->count<vesk::Debris>(), 4u);
    g.world->each<vesk::Debris>([&](vesk::Debris& d) {
        EXPECT_EQ(d.sprite(), g.sprite("sprite94"));
        EXPECT_GT(d.ystart, 300) << "on the ground below the hero, not where it met the hero";
    });
}

TEST(FallingRock, AFallingKindOneRockSinksALittleInEveryPausedFrame) {
    GameWorld g;
    RoomBuilder b = flatLevel(410);
    b.place("ofall1", 400, 0);
    g.start(b);
    auto* r = g.world->first<vesk::ShatteringRock>();
    g.frames(30);  // shaking
    g.world->pause();
    const double x = r->x, shakeTimer = r->timer;
    g.frames(10);
    EXPECT_EQ(r->x, x) << "a shaking rock stands still";
    EXPECT_EQ(r->timer, shakeTimer);
    g.world->resume();
    // The paused frames do not count towards the shake: 30 frames before the pause and 40 after it
    // make 70. The shake ends with frame 61, so the rock is nine frames into its fall.
    g.frames(40);  // falling
    ASSERT_EQ(r->stage, vesk::FallingRock::Stage::Falling);
    g.world->pause();
    // The first paused frame is left out of the measurement. The next five add 0.4 each, 2 pixels
    // in all; a speed building up from rest under the same gravity would make it 6.
    g.frames(1);
    const double y = r->y;
    g.frames(5);
    EXPECT_NEAR(r->y, y + 5 * 0.4, 1e-9);
    EXPECT_EQ(g.state().hearts, 3) << "and makes none of its tests";
}

// One outcome of kind 2. The flag for breaking decides several checks at once: whether the rock
// still exists, the four pieces of debris and the brick sound.
struct Landing {
    const char* what;
    double heroXAtLanding;
    double timelife;  // of the hero when the rock is triggered
    int livesLost;
    bool breaks;
};

TEST(FallingRock, KindTwoCostsALifeAndBreaksOnTheHeroOrSettlesAsAnObstacle) {
    const Landing cases[] = {
        {"falls on the hero", 410, 0, 1, true},
        {"falls on a blinking hero", 410, 120, 0, true},
        {"the hero has gone", 900, 0, 0, false},
    };
    for (const Landing& c : cases) {
        GameWorld g;
        RoomBuilder b = flatLevel(410);
        b.place("ofall2", 400, 100);
        g.start(b);
        g.state().lives = 3;
        // Grace left on the hero saves the life but not the rock, which breaks on it all the same.
        g.hero().graceLeft = c.timelife;
        g.frames(30);
        // The hero is moved only after it has set the rock off. Had it stood at 900 from the
        // start, nothing would have been below the rock and it would never have fallen.
        g.hero().placeAt(c.heroXAtLanding, kHeroOnGround);
        auto* r = g.world->first<vesk::SettlingRock>();
        const rt::Handle h = r->handle();
        // The rock may be destroyed during the wait, so the handle is tested before the pointer is
        // read. A rock that has landed keeps the stage Falling; only its gravity of 0 tells that
        // it has come to rest.
        g.framesUntil([&] { return !g.world->get(h) || (r->stage == vesk::FallingRock::Stage::Falling && r->gravity == 0); },
                      200);
        // Fetched again through the handle: null if the rock broke, which the checks below rely
        // on.
        r = g.world->get<vesk::SettlingRock>(h);
        EXPECT_EQ(g.state().lives, 3 - c.livesLost) << c.what;
        EXPECT_EQ(g.state().hearts, 3) << c.what << ": the hearts are kept";
        EXPECT_EQ(r == nullptr, c.breaks) << c.what;
        EXPECT_EQ(g.world->count<vesk::Debris>(), c.breaks ? 4u : 0u) << c.what;
        EXPECT_EQ(g.played("sndbrick"), c.breaks ? 1 : 0) << c.what;
        // Landing leaves a turn marker where it stands, also when it breaks at once.
        EXPECT_EQ(g.world->count<vesk::TurnMarker>(), 1u) << c.what;
        if (r) {
            // Tested at the rock's own position, so the marker has to lie where the rock came to
            // rest and not merely exist somewhere.
            EXPECT_TRUE(r->overlaps(g.kinds.of<vesk::TurnMarker>(), r->x, r->y)) << c.what;
            EXPECT_EQ(r->sprite(), g.sprite("ssasso"));
            EXPECT_EQ(r->gravity, 0);
            EXPECT_EQ(r->vspeed, 0);
            EXPECT_GT(r->bounds().bottom, 399) << "settled onto the ground";
            EXPECT_LE(r->bounds().bottom, 400);
        }
    }
}

TEST(FallingRock, KindsOneAndTwoKnockOutTheEnemiesTheyFallOn) {
    for (const char* kind : {"ofall1", "ofall2"}) {
        GameWorld g;
        // The hero at 410 is there to set the rock off; the enemy at 420 stands in the same 40
        // pixel wide column and is what it falls on.
        RoomBuilder b = flatLevel(410);
        b.place(kind, 400, 100).place("oenemy", 420, 380, {{"sprite", text("senemy1")}});
        g.start(b);
        // For kind 1 the trigger and the shake take 61 frames, which leaves 99 for the fall.
        g.frames(160);
        EXPECT_EQ(g.world->first<vesk::Enemy>()->fate, vesk::Enemy::State::KnockedOut) << kind;
    }
}

TEST(Boulder, ShakesAfterFortyFramesInAllOfTheHeroBelowIt) {
    GameWorld g;
    RoomBuilder b = flatLevel(439);  // 39 to the side of its centre
    b.place("ofall3", 400, 100);
    g.start(b);
    auto* r = g.world->first<vesk::Boulder>();
    g.frames(25);
    // The count runs down from 40, one for each frame with the hero in reach: 25 frames leave 15.
    EXPECT_EQ(r->timerbegin, 15);
    g.hero().placeAt(440, kHeroOnGround);  // 40 to the side: not counted
    g.frames(30);
    EXPECT_EQ(r->timerbegin, 15);
    // 39 to the other side, so the reach is the same left and right. The count goes on from 15,
    // because time out of reach neither lowers nor resets it.
    g.hero().placeAt(361, kHeroOnGround);
    // 25 and 14 make 39 counted frames, one short; the single frame after these is the fortieth.
    g.frames(14);
    EXPECT_EQ(r->stage, vesk::FallingRock::Stage::Waiting);
    g.frames(1);
    EXPECT_EQ(r->stage, vesk::FallingRock::Stage::Shaking);
    // Once it shakes, the boulder no longer needs the hero below it, and at 900 the hero is out of
    // the way of the fall.
    g.hero().placeAt(900, kHeroOnGround);
    g.frames(150);
    EXPECT_EQ(r->stage, vesk::FallingRock::Stage::Falling);
    EXPECT_EQ(r->gravity, 0) << "stopped on the ground";
    EXPECT_LE(r->bounds().bottom, 400);
    EXPECT_GT(r->bounds().bottom, 380) << "up to one step above it, not settled";
    EXPECT_EQ(g.world->count<vesk::Boulder>(), 1u);
}

TEST(Boulder, CostsALifeToAHeroMoreThan25PixelsBelowItsTopWhichEndsUpOnTop) {
    struct Case {
        double rockY;  // the hero's y is 370
        double timelife;
        bool hurt;
    };
    // From a top at 344 down to the hero's 370 is 26 pixels, the first distance that hurts; 345
    // gives exactly 25 and does not. The last case repeats 344 with grace left.
    for (Case c : {Case{344, 0, true}, Case{345, 0, false}, Case{346, 0, false}, Case{344, 120, false}}) {
        GameWorld g;
        RoomBuilder b = flatLevel(400);
        b.place("ofall3", 400, c.rockY);
        g.start(b);
        g.state().lives = 3;
        g.hero().graceLeft = c.timelife;
        // One frame is far too short for the count of forty, so a boulder that is still waiting
        // hurts as well.
        g.frames(1);
        EXPECT_EQ(g.state().lives, c.hurt ? 2 : 3) << c.rockY;
        if (c.hurt) {
            EXPECT_EQ(g.hero().bounds().bottom, c.rockY) << "lifted onto its top";
        }
    }
}

}  // namespace
