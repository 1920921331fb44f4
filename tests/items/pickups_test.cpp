// Pickups: coins and the hundredth coin, the pause, stars saved and taken, potions rising,
// walking and taken only when the hero may take them.
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/snapshot.hpp"

#include "../game/game_world.hpp"
#include "enemies/enemy.hpp"
#include "items/coin.hpp"
#include "items/pop_coin.hpp"
#include "items/potion.hpp"
#include "items/star.hpp"
#include "terrain/terrain.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;
namespace keys = rt::keys;

// Each case runs in a fresh world: 5 coins become 6 and nothing else changes, while 99 coins wrap
// to 0. With 99 lives the count stays at 99, yet the hearts still go from 1 to 3 and snd1up still
// plays.
TEST(Coin, TakenWithItsSoundAndTheHundredthGivesALifeUpTo99AndTheHearts) {
    struct Case {
        int coins, lifes;
        int coinsAfter, lifesAfter, heartsAfter, oneUps;
    };
    for (Case c : {Case{5, 3, 6, 3, 1, 0}, Case{99, 3, 0, 4, 3, 1}, Case{99, 99, 0, 99, 3, 1}}) {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 40).level().place("ocoin", 200, 370);
        g.start(b);
        g.state().coins = c.coins;
        g.state().lives = c.lifes;
        // One heart, below the full three, so that a refill shows; from three hearts the cases
        // with and without it would look the same.
        g.state().hearts = 1;
        g.keyDown(keys::right);
        // The wait also ends after 100 frames without the coin being taken, so the count is
        // checked again below.
        g.framesUntil([&] { return g.world->count<vesk::Coin>() == 0; }, 100);
        EXPECT_EQ(g.world->count<vesk::Coin>(), 0u);
        EXPECT_EQ(g.state().coins, c.coinsAfter) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.state().lives, c.lifesAfter) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.state().hearts, c.heartsAfter) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.played("sndcoin"), 1) << "the hundredth coin sounds as a coin too";
        EXPECT_EQ(g.played("snd1up"), c.oneUps) << c.coins << "/" << c.lifes;
        EXPECT_GT(g.world->sparkCount(), 0u);
    }
}

TEST(Coin, PulsesBetween12And13AndStopsWhilePaused) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level().place("ocoin", 600, 300);
    g.start(b);
    vesk::Coin& c = *g.world->first<vesk::Coin>();
    // Both start beyond the far end of the range, so the first frame replaces them and they hold
    // measured scales only.
    double lo = 2, hi = 0;
    // At 0.05 a frame, 70 frames move the angle on by 3.5, enough for the scale to come within
    // 0.001 of both 1.2 and 1.3.
    for (int i = 0; i < 70; ++i) {
        g.frames(1);
        lo = std::min(lo, c.xscale());
        hi = std::max(hi, c.xscale());
        EXPECT_EQ(c.xscale(), c.yscale());
    }
    EXPECT_NEAR(lo, 1.2, 1e-3);
    EXPECT_NEAR(hi, 1.3, 1e-3);
    g.world->pause();
    // Read after the pause has begun, so the 30 frames that follow have to leave both values
    // exactly equal.
    const double angle = c.angle, scale = c.xscale();
    g.frames(30);
    EXPECT_EQ(c.angle, angle);
    EXPECT_EQ(c.xscale(), scale);
    g.world->resume();
    g.frames(1);
    // One step, not 31: the paused frames are not made up for, which would have added 1.55.
    EXPECT_NEAR(c.angle, angle + 0.05, 1e-12);
}

