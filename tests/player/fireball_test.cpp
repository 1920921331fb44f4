// The fireball: where the hero throws it, its arc to the pixel, where terrain ends it, its
// flight past the view, the pause; the touch buttons held together and the fire button; and
// what falling out of the level costs.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>

#include "../game/game_world.hpp"
#include "enemies/walkers.hpp"
#include "items/pop_coin.hpp"
#include "enemies/remnants.hpp"
#include "player/fireball.hpp"
#include "player/touch_controls.hpp"

namespace {

using vesk::Fireball;
using vtest::GameWorld;
using vtest::RoomBuilder;
namespace keys = rt::keys;

using vtest::kHeroOnGround;

// A level whose hero has the fire power from the start.
void startPowered(GameWorld& g, RoomBuilder b) {
    g.start(std::move(b));
    g.state().firePower = true;
    g.world->restartRoom();
    g.world->finishFrame();
    ASSERT_EQ(g.hero().firePower, 1);
}

using vtest::flatLevel;

Fireball* throwOne(GameWorld& g) {
    g.tap(keys::space);
    g.frames(1);
    return g.world->first<Fireball>();
}

TEST(Fireball, FliesItsArcToThePixelAndEndsWhereItMeetsTheGround) {
    GameWorld g;
    startPowered(g, flatLevel());
    Fireball* f = throwOne(g);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(g.played("sndfirechar"), 1);
    // From the hand: 20 ahead of the hero, 5 above its centre; it flies from the next frame.
    const double x0 = 100 + 20, y0 = kHeroOnGround - 5;
    EXPECT_EQ(f->x, x0);
    EXPECT_EQ(f->y, y0);
    const rt::Handle h = f->handle();
    const double heights[] = {-3.8, -7.2, -10.0, -12.0, -13.0, -12.8, -11.2, -8.0, -3.0, 4.0, 11.2, 18.6, 26.2};
    int frame = 0;
    for (double dy : heights) {
        g.frames(1);
        ++frame;
        ASSERT_NE(g.world->get(h), nullptr) << "frame " << frame;
        EXPECT_NEAR(f->y - y0, dy, 1e-9) << "frame " << frame;
        EXPECT_NEAR(f->x - x0, 7.0 * frame, 1e-9) << "frame " << frame;
    }
    // Its mask reaches 5 below its centre: the next step down would enter the ground.
    g.frames(1);
    EXPECT_EQ(g.world->get(h), nullptr) << "spent on the ground, no bounce";
}

TEST(Fireball, LeavesTheWayThePoweredPictureFacesAndHigherWhileRising) {
    GameWorld g;
    startPowered(g, flatLevel(400));
    g.keyDown(keys::left);
    g.frames(1);
    g.keyUp(keys::left);
    ASSERT_EQ(g.hero().sprite(), g.sprite("s_charfirel"));
    Fireball* left = throwOne(g);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->x, g.hero().x - 20);
    g.frames(1);
    EXPECT_EQ(left->hspeed, -7);

    // Rising: the fireball leaves from y - 5 + 2 * vspd, as the hero was before its move.
    g.keyDown(keys::up);
    g.frames(12);  // past the cool-down, rising
    const double y = g.hero().y, vspd = g.hero().vspd;
    ASSERT_LT(vspd, 0);
    g.tap(keys::space);
    g.frames(1);
    ASSERT_EQ(g.played("sndfirechar"), 2);
    Fireball* high = nullptr;
    g.world->each<Fireball>([&](Fireball& fb) { high = std::addressof(fb); });  // the newest
    ASSERT_NE(high, nullptr);
    EXPECT_NEAR(high->y, y - 5 + 2 * vspd, 1e-9);
    EXPECT_LT(high->y, y - 5);
}

TEST(Fireball, WithoutThePowerTheFireKeyThrowsNothing) {
    GameWorld g;
    g.start(flatLevel());
    g.tap(keys::space);
    g.frames(1);
    EXPECT_EQ(g.world->count<Fireball>(), 0u);
    EXPECT_EQ(g.played("sndfirechar"), 0);
}

TEST(Fireball, IsSpentOnAWallAhead) {
    GameWorld g;
    RoomBuilder b = flatLevel();
    b.tile(5, 9).tile(5, 8);  // a wall from x 200 to 240
    startPowered(g, std::move(b));
    Fireball* f = throwOne(g);
    const rt::Handle h = f->handle();
    double farthest = 0;
    for (int i = 0; i < 20 && g.world->get(h); ++i) {
        farthest = f->x;
        g.frames(1);
    }
    EXPECT_EQ(g.world->get(h), nullptr);
    EXPECT_LT(farthest + 5, 200) << "it never enters the wall";
}

