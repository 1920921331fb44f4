// The hurt rules: every hazard that hurts the hero, and how. A hazard tests its own state
// first (a walker that is already down, a hero above it who stomps, a rock the hero stands
// too close below) and then calls hero.hurt(Hazard::...) with its row; the row says which of
// the hero's states shield it, what the hit costs and whether `sndhit1` plays.
//
// Every row is shielded by the pause, so nothing hurts the hero while a level is paused,
// except the fall out of the level, which is the hero's own.
#pragma once

#include <cstdint>
#include <span>

namespace vesk {

enum class Hazard : std::uint8_t {
    Beetle,
    SpikyBall,
    Turtle,
    SteelTurtle,
    SlidingShell,
    Boss,
    BossFire,
    Fish,
    FireBar,
    ShatteringRock,
    SettlingRockFalling,
    SettlingRockLanding,
    Boulder,
    FallOut,
};

// What a hit costs: a heart (with the fire power, the hurt look and the grace period), a
// whole life (the hearts kept; with no life left the game starts again from boot, and the
// rest as a heart), or every heart at once and nothing else (the fall out of the level).
enum class Hit : std::uint8_t { Heart, Life, AllHearts };

// The states of the hero that shield it from a row.
struct Shields {
    bool grace = false;  // blinking after a hit
    bool pause = false;  // the level is paused
    bool dying = false;  // the death sequence has begun
};

struct HurtRule {
    Hazard hazard;
    const char* name;  // what hurts, as a message or a test names it
    Shields shields;
    Hit hit;
    bool hitSound;  // `sndhit1` plays with the hit
};

// The table, one row per Hazard, in the Hazard's order.
std::span<const HurtRule> hurtRules();
const HurtRule& hurtRule(Hazard hazard);

}  // namespace vesk