// Coins far from the view sleep; caught up when looked at, each is what a coin pulsed in every
// frame is: its scale, its phase, its mask and what a query finds there, and the world's hash,
// while they sleep, when the hero walks up to them and takes some, and from a snapshot taken
// while they slept.
TEST(Coin, AFarCoinSleepsAndIsCaughtUpAsIfItPulsedInEveryFrame) {
    // Builds the same room for both worlds, so that they differ only in whether far instances may
    // sleep. The 40 coins stand from x 1400 to 4130, with angles 0.7 apart so that neighbours
    // differ in phase. The odd ones are at y 370, low enough for the walking hero to take.
    auto build = [](GameWorld& g, bool still) {
        RoomBuilder b("rlevel3", 6000);
        b.ground(0, 149).level();
        for (int k = 0; k < 40; ++k) b.place("ocoin", 1400 + k * 70.0, k % 2 ? 370 : 250, {{"angle", rt::Value(k * 0.7)}});
        g.start(b);
        g.world->setStillInstances(still);
    };
    GameWorld g, every;
    build(g, true);
    build(every, false);
    // Writes the coins out as text, one line each, so that one comparison covers positions,
    // scales, angles and masks, and the order in which they are visited too.
    auto coins = [](GameWorld& w) {
        std::ostringstream out;
        // With 17 significant digits two different doubles never print alike, so equal text means
        // exactly equal values.
        out.precision(17);
        w.world->inspect([&](const rt::Instance& i) {
            if (!i.is<vesk::Coin>()) return;
            const auto& c = static_cast<const vesk::Coin&>(i);
            out << c.x << ' ' << c.xscale() << ',' << c.yscale() << " a" << c.angle << " [" << c.bounds().left << ','
                << c.bounds().top << ',' << c.bounds().right << ',' << c.bounds().bottom << "]\n";
        });
        return out.str();
    };
    // The frame numbers are the caller's own count, not read from the world, so successive calls
    // must pass ranges that join up. The right key goes down at frame 300 and is not released
    // here. Hashes are kept from that frame on, so play(0, 200) returns none and play(200, 900)
    // returns 600.
    auto play = [](GameWorld& w, int from, int to) {
        std::vector<std::uint64_t> hashes;
        for (int f = from; f < to; ++f) {
            if (f == 300) w.keyDown(keys::right);
            w.frames(1);
            if (f >= 300) hashes.push_back(rt::Snapshot::hash(*w.world));
        }
        return hashes;
    };
    play(g, 0, 200);
    play(every, 0, 200);
    // The room holds 40 coins, so fewer than 20 active instances means that more than half of them
    // are asleep.
    EXPECT_LT(g.world->activeCount(), 20u) << "the coins sleep";
    // The snapshot has to come before coins(g) below, which looks at every coin; taken here, it
    // holds them as they sleep.
    rt::Snapshot asleep = rt::Snapshot::take(*g.world);
    ASSERT_EQ(coins(g), coins(every));
    const std::vector<std::uint64_t> straight = play(g, 200, 900);
    // Comparing frame by frame catches a difference that appears on the way and is gone again by
    // frame 900.
    ASSERT_EQ(straight, play(every, 200, 900));
    ASSERT_EQ(coins(g), coins(every));
    EXPECT_LT(g.world->count<vesk::Coin>(), 40u) << "the hero took some";
    asleep.restore(*g.world);
    // The first run left the right key held. It has to be up again for frames 200 to 299, or the
    // hero would set off before frame 300 and the hashes would differ.
    g.keyUp(keys::right);
    EXPECT_EQ(play(g, 200, 900), straight) << "played again from the snapshot";

    // What a query finds at the edges of a far coin's mask at this frame's scale.
    GameWorld far, farEvery;
    build(far, true);
    build(farEvery, false);
    far.frames(337);
    farEvery.frames(337);
    ASSERT_EQ(coins(far), coins(farEvery));
    const rt::KindId coin = far.kinds.id(vesk::Coin::kKind);
    rt::Box edge;
    // Keeps the mask of the first coin visited beyond x 3000, since edge is no longer empty after
    // that. It comes from the world where coins do not sleep, so the expected edge does not rest
    // on the catching up under test.
    farEvery.world->inspect([&](const rt::Instance& i) {
        if (i.is<vesk::Coin>() && i.x > 3000 && edge.empty()) edge = i.bounds();
    });
    // A mask includes its top edge but not its right one: a point 1e-9 left of the right edge
    // finds the coin, a point exactly on it finds nothing. A scale even slightly out of date would
    // move the edge and fail one of the two.
    for (double dx : {-1e-9, 0.0}) {
        const bool inside = dx < 0;
        EXPECT_EQ(far.world->instanceAt(coin, edge.right + dx, edge.top) != nullptr, inside) << dx;
        EXPECT_EQ(farEvery.world->instanceAt(coin, edge.right + dx, edge.top) != nullptr, inside) << dx;
    }
}

