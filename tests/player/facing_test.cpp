// The hero's facing and pose, from which its picture is chosen: the last way walked, kept
// through jumps, landings, a stomp's bounce and a pause, and turned by a hit.
#include <gtest/gtest.h>

#include "../game/game_world.hpp"
#include "enemies/walkers.hpp"
#include "player/fireball.hpp"

namespace {

using vtest::GameWorld;
using vtest::kHeroOnGround;
using vtest::flatLevel;
namespace keys = rt::keys;
using Facing = vesk::Hero::Facing;
using Pose = vesk::Hero::Pose;

// Left stays held through the start of the jump and is let go in the air, so that no key can
// supply the facing on landing.
TEST(HeroFacing, FollowsTheLastWayWalkedThroughAJumpAndItsLanding) {
    GameWorld g;
    g.start(flatLevel());
    g.frames(2);
    vesk::Hero& h = g.hero();
    EXPECT_EQ(h.facing(), Facing::Right);
    EXPECT_EQ(h.sprite(), g.sprite("s_charr"));
    g.keyDown(keys::left);
    g.frames(3);
    EXPECT_EQ(h.facing(), Facing::Left);
    EXPECT_EQ(h.sprite(), g.sprite("s_charl"));
    g.keyDown(keys::up);
    g.frames(1);
    EXPECT_EQ(h.pose(), Pose::Jumping);
    EXPECT_EQ(h.sprite(), g.sprite("s_charjumpl"));
    g.keyUp(keys::left);
    // The flag drops when the hero lands; the limit of 100 frames only keeps a failed landing from
    // hanging the test.
    g.framesUntil([&] { return !h.jumping; }, 100);
    EXPECT_EQ(h.pose(), Pose::Standing);
    EXPECT_EQ(h.facing(), Facing::Left) << "landed without a key held, it still faces left";
    EXPECT_EQ(h.sprite(), g.sprite("s_charl"));
    // With the fire power the same facing takes the powered picture, and the fireball flies left.
    h.takeFirePower();
    // No frame runs in between: taking the power changes the picture at once.
    EXPECT_EQ(h.sprite(), g.sprite("s_charfirel"));
    g.tap(keys::space);
    // The throw takes the first frame and the fireball starts to move in the second, so its speed
    // can be read only after both.
    g.frames(2);
    const vesk::Fireball* f = g.world->first<vesk::Fireball>();
    ASSERT_NE(f, nullptr);
    EXPECT_LT(f->hspeed, 0);
    g.keyDown(keys::right);
    g.frames(1);
    EXPECT_EQ(h.facing(), Facing::Right);
    EXPECT_EQ(h.sprite(), g.sprite("s_charfirer"));
}

TEST(HeroFacing, AStompBounceKeepsTheFacingAndThePose) {
    GameWorld g;
    // The hero starts in the air at y 250, almost above a beetle whose speed of 0 keeps it there
    // to be landed on.
    g.start(flatLevel(600, 250).place("oenemy1", 596, kHeroOnGround, {{"spd", 0.0}}));
    vesk::Hero& h = g.hero();
    g.keyDown(keys::left);
    // One frame with the key is enough to turn the hero, even in mid-air.
    g.frames(1);
    g.keyUp(keys::left);
    ASSERT_EQ(h.facing(), Facing::Left);
    // The beetle's disappearance marks the stomp, and the checks then see the hero still on its
    // way up from it.
    g.framesUntil([&] { return g.world->count<vesk::Beetle>() == 0; }, 100);
    ASSERT_LT(h.vspd, 0) << "bounced";
    EXPECT_EQ(h.facing(), Facing::Left);
    EXPECT_EQ(h.pose(), Pose::Standing) << "a fall is no jump";
    EXPECT_FALSE(h.jumping);
    EXPECT_EQ(h.sprite(), g.sprite("s_charl"));
}

TEST(HeroFacing, APauseAndItsContinueKeepTheFacing) {
    GameWorld g;
    g.start(flatLevel());
    g.frames(2);
    vesk::Hero& h = g.hero();
    g.keyDown(keys::left);
    g.frames(2);
    // Let go before the pause, so after the continue no held key could set the facing anew.
    g.keyUp(keys::left);
    g.tap(keys::back);
    g.frames(30);
    ASSERT_TRUE(g.world->paused());
    g.tap(keys::back);
    g.frames(2);
    ASSERT_FALSE(g.world->paused());
    // The hero has a speed here although no direction key is held, and the facing stays as it was.
    EXPECT_EQ(h.spd, 4) << "the run after a continue";
    EXPECT_EQ(h.facing(), Facing::Left);
    EXPECT_EQ(h.sprite(), g.sprite("s_charl"));
}

// Of the five cases only standing, facing right and powered together keep the right; changing any
// one of the three turns the hero left.
TEST(HeroFacing, AHitTurnsTheHeroLeftUnlessItStoodFacingRightWithThePower) {
    struct Case {
        Pose pose;
        Facing facing;
        bool powered;
        Facing after;
    };
    const Case cases[] = {
        {Pose::Standing, Facing::Right, false, Facing::Left},
        {Pose::Standing, Facing::Right, true, Facing::Right},
        {Pose::Jumping, Facing::Right, true, Facing::Left},
        {Pose::Standing, Facing::Left, true, Facing::Left},
        {Pose::HoldingThePole, Facing::Right, true, Facing::Left},
    };
    for (const Case& c : cases) {
        GameWorld g;
        g.start(flatLevel());
        g.frames(2);
        vesk::Hero& h = g.hero();
        if (c.powered) h.takeFirePower();
        // Sets the look directly, so that a jump or a pole need not be played out. The power
        // itself was given before, as the look and the hero's own flag have to agree.
        h.setLook(c.pose, c.facing, c.powered);
        // The hit is dealt by a direct call and no frame follows, so everything checked below is
        // what the hit itself has changed.
        ASSERT_TRUE(h.hurt(vesk::Hazard::Beetle));
        EXPECT_EQ(h.facing(), c.after) << static_cast<int>(c.pose) << " " << c.powered;
        EXPECT_EQ(h.pose(), Pose::Standing);
        EXPECT_FALSE(h.firePower);
        // The power is gone with the hit, so even the hero that still faces right wears the plain
        // picture.
        EXPECT_EQ(h.sprite(), g.sprite(c.after == Facing::Right ? "s_charr" : "s_charl"));
    }
}

}  // namespace
