// Blocks hit from below: the potion box, the brick, the multi-coin block with its bounce and
// its coins, the hidden block and its rule across a death and a completion, the knock-out of
// an enemy standing on a block, and the loose brick.
#include <gtest/gtest.h>

#include <cmath>

#include "../game/game_world.hpp"
#include "enemies/enemy.hpp"
#include "items/blocks.hpp"
#include "items/debris.hpp"
#include "items/pop_coin.hpp"
#include "items/potion.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;
namespace keys = rt::keys;

// Blocks hang at row 6 (y 240 to 280), 64 pixels above the head of a hero standing at
// x 100 on the ground; the block at x 80 is right above it.
constexpr double kBlockY = 240;
constexpr double kUnder = 80;

// The hero holds the jump key until the condition holds (or the jump is long over).
template <class F>
int jumpUntil(GameWorld& g, F&& done, int limit = 60) {
    g.keyDown(keys::up);
    int n = g.framesUntil(done, limit);
    g.keyUp(keys::up);
    return n;
}

// An enemy that stands still where it is placed: the family kind, with a walker's picture.
RoomBuilder& enemyOn(RoomBuilder& b, double blockX, double dx = 20) {
    return b.place("oenemy", blockX + dx, kBlockY - 20, {{"sprite", rt::Value(std::string("senemy1"))}});
}

TEST(Blocks, ThePotionBoxStopsTheJumpGivesARedPotionOnceAndStays) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level().place("obox", kUnder, kBlockY);
    enemyOn(b, kUnder);
    g.start(b);
    auto* box = g.world->first<vesk::PotionBox>();
    ASSERT_EQ(box->sprite(), g.sprite("spotion"));
    jumpUntil(g, [&] { return g.world->count<vesk::Potion>() > 0; });
    ASSERT_EQ(g.world->count<vesk::Potion>(), 1u);
    EXPECT_EQ(g.hero().vspd, 0) << "the jump ends at the hit";
    EXPECT_GE(g.hero().bounds().top, kBlockY + 40) << "the head stays out of the box";
    EXPECT_EQ(box->sprite(), g.sprite("spotionoff"));
    EXPECT_EQ(g.played("sndbrick"), 1);
    const vesk::Potion& p = *g.world->first<vesk::Potion>();
    EXPECT_EQ(p.potion, vesk::Potion::Colour::Red);
    EXPECT_EQ(p.x, kUnder + 20);
    EXPECT_EQ(p.releaseY, kBlockY - 1) << "released standing on the box";
    EXPECT_EQ(g.world->first<vesk::Enemy>()->fate, vesk::Enemy::State::Alive) << "a potion box knocks nobody out";
    EXPECT_EQ(g.world->count<vesk::BoxSensor>(), 0u);
    // Again: nothing more.
    g.frames(60);
    jumpUntil(g, [] { return false; });
    EXPECT_EQ(g.played("sndbrick"), 1);
    EXPECT_EQ(g.world->count<vesk::PotionBox>(), 1u);
    EXPECT_EQ(g.world->count<vesk::Potion>(), 1u);
}