// A coin right where the hero stands: while the level is paused, and from the death freeze
// on, it stays; once the pause ends it is taken.
TEST(Coin, TouchedWhilePausedOrAfterTheDeathFreezeItStays) {
    for (bool death : {false, true}) {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 40).level().place("ocoin", 100, 370);
        g.start(b);
        if (death)
            g.state().hearts = 0;
        else
            g.world->pause();
        g.frames(30);
        EXPECT_EQ(g.world->count<vesk::Coin>(), 1u) << death;
        EXPECT_EQ(g.played("sndcoin"), 0) << death;
        // Only the pause can be lifted again, so the death case ends with the coin still there.
        if (death) continue;
        g.world->resume();
        g.frames(1);
        EXPECT_EQ(g.world->count<vesk::Coin>(), 0u);
        EXPECT_EQ(g.state().coins, 1);
    }
}

TEST(Pause, PopCoinsStarsAndPotionsGoOnWhileCoinsStop) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level().place("ostar", 600, 300, {{"number", rt::Value(1.0)}});
    g.start(b);
    g.frames(2);
    g.world->pause();
    g.world->create<vesk::PopCoin>(500, 300);
    // The potion is released after the pause began, so its whole rise so far happens while paused.
    vesk::Potion* p = g.world->get<vesk::Potion>(vesk::Potion::release(*g.world, 700, 439, vesk::Potion::Colour::Red).handle());
    vesk::Star& s = *g.world->first<vesk::Star>();
    const double angle = s.angle;
    // Fifteen frames is when a pop coin counts itself. By then the star has turned by 0.75 and the
    // potion's picture, still rising, has gone from 439 to 431.5.
    g.frames(15);
    EXPECT_EQ(g.state().coins, 1) << "the pop coin counted itself";
    EXPECT_NEAR(s.angle, angle + 15 * 0.05, 1e-9);
    EXPECT_NEAR(p->shownY, 439 - 15 * 0.5, 1e-9);
}

// ---- stars ------------------------------------------------------------------------------------

TEST(Star, ASavedStarShowsHalfSeenFromItsFirstFrameAndIsTakenLikeAnyOther) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level();
    b.place("ostar", 200, 370, {{"number", rt::Value(0.0)}}).place("ostar", 300, 370, {{"number", rt::Value(2.0)}});
    g.start(b);
    // Both indices count from 0, and the second is the star's number. The save is written after
    // the room has started, so the half-seen look below shows that a star chooses its look in its
    // first frame and not when it is created.
    g.state().levelstars[2][2] = 1;  // level 3, star 2 saved by an earlier completion
    g.frames(1);
    vesk::Star* first = g.world->first<vesk::Star>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->alpha, 1);
    g.world->each<vesk::Star>([](vesk::Star& s) {
        EXPECT_EQ(s.alpha, s.number == 2 ? 0.5 : 1) << s.number;
        EXPECT_TRUE(s.lookChosen);
        EXPECT_EQ(s.xscale(), 1) << "no pulse in the first frame";
    });
    g.keyDown(keys::right);
    g.framesUntil([&] { return g.world->count<vesk::Star>() == 0; }, 200);
    EXPECT_EQ(g.world->count<vesk::Star>(), 0u);
    // Two sounds for two stars: the one already saved is taken with the same sound and is marked
    // in the controller again. Number 1 is not in the room, so its entry stays 0.
    EXPECT_EQ(g.played("sndsuccess"), 2);
    EXPECT_EQ(g.controller().stars[0], 1);
    EXPECT_EQ(g.controller().stars[1], 0);
    EXPECT_EQ(g.controller().stars[2], 1);
}

// ---- potions ----------------------------------------------------------------------------------

