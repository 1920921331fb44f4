#include "player/hurt_rules.hpp"

#include <array>

#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {

constexpr Shields kAlive{.grace = true, .pause = true, .dying = true};   // only a vulnerable hero is hurt
constexpr Shields kAwake{.grace = true, .pause = true, .dying = false};  // the death sequence is not looked at
constexpr Shields kNoShield{};

// The hazard's own tests before the call are in its notes; the columns are the hero's.
constexpr std::array<HurtRule, 14> kRules{{
    // hazard                       name                         shields     hit              sndhit1
    // Walkers and turtles: not once defeated; a hero above stomps (the spiky ball has no
    // stomp: from above it hurts too).
    {Hazard::Beetle,               "oenemy1",                   kAlive,     Hit::Heart,      true},
    {Hazard::SpikyBall,            "oenemy2",                   kAlive,     Hit::Heart,      true},
    {Hazard::Turtle,               "oturtle",                   kAlive,     Hit::Heart,      true},
    {Hazard::SteelTurtle,          "oturtlesh",                 kAlive,     Hit::Heart,      true},
    // Probed in its Step while it slides and its guard time is over; a hero coming down on
    // it stops it instead.
    {Hazard::SlidingShell,         "oshell",                    kAlive,     Hit::Heart,      true},
    // Fighting and not blinking; a falling hero above stomps.
    {Hazard::Boss,                 "oboss",                     kAlive,     Hit::Heart,      true},
    // It flies on through the hero.
    {Hazard::BossFire,             "obossfire",                 kAlive,     Hit::Heart,      false},
    // Only while it lives; a waiting fish hurts too.
    {Hazard::Fish,                 "ofish",                     kAlive,     Hit::Heart,      true},
    {Hazard::FireBar,              "ofirecastle",               kAwake,     Hit::Heart,      true},
    // Falling onto the hero; it falls on through.
    {Hazard::ShatteringRock,       "ofall1",                    kAwake,     Hit::Heart,      false},
    // Falling onto the hero.
    {Hazard::SettlingRockFalling,  "ofall2, falling",           kAwake,     Hit::Life,       false},
    // Landed where the hero stands; it breaks, hit or not.
    {Hazard::SettlingRockLanding,  "ofall2, landing",           kAwake,     Hit::Life,       false},
    // In every state, only a hero more than 25 below its top; the hero then comes out on top.
    {Hazard::Boulder,              "ofall3",                    kAwake,     Hit::Life,       false},
    // Below the room, unless the finish walk has begun.
    {Hazard::FallOut,              "falling out of the level",  kNoShield,  Hit::AllHearts,  true},
}};

constexpr bool inHazardOrder() {
    for (std::size_t i = 0; i < kRules.size(); ++i)
        if (static_cast<std::size_t>(kRules[i].hazard) != i) return false;
    return kRules.size() == static_cast<std::size_t>(Hazard::FallOut) + 1;
}
static_assert(inHazardOrder(), "one row per hazard, in the order of Hazard");

}  // namespace

std::span<const HurtRule> hurtRules() { return kRules; }

const HurtRule& hurtRule(Hazard hazard) { return kRules[static_cast<std::size_t>(hazard)]; }

bool Hero::shieldedFrom(Hazard hazard) const {
    const Shields& s = hurtRule(hazard).shields;
    return (s.grace && inGrace()) || (s.pause && world().paused()) || (s.dying && dying);
}

bool Hero::hurt(Hazard hazard) {
    if (shieldedFrom(hazard)) return false;
    const HurtRule& rule = hurtRule(hazard);
    rt::Context& w = world();
    GameState& g = state(w);
    switch (rule.hit) {
        case Hit::Heart:
            g.hearts -= 1;
            takeHitLook();
            break;
        case Hit::Life:
            if (g.lives == 0)
                w.restartGame();
            else
                g.lives -= 1;
            takeHitLook();
            break;
        case Hit::AllHearts:
            g.hearts = 0;
            break;
    }
    if (rule.hitSound) playSound(w, res(w).snd.sndhit1);
    return true;
}

}  // namespace vesk