TEST(Blocks, TheBrickShattersIntoFourPiecesAndKnocksOutOneEnemyOnTop) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level().place("obrick", kUnder, kBlockY);
    enemyOn(b, kUnder, 10);
    enemyOn(b, kUnder, 30);
    g.start(b);
    jumpUntil(g, [&] { return g.world->count<vesk::BrickBlock>() == 0; });
    ASSERT_EQ(g.world->count<vesk::BrickBlock>(), 0u);
    EXPECT_EQ(g.hero().vspd, 0);
    EXPECT_EQ(g.played("sndbrick"), 1);
    EXPECT_EQ(g.world->count<vesk::BoxSensor>(), 0u);
    int knocked = 0;
    g.world->each<vesk::Enemy>([&](vesk::Enemy& e) { knocked += e.fate == vesk::Enemy::State::KnockedOut; });
    EXPECT_EQ(knocked, 1) << "of two enemies on the brick, one is knocked out";
    ASSERT_EQ(g.world->count<vesk::Debris>(), 4u);
    g.world->each<vesk::Debris>([&](vesk::Debris& d) {
        // One frame of flight from the middle of the block, fanned out downwards.
        EXPECT_NEAR(std::hypot(d.x - (kUnder + 20), d.y - (kBlockY + 19)), d.speed(), 1e-9);
        EXPECT_GT(d.vspeed, 0);
    });
    g.frames(19);
    EXPECT_EQ(g.world->count<vesk::Debris>(), 4u);
    g.frames(1);
    EXPECT_EQ(g.world->count<vesk::Debris>(), 0u) << "gone 20 frames after the hit";
    // With the brick gone the hero jumps on through where it was.
    g.frames(40);
    g.keyDown(keys::up);
    g.frames(20);
    EXPECT_LT(g.hero().bounds().top, kBlockY);
}

// The hit is the same whichever of the hero and the block steps first in a frame.
TEST(Blocks, AHitDoesNotDependOnWhoStepsFirst) {
    for (bool heroFirst : {true, false}) {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 40);
        if (heroFirst) b.level();
        b.place("obox", kUnder, kBlockY).place("obrick", kUnder + 200, kBlockY);
        if (!heroFirst) b.level();
        g.start(b);
        jumpUntil(g, [&] { return g.world->count<vesk::Potion>() > 0; });
        EXPECT_EQ(g.world->count<vesk::Potion>(), 1u) << heroFirst;
        // Stopped: at most the gravity of a hero stepping after its block is added again.
        EXPECT_GE(g.hero().vspd, 0) << heroFirst;
        EXPECT_LE(g.hero().vspd, 0.4) << heroFirst;
        EXPECT_GE(g.hero().bounds().top, kBlockY + 40) << heroFirst;
    }
}

struct CoinBlockLevel {
    GameWorld g;
    CoinBlockLevel() {
        RoomBuilder b("rlevel3");
        b.ground(0, 40).level().place("ohit", kUnder, kBlockY);
        enemyOn(b, kUnder);
        g.start(b);
    }
    vesk::CoinBlockSensor& sensor() { return *g.world->first<vesk::CoinBlockSensor>(); }
    vesk::CoinBlock& block() { return *g.world->first<vesk::CoinBlock>(); }
    // Jumps into the block and stops in the frame of the hit.
    void hit() {
        int before = sensor().hits;
        jumpUntil(g, [&] { return sensor().hits < before; });
        ASSERT_EQ(sensor().hits, before - 1);
    }
};

TEST(CoinBlock, AHitPushesTheHeroOutAndOnePixelFurtherAndBouncesSixteenFrames) {
    CoinBlockLevel f;
    GameWorld& g = f.g;
    f.hit();
    EXPECT_EQ(g.hero().bounds().top, kBlockY + 42) << "out of the sensor and a pixel more";
    EXPECT_EQ(g.hero().vspd, 0);
    EXPECT_EQ(g.world->first<vesk::Enemy>()->fate, vesk::Enemy::State::KnockedOut);
    EXPECT_EQ(g.played("sndbrick"), 1);
    EXPECT_EQ(g.played("sndcoin"), 1);
    ASSERT_EQ(g.world->count<vesk::PopCoin>(), 1u);
    EXPECT_EQ(g.world->first<vesk::PopCoin>()->x, kUnder + 20);
    EXPECT_TRUE(f.sensor().bouncing);
    // The bounce: half a sine of 18 pixels, block and sensor together.
    std::vector<double> lift;
    for (int i = 0; i < 16; ++i) {
        g.frames(1);
        lift.push_back(kBlockY - f.block().y);
        EXPECT_NEAR(f.sensor().y - f.block().y, 39, 1e-9);
    }
    EXPECT_EQ(lift[0], 0);
    EXPECT_NEAR(lift[1], 18 * std::sin(12 * std::numbers::pi / 180), 1e-9);
    EXPECT_NEAR(lift[7], 18 * std::sin(84 * std::numbers::pi / 180), 1e-9);
    EXPECT_NEAR(lift[8], lift[7], 1e-9);
    EXPECT_EQ(*std::max_element(lift.begin(), lift.end()), lift[7]);
    EXPECT_EQ(lift[15], 0);
    EXPECT_EQ(f.block().y, kBlockY);
    EXPECT_FALSE(f.sensor().bouncing);
    EXPECT_EQ(g.state().coins, 2) << "the pop coin and the bounce's own";
}

