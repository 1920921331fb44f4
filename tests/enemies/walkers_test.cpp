// The walkers: waking in the view, walking and falling, turning at markers, stomps and hurts
// with their guards, fireballs, the pause, the remnants they leave and the main menu's rules.
#include <gtest/gtest.h>

#include "enemy_rooms.hpp"
#include "enemies/remnants.hpp"
#include "enemies/walkers.hpp"
#include "items/pop_coin.hpp"
#include "player/fireball.hpp"
#include "terrain/terrain.hpp"

namespace {

using vesk::Beetle;
using vesk::BeetleRemnant;
using vesk::Enemy;
using vesk::SpikyBall;
using vesk::SpikyRemnant;
using vtest::GameWorld;
using vtest::RoomBuilder;
using vtest::only;
using vtest::flatLevel;

// Checks the beetle and the spiky ball in a stepped world: when they wake, how they move and turn,
// and what the hero, fireballs and menu taps do to them. A walker waits until the view reaches it,
// then walks one pixel a frame unless given another speed. Stomps, burns and knock-outs only mark
// it; its next unpaused step swaps it for a remnant that remembers the kind of defeat. Tests
// therefore stop either at the mark or after the swap, and a pointer to the walker is good only
// until the swap.
constexpr double kOnGround = vtest::kEnemyOnGround;
constexpr double kTurnRight = -1;  // `turn` 1, the default, walks left

// ---- waking, walking, falling --------------------------------------------------------------

TEST(Walkers, WakeOnlyStrictlyInsideTheViewOrHalfAWidthBeyondItsRightEdge) {
    // The view spans x 0 to 854 and does not move (the hero stands at 100); a walker is 40 wide.
    const struct {
        double x;
        // The limits themselves, 0 and 874, do not wake a walker; 874 is the view's 854 plus half
        // a walker's width, 20.
        bool wakes;
    } cases[] = {{0, false}, {0.5, true}, {400, true}, {873.5, true}, {874, false}, {1200, false}};
    for (const auto& c : cases) {
        GameWorld g;
        g.start(flatLevel().place("oenemy2", c.x, kOnGround));
        SpikyBall& w = only<SpikyBall>(g);
        g.frames(1);
        EXPECT_EQ(w.active(), c.wakes) << "x " << c.x;
        EXPECT_EQ(w.x, c.x) << "it does not move in the frame it wakes";
        g.frames(30);
        EXPECT_EQ(w.active(), c.wakes) << "x " << c.x;
        // One pixel a frame to the left. The walker from 0.5 ends at -29.5, outside the waking
        // range, and is still active: waking is not undone.
        EXPECT_EQ(w.x, c.wakes ? c.x - 30 : c.x) << "x " << c.x;
    }
}

TEST(Walkers, AWaitingWalkerHangsInTheAirUntilItWakes) {
    GameWorld g;
    g.start(flatLevel().place("oenemy1", 1000, 200));
    Beetle& w = only<Beetle>(g);
    // x 1000 lies past the waking limit of 874, so the walker stays asleep, and nothing pulls it
    // down, for all 40 frames.
    g.frames(40);
    EXPECT_EQ(w.y, 200);
    EXPECT_FALSE(w.active());
    w.activity = Enemy::Activity::Active;  // as the menu's parade wakes the walkers it makes
    g.frames(5);
    EXPECT_GT(w.y, 200);
}

TEST(Walkers, OffALedgeTheBeetleDropsStraightAndTheSpikyBallDriftsOn) {
    // Ground up to x 640; both walk right towards its end.
    for (bool beetle : {true, false}) {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 15).level();
        b.place(beetle ? "oenemy1" : "oenemy2", 600, kOnGround, {{"turn", kTurnRight}});
        g.start(b);
        Enemy& w = only<Enemy>(g);
        // It walks on while any part of its mask still rests on the ledge (its mask reaches 16
        // pixels to the left of its x).
        g.framesUntil([&] { return w.y > kOnGround; }, 100);
        // At 656 the left end of the mask is at 656 - 16 = 640, just off the ground, so this is
        // the first frame in which it falls.
        const double edgeX = w.x;
        EXPECT_EQ(edgeX, 656) << (beetle ? "beetle" : "spiky ball");
        g.frames(10);
        // The beetle stops walking once it has no footing; the spiky ball keeps its one pixel a
        // frame, 10 in ten frames.
        EXPECT_EQ(w.x, beetle ? edgeX : edgeX + 10) << (beetle ? "beetle" : "spiky ball");
        EXPECT_GT(w.y, kOnGround + 40);
    }
}