// A potion let out right at the feet of a hero standing at x 100: its picture rises for 80
// frames and it is released standing on the ground, touching the hero.
struct PotionAtHero {
    GameWorld g;
    vesk::Potion* potion = nullptr;  // while it lives
    rt::Handle handle;
    // The world runs one frame before the release, so the tests count their frames from the
    // release itself: 80 to rise, and the 81st is the first in which the potion can be taken.
    explicit PotionAtHero(vesk::Potion::Colour colour, bool enemyAtHero = false) {
        RoomBuilder b("rlevel3");
        b.ground(0, 40).level();
        if (enemyAtHero) b.place("oenemy", 100, 380, {{"sprite", rt::Value(std::string("senemy1"))}});
        g.start(b);
        g.frames(1);
        potion = g.world->get<vesk::Potion>(vesk::Potion::release(*g.world, 100, 439, colour).handle());
        handle = potion->handle();
    }
    // Asks through the handle because the raw pointer dangles once the potion is destroyed. It
    // reports any disappearance, so it means taken only where nothing else removes the potion.
    bool taken() const { return g.world->get(handle) == nullptr; }
};

TEST(Potion, RisesFor80FramesUntouchableThenWalksAndIsTaken) {
    PotionAtHero f(vesk::Potion::Colour::Red);
    GameWorld& g = f.g;
    vesk::Potion& p = *f.potion;
    EXPECT_EQ(p.y, 439);
    EXPECT_EQ(p.releaseY, 399);
    EXPECT_FALSE(p.hasMask());
    // One frame short of the release: 79 steps of 0.5 bring the picture from 439 to 399.5, while y
    // waits and jumps to 399 in the next frame.
    g.frames(79);
    EXPECT_FALSE(p.released);
    EXPECT_EQ(p.y, 439) << "only the picture rises";
    EXPECT_NEAR(p.shownY, 399.5, 1e-9);
    g.frames(1);
    EXPECT_TRUE(p.released);
    EXPECT_EQ(p.y, 399);
    EXPECT_EQ(p.hspeed, 2);
    EXPECT_EQ(p.depth, -1);
    EXPECT_EQ(p.sprite(), g.sprite("spotionred"));
    EXPECT_FALSE(f.taken());
    g.frames(1);
    EXPECT_TRUE(f.taken());
    EXPECT_EQ(g.hero().firePower, 1);
    EXPECT_EQ(g.state().firePower, 1);
    EXPECT_EQ(g.played("sndpotion"), 1);
}

TEST(Potion, NotTakenByAHeroTouchingAnEnemyNorByADyingHero) {
    {
        PotionAtHero f(vesk::Potion::Colour::Green, true);
        GameWorld& g = f.g;
        // Without the enemy the potion would be gone in frame 81; here it is still there five
        // frames after its release.
        g.frames(85);
        EXPECT_FALSE(f.taken()) << "the hero touches an enemy";
        EXPECT_EQ(g.played("snd1up"), 0);
        // It walks on and is taken once the hero is clear of the enemy.
        g.world->destroy(*g.world->first<vesk::Enemy>());
        g.keyDown(keys::right);
        g.framesUntil([&] { return f.taken(); }, 60);
        EXPECT_TRUE(f.taken());
        EXPECT_EQ(g.played("snd1up"), 1);
    }
    {
        PotionAtHero f(vesk::Potion::Colour::Red);
        GameWorld& g = f.g;
        g.frames(79);
        // Set one frame before the release, so the hero is already dying when the potion can first
        // be touched.
        g.state().hearts = 0;  // the controller steps first: the hero is frozen in its own picture
        g.frames(10);
        EXPECT_EQ(g.hero().dying, 1);
        EXPECT_FALSE(f.taken()) << "a dying hero";
        EXPECT_EQ(g.state().firePower, 0);
    }
}