TEST(CoinBlock, FiveHitsTenCoinsNoHitWhileItBouncesThenSpent) {
    CoinBlockLevel f;
    GameWorld& g = f.g;
    for (int n = 1; n <= 5; ++n) {
        f.hit();
        EXPECT_EQ(g.played("sndbrick"), n);
        EXPECT_EQ(g.played("sndcoin"), n);
        // Held against the underside all through the bounce, the hero takes no new hit.
        for (int i = 0; i < 16; ++i) {
            g.hero().y = f.sensor().y + 27;
            g.frames(1);
            EXPECT_EQ(f.sensor().hits, 5 - n);
        }
        EXPECT_EQ(f.block().sprite(), g.sprite(n == 5 ? "spotionoff" : "scoinblock"));
        g.frames(40);
    }
    EXPECT_EQ(g.state().coins, 10);
    EXPECT_TRUE(f.sensor().spent);
    jumpUntil(g, [] { return false; });
    EXPECT_EQ(g.played("sndbrick"), 5);
    EXPECT_EQ(g.state().coins, 10);
}

// The coins of a hit: the pop coin counts in the 15th frame after the hit, the bounce's coin in
// the 16th; each keeps its own rule at the hundredth coin.
TEST(CoinBlock, TheHundredthCoinFromAHitByWhichCoinReachesIt) {
    struct Case {
        int coins, lifes;
        int afterPop, lifesAfterPop, heartsAfterPop, oneUps;
        int afterBounce, lifesAfterBounce, heartsAfterBounce;
    };
    const Case cases[] = {
        // The bounce's coin is the hundredth: a life, no sound, the hearts left as they are.
        {98, 3, 99, 3, 1, 0, 0, 4, 1},
        // The pop coin is the hundredth: a life, snd1up, the hearts refilled.
        {99, 3, 0, 4, 3, 1, 1, 4, 3},
        // With 99 lives no life is added by either.
        {98, 99, 99, 99, 1, 0, 0, 99, 1},
        {99, 99, 0, 99, 3, 1, 1, 99, 3},
    };
    for (const Case& c : cases) {
        CoinBlockLevel f;
        GameWorld& g = f.g;
        g.state().coins = c.coins;
        g.state().lives = c.lifes;
        g.state().hearts = 1;
        f.hit();
        g.frames(14);
        EXPECT_EQ(g.state().coins, c.coins) << c.coins << "/" << c.lifes;
        g.frames(1);
        EXPECT_EQ(g.state().coins, c.afterPop) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.state().lives, c.lifesAfterPop) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.state().hearts, c.heartsAfterPop) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.played("snd1up"), c.oneUps) << c.coins << "/" << c.lifes;
        g.frames(1);
        EXPECT_EQ(g.state().coins, c.afterBounce) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.state().lives, c.lifesAfterBounce) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.state().hearts, c.heartsAfterBounce) << c.coins << "/" << c.lifes;
        EXPECT_EQ(g.played("snd1up"), c.oneUps) << "the bounce's coin is silent";
        EXPECT_EQ(g.played("sndcoin"), 1);
    }
}