TEST(Walkers, LandAndWalkOn) {
    GameWorld g;
    g.start(flatLevel().place("oenemy1", 600, 300));
    Beetle& w = only<Beetle>(g);
    const rt::KindId terrain = g.world->kinds().of<vesk::Terrain>();
    // Asking for an overlap one pixel lower finds the ground under the walker while the walker
    // itself only rests on it.
    g.framesUntil([&] { return w.overlaps(terrain, w.x, w.y + 1); }, 100);
    EXPECT_EQ(w.x, 600) << "it does not walk while it falls";
    EXPECT_NEAR(w.y, kOnGround, 1);
    g.frames(10);
    EXPECT_EQ(w.x, 590);
}

TEST(Walkers, TurnInEveryFrameOnAMarkerButTheBeetleNotInTheAir) {
    struct Case {
        const char* kind;
        double y;  // on the ground, or in the air beside the marker's middle
        bool turns;
    };
    const Case cases[] = {{"oenemy1", kOnGround, true}, {"oenemy2", kOnGround, true}, {"oenemy1", 200, false},
                          {"oenemy2", 200, true}};
    for (const Case& c : cases) {
        GameWorld g;
        RoomBuilder b = flatLevel();
        // A walker that stands still inside one marker (each marker it overlaps turns it once).
        b.place("ocollisionenemy", 580, c.y - 20).place(c.kind, 600, c.y, {{"spd", 0.0}});
        g.start(b);
        // The heading is read through Walker; the cast holds because both kinds in the table are
        // walkers.
        auto& w = static_cast<vesk::Walker&>(only<Enemy>(g));
        std::vector<double> turns;
        for (int i = 0; i < 4; ++i) {
            g.frames(1);
            turns.push_back(vesk::Walker::turnNumber(w.heading));
            if (c.y < kOnGround) w.y = c.y;  // keep it in the air
        }
        // A walker starts with turn 1, facing left. A turn in each frame gives -1, 1, -1, 1; no
        // turn leaves four 1s.
        const std::vector<double> flipping{-1, 1, -1, 1}, steady{1, 1, 1, 1};
        EXPECT_EQ(turns, c.turns ? flipping : steady) << c.kind << " at y " << c.y;
    }
}

TEST(Walkers, WalkBetweenTwoMarkersWithoutChangingTheirPicture) {
    GameWorld g;
    RoomBuilder b = flatLevel();
    b.place("ocollisionenemy", 400, 360).place("ocollisionenemy", 680, 360).place("oenemy1", 600, kOnGround);
    g.start(b);
    Beetle& w = only<Beetle>(g);
    const rt::SpriteId look = w.sprite();
    double lo = w.x, hi = w.x;
    // From 600 it walks 145 pixels to 455, then 210 from one turning point to the other, so 800
    // frames bring it to each marker more than once.
    for (int i = 0; i < 800; ++i) {
        g.frames(1);
        lo = std::min<double>(lo, w.x);
        hi = std::max<double>(hi, w.x);
    }
    // It turns in the first frame its mask (16 pixels either side) overlaps a marker.
    EXPECT_EQ(lo, 440 + 16 - 1);
    // At 664 the mask ends exactly at the marker's edge, 680, which is no overlap; at 665 it is
    // one pixel in and the walker turns.
    EXPECT_EQ(hi, 680 - 16 + 1);
    EXPECT_EQ(w.sprite(), look);
}

// ---- the hero and the walkers -----------------------------------------------------------------