TEST(Potion, TheRedOneGivesTheFireLookOfTheSamePose) {
    using Pose = vesk::Hero::Pose;
    using Facing = vesk::Hero::Facing;
    struct Case {
        Pose pose;
        Facing facing;
        bool powered;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {Pose::Standing, Facing::Right, false, "s_charr", "s_charfirer"},
        {Pose::Standing, Facing::Left, false, "s_charl", "s_charfirel"},
        {Pose::Jumping, Facing::Right, false, "s_charjumpr", "s_charfirejumpr"},
        {Pose::Jumping, Facing::Left, false, "s_charjumpl", "s_charfirejumpl"},
        {Pose::Standing, Facing::Right, true, "s_charfirer", "s_charfirer"},
        {Pose::Jumping, Facing::Left, true, "s_charfirejumpl", "s_charfirejumpl"},
    };
    for (const Case& c : cases) {
        const char* before = c.before;
        const char* after = c.after;
        PotionAtHero f(vesk::Potion::Colour::Red);
        GameWorld& g = f.g;
        // Stops between release and taking, so that the look set next is the one the potion finds
        // in the following frame.
        g.frames(80);
        g.hero().setLook(c.pose, c.facing, c.powered);
        ASSERT_EQ(g.hero().sprite(), g.sprite(before)) << before;
        // A wait of 5 tells a reset from a countdown: one frame of counting down by one would
        // leave 4, not 0.
        g.hero().fireWait = 5;
        g.frames(1);
        ASSERT_TRUE(f.taken()) << before;
        EXPECT_EQ(g.hero().sprite(), g.sprite(after)) << before;
        EXPECT_EQ(g.hero().fireWait, 0) << before;
        EXPECT_EQ(g.played("sndpotion"), 1) << before;
    }
}

TEST(Potion, TheGreenOneGivesALifeUpTo99AndLeavesHeartsAndCoins) {
    for (int lifes : {3, 99}) {
        PotionAtHero f(vesk::Potion::Colour::Green);
        GameWorld& g = f.g;
        g.state().lives = lifes;
        // Hearts below full and coins that are neither 0 nor 99 would give away a refill or a
        // wrap. At 99 lives the sound still plays though no life is added.
        g.state().hearts = 2;
        g.state().coins = 40;
        g.frames(81);
        ASSERT_TRUE(f.taken());
        EXPECT_EQ(g.state().lives, lifes == 99 ? 99 : lifes + 1);
        EXPECT_EQ(g.state().hearts, 2);
        EXPECT_EQ(g.state().coins, 40);
        EXPECT_EQ(g.played("snd1up"), 1);
        EXPECT_EQ(g.state().firePower, 0);
    }
}

TEST(Potion, TurnsAtTerrainAndTubesFallsOffLedgesAndIsGoneBelowTheRoom) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    // Ground from column 0 to 14 with a wall at column 12 (x 480) and a tube at x 200 to 280
    // (its mask ends at 276).
    b.ground(0, 14).tile(12, 9).place("otube", 200, 320).level();
    g.start(b);
    vesk::Potion* p = g.world->get<vesk::Potion>(vesk::Potion::release(*g.world, 400, 439, vesk::Potion::Colour::Red).handle());
    g.framesUntil([&] { return p->released; }, 100);
    // Right to the wall, back left to the tube, right again.
    double left = p->bounds().left, right = p->bounds().right;
    // At 2 pixels a frame this is 600 pixels of walking, enough to meet both obstacles. The
    // tolerance of 2 below is one such step.
    for (int i = 0; i < 300; ++i) {
        g.frames(1);
        left = std::min(left, p->bounds().left);
        right = std::max(right, p->bounds().right);
        EXPECT_EQ(p->y, 399);
    }
    EXPECT_NEAR(right, 480, 2) << "it turned at the wall";
    EXPECT_NEAR(left, 276, 2) << "it turned at the tube";
    // With the wall gone it walks off the end of the ground and falls.
    g.world->destroy(*g.world->instanceAt<vesk::Terrain>(490, 370));
    g.framesUntil([&] { return p->gravity != 0; }, 300);
    EXPECT_EQ(p->gravity, 0.4);
    // The ground's 15 columns of 40 pixels end at x 600, so the fall starts only when the whole
    // mask is past the edge.
    EXPECT_GE(p->bounds().left, 600);
    double lastY = 0;
    const rt::Handle h = p->handle();
    // The handle is checked before p is read, since p dangles once the potion is gone; lastY keeps
    // the height from its last living frame.
    g.framesUntil([&] {
        if (!g.world->get(h)) return true;
        lastY = p->y;
        return false;
    }, 300);
    EXPECT_EQ(g.world->get(h), nullptr);
    EXPECT_GT(lastY + 20, 480) << "gone once below the room";
}

}  // namespace