TEST(Blocks, FarBehindTheCameraBlocksGoAsTerrainDoesAndTheirSensorsWithThem) {
    GameWorld g;
    RoomBuilder b("rlevel3", 4000);
    b.ground(0, 99).level(1500).place("obox", 80, kBlockY).place("ohit", 120, kBlockY).place("ohidden", 160, kBlockY);
    b.place("obrick", 2000, kBlockY);
    g.start(b);
    g.frames(3);
    EXPECT_EQ(g.world->count<vesk::PotionBox>() + g.world->count<vesk::CoinBlock>() + g.world->count<vesk::HiddenBlock>(), 0u);
    EXPECT_EQ(g.world->count<vesk::BrickBlock>(), 1u) << "the brick ahead stays";
    EXPECT_EQ(g.world->count<vesk::BoxSensor>(), 1u);
    EXPECT_EQ(g.world->count<vesk::CoinBlockSensor>(), 0u);
    EXPECT_EQ(g.world->count<vesk::HiddenBlockSensor>(), 0u);
}

// ---- the hidden block -------------------------------------------------------------------------

TEST(HiddenBlock, UnseenAndUntouchableUntilARisingHeroFindsIt) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level().place("ohidden", kUnder, kBlockY);
    g.start(b);
    auto* block = g.world->first<vesk::HiddenBlock>();
    EXPECT_FALSE(block->sprite().valid());
    EXPECT_FALSE(block->hasMask());
    g.frames(2);
    jumpUntil(g, [&] { return g.state().hiddenBlockFound; });
    ASSERT_EQ(g.state().hiddenBlockFound, 1);
    EXPECT_EQ(block->sprite(), g.sprite("shidden"));
    EXPECT_EQ(g.hero().vspd, 0);
    EXPECT_GE(g.hero().bounds().top, kBlockY + 42) << "pushed out of the sensor";
    EXPECT_EQ(g.played("sndbrick"), 1);
    EXPECT_EQ(g.world->count<vesk::HiddenBlockSensor>(), 0u);
    ASSERT_EQ(g.world->count<vesk::Potion>(), 1u);
    vesk::Potion& p = *g.world->first<vesk::Potion>();
    EXPECT_EQ(p.potion, vesk::Potion::Colour::Green);
    EXPECT_EQ(p.x, kUnder + 20);
    // Released inside the top row of the block, it is pushed out on top of it.
    g.framesUntil([&] { return p.released; }, 100);
    g.frames(1);
    EXPECT_EQ(p.y, kBlockY - 1);
    EXPECT_FALSE(p.overlaps(g.world->kinds().of<vesk::HiddenBlock>(), p.x, p.y));
    // Found, it is terrain: the hero lands on it.
    g.world->destroy(p);
    g.hero().y = kBlockY - 100;
    g.frames(40);
    EXPECT_NEAR(g.hero().y, kBlockY - 30, 1e-9);
}

TEST(HiddenBlock, AHeroFallingPastOrStandingInItsSensorDoesNotFindIt) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    // One the hero falls through from above, one hanging so low that the standing hero's body
    // is inside its sensor.
    b.ground(0, 40).level(100, 150).place("ohidden", kUnder, kBlockY).place("ohidden", 280, 320);
    g.start(b);
    g.frames(60);
    EXPECT_NEAR(g.hero().y, vtest::kHeroOnGround, 1e-9) << "fell through the hidden block onto the ground";
    g.keyDown(keys::right);
    g.framesUntil([&] { return g.hero().x > 340; });
    g.keyUp(keys::right);
    EXPECT_EQ(g.state().hiddenBlockFound, 0);
    EXPECT_EQ(g.world->count<vesk::HiddenBlockSensor>(), 2u);
    EXPECT_EQ(g.played("sndbrick"), 0);
}