TEST(Walkers, FallingOntoTheBeetleStompsItAndItsFlatRemnantFadesWhereItLay) {
    GameWorld g;
    g.start(flatLevel(600, 250).place("oenemy1", 600, kOnGround, {{"spd", 0.0}}));
    // Waits for the swap, which comes a frame after the stomp, so the exact bounce speed may have
    // changed and only its sign is checked below.
    g.framesUntil([&] { return g.world->count<Beetle>() == 0; }, 100);
    EXPECT_EQ(g.played("sndhit"), 1);
    EXPECT_EQ(g.played("sndhit1"), 0);
    EXPECT_EQ(g.state().hearts, 3);
    EXPECT_LT(g.hero().vspd, 0) << "bounced";
    BeetleRemnant& r = only<BeetleRemnant>(g);
    EXPECT_EQ(r.defeat, vesk::Enemy::State::Stomped);
    EXPECT_EQ(r.sprite(), g.sprite("senemy1flat"));
    EXPECT_EQ(r.x, 600);
    EXPECT_EQ(r.y, kOnGround);
    g.frames(10);
    EXPECT_NEAR(r.alpha, 0, 1e-9);
    g.frames(100);
    EXPECT_EQ(g.world->count<BeetleRemnant>(), 1u) << "it lies there, unseen, until the room ends";
    EXPECT_EQ(r.y, kOnGround);
    EXPECT_EQ(g.state().hearts, 3) << "a remnant hurts nobody";
}

TEST(Walkers, TheStompBouncesTheHeroAtFivePixelsPerFrame) {
    GameWorld g;
    g.start(flatLevel(600, 250).place("oenemy1", 600, kOnGround, {{"spd", 0.0}}));
    Beetle& w = only<Beetle>(g);
    // Stops at the mark, before another frame can change the bounce speed.
    g.framesUntil([&] { return w.defeated(); }, 100);
    EXPECT_EQ(g.hero().vspd, -5);
}

TEST(Walkers, TheHeroPassingUpwardAboveTheLineNeitherStompsNorIsHurt) {
    GameWorld g;
    g.start(flatLevel(600, 350).place("oenemy1", 600, kOnGround, {{"spd", 0.0}}));
    Beetle& w = only<Beetle>(g);
    // The hero must start above the line, where a falling speed is all that is missing for a
    // stomp; otherwise the test could pass for the wrong reason.
    ASSERT_TRUE(w.heroAbove(g.hero()));
    // Rising out of the beetle's top: above it, overlapping it, not falling.
    g.hero().vspd = -3;
    // Without gravity the hero climbs a steady 3 pixels a frame, 9 in all, and does not begin to
    // fall.
    g.hero().grav = 0;
    g.frames(3);
    // The two must still overlap after the climb, or the missing stomp and hurt would prove
    // nothing.
    ASSERT_TRUE(g.hero().overlaps(g.world->kinds().of<Beetle>(), g.hero().x, g.hero().y));
    EXPECT_FALSE(w.defeated());
    EXPECT_EQ(g.state().hearts, 3);
    EXPECT_EQ(g.played("sndhit"), 0);
}

TEST(Walkers, ATouchFromTheSideIsAHeartHitWithItsSound) {
    for (const char* kind : {"oenemy1", "oenemy2"}) {
        GameWorld g;
        g.start(flatLevel(400).place(kind, 440, kOnGround));
        g.framesUntil([&] { return g.state().hearts < 3; }, 60);
        EXPECT_EQ(g.state().hearts, 2) << kind;
        EXPECT_EQ(g.played("sndhit1"), 1) << kind;
        EXPECT_EQ(g.hero().graceLeft, 120) << kind;
        EXPECT_EQ(g.hero().sprite(), g.sprite("s_charl")) << kind;
        // Half of the 120 frames of grace, so the hero is still blinking when the hearts are
        // counted again.
        g.frames(60);
        EXPECT_EQ(g.state().hearts, 2) << kind << ": not again while the hero blinks";
    }
}

TEST(Walkers, LandingOnTheSpikyBallHurtsAndDoesNotBounce) {
    GameWorld g;
    g.start(flatLevel(600, 250).place("oenemy2", 600, kOnGround, {{"spd", 0.0}}));
    g.framesUntil([&] { return g.state().hearts < 3; }, 100);
    EXPECT_EQ(g.state().hearts, 2);
    // A stomp would have set -5; a speed above 0 means that the fall went on.
    EXPECT_GT(g.hero().vspd, 0) << "no bounce";
    EXPECT_EQ(g.played("sndhit"), 0);
    EXPECT_FALSE(only<SpikyBall>(g).defeated());
}

