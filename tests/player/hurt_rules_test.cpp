// The hurt rules, row by row, with the numbers of the rules: what each hazard's hit costs,
// whether it sounds, and which of the hero's states shield it from that hazard.
#include <gtest/gtest.h>

#include "../game/game_world.hpp"
#include "player/hurt_rules.hpp"

namespace {

using vesk::Hazard;
using vtest::GameWorld;

enum Cost { Heart, Life, AllHearts };

struct Row {
    Hazard hazard;
    Cost cost;
    bool sound;       // sndhit1 with the hit
    bool dyingSafe;   // a hero in the death sequence is not hurt
    bool graceSafe;   // a blinking hero is not hurt
    bool pauseSafe;   // nothing hurts while the level is paused but the hero's own fall
};

const Row kRows[] = {
    {Hazard::Beetle, Heart, true, true, true, true},
    {Hazard::SpikyBall, Heart, true, true, true, true},
    {Hazard::Turtle, Heart, true, true, true, true},
    {Hazard::SteelTurtle, Heart, true, true, true, true},
    {Hazard::SlidingShell, Heart, true, true, true, true},
    {Hazard::Boss, Heart, true, true, true, true},
    {Hazard::BossFire, Heart, false, true, true, true},
    {Hazard::Fish, Heart, true, true, true, true},
    {Hazard::FireBar, Heart, true, false, true, true},
    {Hazard::ShatteringRock, Heart, false, false, true, true},
    {Hazard::SettlingRockFalling, Life, false, false, true, true},
    {Hazard::SettlingRockLanding, Life, false, false, true, true},
    {Hazard::Boulder, Life, false, false, true, true},
    {Hazard::FallOut, AllHearts, true, false, false, false},
};

struct Hurt : GameWorld {
    Hurt() {
        start(vtest::flatLevel());
        frames(2);
        state().hearts = 3;
        state().lives = 2;
        hero().firePower = true;
        state().firePower = true;
    }
};

TEST(HurtRules, EachHazardCostsWhatItsRowSaysWithItsSound) {
    ASSERT_EQ(vesk::hurtRules().size(), std::size(kRows));
    for (const Row& r : kRows) {
        const char* name = vesk::hurtRule(r.hazard).name;
        Hurt g;
        EXPECT_TRUE(g.hero().hurt(r.hazard)) << name;
        EXPECT_EQ(g.state().hearts, r.cost == Heart ? 2 : r.cost == Life ? 3 : 0) << name;
        EXPECT_EQ(g.state().lives, r.cost == Life ? 1 : 2) << name;
        EXPECT_EQ(g.played("sndhit1"), r.sound ? 1 : 0) << name;
        // A heart or a life takes the fire power and starts the 120 frames of grace; the fall
        // out of the level does neither.
        const bool hit = r.cost != AllHearts;
        EXPECT_EQ(g.hero().firePower, hit ? 0 : 1) << name;
        EXPECT_EQ(g.state().firePower, hit ? 0 : 1) << name;
        EXPECT_EQ(g.hero().graceLeft, hit ? 120 : 0) << name;
    }
}

TEST(HurtRules, TheHerosStatesShieldItFromTheRowsThatSaySo) {
    struct State {
        const char* what;
        void (*set)(Hurt&);
        bool Row::*safe;
    };
    const State states[] = {
        {"dying", [](Hurt& g) { g.hero().dying = 1; }, &Row::dyingSafe},
        {"blinking", [](Hurt& g) { g.hero().graceLeft = 50; }, &Row::graceSafe},
        {"paused", [](Hurt& g) { g.world->pause(); }, &Row::pauseSafe},
    };
    for (const State& s : states)
        for (const Row& r : kRows) {
            const char* name = vesk::hurtRule(r.hazard).name;
            Hurt g;
            s.set(g);
            const bool safe = r.*s.safe;
            EXPECT_EQ(g.hero().hurt(r.hazard), !safe) << name << ", " << s.what;
            EXPECT_EQ(g.state().hearts == 3 && g.state().lives == 2, safe) << name << ", " << s.what;
            if (safe) {
                EXPECT_EQ(g.played("sndhit1"), 0) << name << ", " << s.what;
            }
        }
}

// Two hazards in one frame cost one heart: the first hit's grace shields from the second.
TEST(HurtRules, TheSecondHitOfAFrameFindsTheHeroBlinking) {
    Hurt g;
    EXPECT_TRUE(g.hero().hurt(Hazard::Fish));
    EXPECT_FALSE(g.hero().hurt(Hazard::Boulder));
    EXPECT_EQ(g.state().hearts, 2);
    EXPECT_EQ(g.state().lives, 2);
}

}  // namespace