TEST(HiddenBlock, FoundItStaysAwayAfterADeathAndReturnsAfterACompletionOrTheMenu) {
    GameWorld g;
    RoomBuilder b("rlevel3", 1200);
    // A second hidden block, already in the room when the first is found, can still be found.
    b.ground(0, 29).level().place("ohidden", kUnder, kBlockY).place("ohidden", 280, kBlockY).place("oflag0", 900, 400);
    RoomBuilder next("rlevel4");
    next.ground(0, 40).level().place("ohidden", kUnder, kBlockY);
    g.start({b.room, next.room}, "rlevel3");
    jumpUntil(g, [&] { return g.state().hiddenBlockFound; });
    ASSERT_EQ(g.state().hiddenBlockFound, 1);
    EXPECT_EQ(g.world->count<vesk::HiddenBlockSensor>(), 1u);
    g.frames(60);
    g.keyDown(keys::right);
    g.framesUntil([&] { return g.hero().x >= 300; });
    g.keyUp(keys::right);
    jumpUntil(g, [&] { return g.world->count<vesk::HiddenBlockSensor>() == 0; });
    EXPECT_EQ(g.world->count<vesk::HiddenBlockSensor>(), 0u);
    EXPECT_EQ(g.played("sndbrick"), 2);

    // A death and the level restarted: no hidden block.
    g.state().hearts = 0;
    g.framesUntil([&] { return g.controller().death == vesk::LevelController::DeathStage::MenuShown; });
    g.state().hearts = vesk::GameState::kHearts;  // what the death menu's restart does
    g.world->restartRoom();
    g.world->finishFrame();
    EXPECT_EQ(g.world->count<vesk::HiddenBlock>(), 0u);
    EXPECT_EQ(g.world->count<vesk::HiddenBlockSensor>(), 0u);
    g.frames(10);
    jumpUntil(g, [] { return false; });
    EXPECT_EQ(g.world->count<vesk::Potion>(), 0u);

    // Completed: the next level has its hidden block.
    g.keyDown(keys::right);
    g.framesUntil([&] { return g.world->roomName() == "rlevel4"; }, 3000);
    ASSERT_EQ(g.world->roomName(), "rlevel4");
    EXPECT_EQ(g.state().hiddenBlockFound, 0);
    EXPECT_EQ(g.world->count<vesk::HiddenBlock>(), 1u);
    EXPECT_EQ(g.world->count<vesk::HiddenBlockSensor>(), 1u);
    g.keyUp(keys::right);
    // A death and a completion: an advert as the level starts, which pauses it. Closed by
    // the back key, and the level continued by the next one.
    g.frames(1);
    ASSERT_TRUE(g.ads.showing());
    g.tap(keys::back);
    g.frames(1);
    ASSERT_FALSE(g.ads.showing());
    ASSERT_TRUE(g.world->paused());
    g.tap(keys::back);
    g.frames(1);
    ASSERT_FALSE(g.world->paused());

    // Found there, then the main menu and back: there again.
    jumpUntil(g, [&] { return g.state().hiddenBlockFound; });
    ASSERT_EQ(g.state().hiddenBlockFound, 1);
    g.world->gotoRoom("rmenu");
    g.world->finishFrame();
    g.world->gotoRoom("rlevel4");
    g.world->finishFrame();
    EXPECT_EQ(g.world->count<vesk::HiddenBlock>(), 1u);
}

// ---- the loose brick --------------------------------------------------------------------------

TEST(LooseBrick, BreaksSilentlyWhereItRestsOnTerrainAndHangsInTheAir) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level().place("obrickfall", 400, 360).place("obrickfall", 600, 200);
    g.start(b);
    g.frames(1);
    EXPECT_EQ(g.world->count<vesk::LooseBrick>(), 1u);
    EXPECT_EQ(g.world->first<vesk::LooseBrick>()->y, 200);
    ASSERT_EQ(g.world->count<vesk::Debris>(), 4u);
    g.world->each<vesk::Debris>([](vesk::Debris& d) { EXPECT_NEAR(d.xstart, 420, 1e-9); EXPECT_NEAR(d.ystart, 340, 1e-9); });
    EXPECT_EQ(g.played("sndbrick"), 0);
    g.frames(60);
    EXPECT_EQ(g.world->count<vesk::LooseBrick>(), 1u);
}

}  // namespace