TEST(Walkers, HurtOnlyAVulnerableHeroWhileTheGameRuns) {
    struct Case {
        const char* what;
        double timelife, restart;
        bool paused, hurts;
    };
    const Case cases[] = {{"vulnerable", 0, 0, false, true},
                          {"blinking", 5, 0, false, false},
                          {"dying", 0, 1, false, false},
                          {"paused", 0, 0, true, false}};
    for (const char* kind : {"oenemy1", "oenemy2"}) {
        for (const Case& c : cases) {
            GameWorld g;
            g.start(flatLevel(400).place(kind, 420, kOnGround, {{"spd", 0.0}}));
            // The state is set before the first frame because the walker at 420 already touches
            // the hero at 400.
            g.hero().graceLeft = c.timelife;
            g.hero().dying = c.restart != 0;
            if (c.paused) g.world->pause();
            g.frames(1);
            EXPECT_EQ(g.state().hearts, c.hurts ? 2 : 3) << kind << ", " << c.what;
            EXPECT_EQ(g.played("sndhit1"), c.hurts ? 1 : 0) << kind << ", " << c.what;
        }
    }
}

TEST(Walkers, AStompedBeetleHurtsNobodyAndAPausedOneCannotBeStomped) {
    // Hurt guards come after the stomp test: a hero coming down while paused is not hurt.
    GameWorld g;
    g.start(flatLevel(600, 336).place("oenemy1", 600, kOnGround, {{"spd", 0.0}}));
    g.world->pause();
    g.hero().vspd = 2;  // the pause stopped the hero; it is falling all the same
    g.frames(1);
    Beetle& w = only<Beetle>(g);
    EXPECT_TRUE(w.defeated()) << "the stomp has no pause guard";
    // The stomp is settled first, so the same contact does not go on to a hurt.
    EXPECT_EQ(g.state().hearts, 3);
    // The mark is set, but the swap belongs to the walker's step, which the pause holds back.
    g.frames(5);
    EXPECT_EQ(g.world->count<Beetle>(), 1u) << "paused: not replaced yet";
    g.world->resume();
    g.frames(1);
    EXPECT_EQ(g.world->count<Beetle>(), 0u);
    EXPECT_EQ(g.world->count<BeetleRemnant>(), 1u);
}

TEST(Walkers, TwoWalkersTouchingTheHeroInOneFrameCostOneHeart) {
    GameWorld g;
    // One walker on either side of the hero, 20 pixels away, so both touch it in the first frame.
    g.start(flatLevel(400).place("oenemy1", 380, kOnGround, {{"spd", 0.0}}).place("oenemy2", 420, kOnGround, {{"spd", 0.0}}));
    g.frames(1);
    EXPECT_EQ(g.state().hearts, 2);
    EXPECT_EQ(g.played("sndhit1"), 1);
}

// ---- fireballs and knock-outs -------------------------------------------------------------------