TEST(Fireball, PastTheViewItFallsThroughTheGroundAndStillKnocksOutWhatItMeets) {
    // The room ends at x 1000, so the view stops at 146 to 1000 and the hero throws from 960.
    auto run = [](bool withWalker, double wx, double wy, int frames, GameWorld& g) {
        RoomBuilder b = flatLevel({.width = 1000, .heroX = 960});
        if (withWalker) b.place("oenemy1", wx, wy);  // beyond the view: it waits where it hangs
        startPowered(g, std::move(b));
        g.frames(1);
        const rt::Handle h = throwOne(g)->handle();
        g.frames(frames);
        return h;
    };
    GameWorld plain;
    const rt::Handle h = run(false, 0, 0, 25, plain);
    Fireball* f = plain.world->get<Fireball>(h);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->pastTheView);
    EXPECT_GT(f->y, 400 + 20) << "below the surface";
    const double gravity = f->gravity;
    plain.frames(5);
    EXPECT_EQ(f->gravity, gravity) << "its gravity no longer grows";
    EXPECT_GT(f->vspeed, 5) << "nor is its fall capped";

    GameWorld g;
    run(true, f->x, f->y, 30, g);
    EXPECT_EQ(g.world->count<Fireball>(), 0u);
    EXPECT_EQ(g.world->count<vesk::Beetle>(), 0u);
    EXPECT_EQ(g.world->count<vesk::BeetleRemnant>(), 1u);
    EXPECT_EQ(g.state().coins + static_cast<int>(g.world->count<vesk::PopCoin>()), 1) << "one pop coin";
}

TEST(Fireball, IsRemovedOnceItHasFallenOutOfTheLevel) {
    // Thrown right past the view's edge (it falls through the ground) and thrown left over a
    // pit (nothing stops it): both are gone once well below the room, not before.
    struct Case {
        const char* what;
        RoomBuilder room;
        int key;
    };
    RoomBuilder pit("rlevel3", 2000);
    pit.ground(0, 4).ground(13, 49).level(560);
    Case cases[] = {{"past the view", flatLevel({.width = 1000, .heroX = 960}), keys::right}, {"left over a pit", std::move(pit), keys::left}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWorld g;
        startPowered(g, std::move(c.room));
        g.keyDown(c.key);  // face that way
        g.frames(2);
        g.keyUp(c.key);
        const rt::Handle h = throwOne(g)->handle();
        // Where it was in its last two frames.
        double before = 0, last = 0;
        for (int f = 0; f < 600 && g.world->get<Fireball>(h); ++f) {
            before = last;
            last = g.world->get<Fireball>(h)->y;
            g.frames(1);
        }
        EXPECT_EQ(g.world->get<Fireball>(h), nullptr);
        EXPECT_GT(last, 480 + Fireball::kGoneBelow) << "removed only once it was that far below the room";
        EXPECT_LE(before, 480 + Fireball::kGoneBelow) << "and as soon as it was";
    }
}

TEST(Fireball, ThePauseHoldsItAndContinueLetsItFlyOnAsItWas) {
    GameWorld plain, paused;
    for (GameWorld* g : {&plain, &paused}) startPowered(*g, flatLevel());
    Fireball* a = throwOne(plain);
    Fireball* b = throwOne(paused);
    plain.frames(3);
    paused.frames(3);
    paused.world->pause();
    const double x = b->x, y = b->y;
    paused.frames(30);
    EXPECT_TRUE(b->held);
    EXPECT_EQ(b->x, x);
    EXPECT_EQ(b->y, y);
    paused.world->resume();
    for (int i = 0; i < 6; ++i) {
        plain.frames(1);
        paused.frames(1);
        EXPECT_EQ(b->x, a->x);
        EXPECT_EQ(b->y, a->y);
    }
}

// ---- the touch buttons -------------------------------------------------------------------------

TEST(TouchControls, TwoFingersRunAndJumpAtOnce) {
    GameWorld g;
    g.start(flatLevel(400));
    g.world->input().touchDown(1, 200, 430);  // the right button
    g.world->input().touchDown(2, 800, 460);  // the jump button
    g.frames(1);
    EXPECT_EQ(g.hero().x, 400 + 3.5);
    EXPECT_EQ(g.hero().jumping, 1);
    g.frames(5);
    EXPECT_EQ(g.hero().x, 400 + 6 * 3.5);
    g.world->input().touchUp(2);  // the jump released: cut short, the run goes on
    g.frames(1);
    EXPECT_EQ(g.hero().jumpReleased, 1);
    EXPECT_EQ(g.hero().x, 400 + 7 * 3.5);
}

TEST(TouchControls, TheFireButtonThrowsOnlyWithThePower) {
    for (bool powered : {false, true}) {
        GameWorld g;
        if (powered)
            startPowered(g, flatLevel());
        else
            g.start(flatLevel());
        g.frames(1);
        const auto* button = g.world->first<vesk::FireButton>();
        EXPECT_EQ(button->alpha, powered ? 0.5 : 0) << "shown only with the power";
        g.world->input().touchDown(1, 760, 330);
        g.frames(1);
        g.world->input().touchUp(1);
        EXPECT_EQ(g.world->count<Fireball>(), powered ? 1u : 0u);
    }
}

// ---- falling out --------------------------------------------------------------------------------

TEST(HurtRules, FallingOutOfTheLevelEndsTheLifeButTakesNeitherThePowerNorGivesAGracePeriod) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(10, 49).level(100, 300);  // nothing under the hero
    startPowered(g, std::move(b));
    g.framesUntil([&] { return g.state().hearts == 0; });
    EXPECT_EQ(g.played("sndhit1"), 1);
    EXPECT_EQ(g.hero().firePower, 1);
    EXPECT_EQ(g.state().firePower, 1);
    EXPECT_EQ(g.hero().graceLeft, 0);
    EXPECT_EQ(g.hero().sprite(), g.sprite("s_chardie"));
    g.frames(20);
    EXPECT_EQ(g.played("sndhit1"), 1) << "once: the death freeze stops the hero's Step";
}

}  // namespace