TEST(Walkers, AFireballKnocksAWalkerOutWithOnePopCoinAndItTumblesAway) {
    for (const char* kind : {"oenemy1", "oenemy2"}) {
        GameWorld g;
        g.start(flatLevel().place(kind, 600, kOnGround, {{"spd", 0.0}}));
        g.world->create<vesk::Fireball>(560, kOnGround)->launch(vesk::Hero::kFireSpeed);
        // Counting Enemy covers both kinds; zero means that the walker has been swapped for its
        // remnant.
        g.framesUntil([&] { return g.world->count<Enemy>() == 0; }, 30);
        EXPECT_EQ(g.world->count<vesk::Fireball>(), 0u) << kind;
        EXPECT_EQ(g.world->count<vesk::PopCoin>(), 1u) << kind;
        EXPECT_EQ(g.played("sndhit") + g.played("sndhit1") + g.played("sndturtle2"), 0) << kind;
        // Only one kind was placed, so one of the two lookups finds the remnant, and the base
        // pointer serves for both.
        vesk::Remnant* r = g.world->first<BeetleRemnant>();
        if (!r) r = g.world->first<SpikyRemnant>();
        ASSERT_NE(r, nullptr) << kind;
        EXPECT_EQ(r->defeat, vesk::Enemy::State::KnockedOut) << kind;
        EXPECT_EQ(r->sprite(), g.sprite(std::string(kind) == "oenemy1" ? "senemy1out" : "senemy2out")) << kind;
        EXPECT_EQ(r->vspeed, -5) << kind << ": a hop first";
        const double y0 = r->y;
        // The turn takes 20 frames to reach 180, and the five frames further down show that it
        // stops there.
        g.frames(20);
        EXPECT_EQ(r->imageAngle(), 180) << kind << ": upside down after 20 frames";
        g.frames(5);
        EXPECT_EQ(r->imageAngle(), 180) << kind;
        EXPECT_LT(r->y, y0 + 40) << kind << ": it rose before it fell";
        // The remnant is about to be destroyed, so its handle is kept and r is not used after the
        // wait.
        const rt::Handle h = r->handle();
        g.framesUntil([&] { return g.world->get(h) == nullptr; }, 200);
        EXPECT_EQ(g.world->get(h), nullptr) << kind << ": gone below the room";
    }
}

TEST(Walkers, BurntInTheFrameOfItsStompTheBeetleGivesOneCoinAndTumbles) {
    GameWorld g;
    g.start(flatLevel(600, 336).place("oenemy1", 600, kOnGround, {{"spd", 0.0}}));
    g.hero().vspd = 2;
    // Two fireballs reach the beetle in the frame the hero comes down on it.
    g.world->create<vesk::Fireball>(580, kOnGround)->launch(0);
    // Launched at speed 0, the two stay 20 pixels to either side of the beetle, so neither arrives
    // before the other.
    g.world->create<vesk::Fireball>(620, kOnGround)->launch(0);
    g.frames(1);
    EXPECT_EQ(g.played("sndhit"), 1) << "stomped";
    // The second fireball is spent as well but brings no second coin.
    EXPECT_EQ(g.world->count<vesk::PopCoin>(), 1u);
    EXPECT_EQ(g.world->count<vesk::Fireball>(), 0u);
    g.frames(1);
    // The burn wins over the stomp: with both in one frame the beetle tumbles instead of lying
    // flat.
    EXPECT_EQ(only<BeetleRemnant>(g).defeat, vesk::Enemy::State::KnockedOut);
}

TEST(Walkers, KnockedOutFromOutsideTheyBecomeARemnantOnTheirNextStep) {
    GameWorld g;
    g.start(flatLevel().place("oenemy2", 600, kOnGround));
    SpikyBall& w = only<SpikyBall>(g);
    g.frames(2);
    w.knockOut();  // a brick or a rock
    // knockOut only marks the walker; this step makes the swap.
    g.frames(1);
    EXPECT_EQ(g.world->count<SpikyBall>(), 0u);
    EXPECT_EQ(only<SpikyRemnant>(g).defeat, vesk::Enemy::State::KnockedOut);
    // The coin comes with a fireball, not with the knock-out itself.
    EXPECT_EQ(g.world->count<vesk::PopCoin>(), 0u);
}

TEST(Walkers, WhilePausedTheyNeitherWalkNorTurnIntoRemnants) {
    GameWorld g;
    g.start(flatLevel().place("oenemy1", 600, kOnGround));
    Beetle& w = only<Beetle>(g);
    g.frames(5);
    g.world->pause();
    const double x = w.x;
    // The mark is accepted during the pause, but nothing acts on it until the game resumes.
    w.knockOut();
    g.frames(20);
    EXPECT_EQ(w.x, x);
    EXPECT_EQ(g.world->count<Beetle>(), 1u);
    g.world->resume();
    g.frames(1);
    EXPECT_EQ(g.world->count<Beetle>(), 0u);
    EXPECT_EQ(only<BeetleRemnant>(g).defeat, vesk::Enemy::State::KnockedOut);
}

TEST(Walkers, AreNotRemovedForBeingLeftBehindOrFallingOutOfTheRoom) {
    GameWorld g;
    RoomBuilder b("rlevel3", 4000);
    // A pit from x 520 to 800 under the spiky ball.
    b.ground(0, 12).ground(20, 99).level().place("oenemy1", 300, kOnGround, {{"spd", 0.0}});
    b.place("oenemy2", 660, kOnGround, {{"spd", 0.0}});
    g.start(b);
    // Both must be awake before the camera leaves, since a waiting walker would hang in the air
    // instead of falling.
    g.frames(5);
    g.world->view().x = 2000;  // the camera far ahead
    g.frames(300);
    EXPECT_EQ(g.world->count<Enemy>(), 2u);
    // With speed 0 the spiky ball drops straight into the pit, and after 300 frames it is still
    // counted, over 1000 pixels below the room.
    EXPECT_GT(only<SpikyBall>(g).y, g.world->roomHeight() + 1000);
}

TEST(Walkers, WearTheirHalloweenPictures) {
    GameWorld g;
    g.start(flatLevel());
    g.state().holiday = vesk::kHalloween;
    // The room is started again so that it begins with the holiday already set.
    g.world->restartRoom();
    g.world->finishFrame();
    EXPECT_EQ(g.world->create<Beetle>(500, kOnGround)->sprite(), g.sprite("senemy1hall"));
    EXPECT_EQ(g.world->create<SpikyBall>(600, kOnGround)->sprite(), g.sprite("senemy2hall"));
    // Called directly, without a hero, as only the remnant's picture matters here.
    g.world->first<Beetle>()->stomp();
    g.frames(1);
    EXPECT_EQ(only<BeetleRemnant>(g).sprite(), g.sprite("senemy1hallflat"));
}

// ---- the main menu -----------------------------------------------------------------------------

TEST(Walkers, InTheMenuATapKnocksOneOutAndTheRoomsEndRemovesThem) {
    GameWorld g;
    g.start();
    g.enter("rmenu");
    ASSERT_EQ(g.world->roomName(), "rmenu");
    const double right = g.world->roomWidth();
    SpikyBall* tapped = g.world->create<SpikyBall>(300, 200);
    // Walkers are removed once more than 20 past the room's width. From 18 past it, two frames at
    // one pixel each bring this one to 20, which is not yet over.
    SpikyBall* leaving = g.world->create<SpikyBall>(right + 18, 200);
    tapped->activity = leaving->activity = Enemy::Activity::Active;
    leaving->heading = vesk::Facing::Right;
    // The tapped walker is destroyed within the next frame, so it is followed by its handle.
    const rt::Handle tappedHandle = tapped->handle();
    g.world->input().mouseDown(300, 200);  // (a release would start the game)
    g.frames(1);
    // Knocked out by the press, it became its remnant in the same frame's Step.
    EXPECT_EQ(g.world->get(tappedHandle), nullptr);
    g.frames(1);
    EXPECT_EQ(g.world->count<SpikyRemnant>(), 1u);
    EXPECT_EQ(g.world->count<vesk::PopCoin>(), 0u);
    EXPECT_EQ(g.played("sndhit") + g.played("sndhit1") + g.played("sndturtle2"), 0);
    // Removed once past the room's width + 20, in every state: paused too.
    EXPECT_EQ(g.world->count<SpikyBall>(), 1u) << "at x " << leaving->x;
    g.world->pause();
    // One pixel over the limit, set by hand because a paused walker does not get there by walking.
    leaving->x = right + 21;
    g.frames(1);
    EXPECT_EQ(g.world->count<SpikyBall>(), 0u);
}

TEST(Walkers, OutsideTheMenuATapDoesNothing) {
    GameWorld g;
    g.start(flatLevel().place("oenemy2", 600, kOnGround));
    // The press lands on the walker itself, so a miss cannot be the reason that nothing happens.
    g.world->input().mouseDown(600, kOnGround);
    g.frames(1);
    EXPECT_FALSE(only<SpikyBall>(g).defeated());
}

}  // namespace
