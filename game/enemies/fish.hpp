// The fish of the levels by the sea.
//
//   ofish   leaps out of the water from below: shoots up from where it was placed, slows
//           down, turns over at the top of its arc (185.5 degrees in all, so it comes down
//           head first) and falls out of the bottom of the room; there it waits two seconds
//           at its start and a new fish leaps from the same place. It hurts the hero it
//           touches; a fireball or a shell kills it, and it falls away for good. It moves by
//           its own vertical speed and stops while the level is paused, but not for the
//           hero's death; once left of the camera's left edge it is gone.
//   ofish2  the big fish: swims along below the hero, following it sideways at 3 pixels per
//           frame, paused or not. It harms nobody: nothing meets it.
//
// Neither is a member of the enemy family: the pause stops the leaping fish through its
// own test and holds its animation, the death freeze stops neither, and bricks, rocks and
// potions never meet them.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

class Hero;

class Fish : public rt::Instance {
public:
    static constexpr const char* kKind = "ofish";
    // Tuning, in pixels per frame and frames.
    static constexpr double kLeap = -11;         // the leap's first vertical speed
    static constexpr double kDrag = 0.15;        // added to the vertical speed every frame
    static constexpr double kTurnBelow = 4;      // it turns while its vertical speed is slower than this
    static constexpr double kTurn = -3.5;        // degrees per frame, clockwise
    static constexpr double kWait = 120;         // frames at its start before the next leap
    static constexpr double kAnimation = 0.1;
    static constexpr double kBurntDrop = 2, kBurntAlpha = 0.8, kBurntTilt = 45;
    static constexpr double kShellDrop = 6, kShellAlpha = 0.5, kShellTilt = 90;

    double vspd = kLeap;
    bool atStart = false;  // published as `stop`: fallen out of the room, it waits at its start
    double timer = kWait;
    bool killed = false;   // published as `die`: dead and falling

    void create() override;
    void step() override;
    void freeze(rt::Freeze why) override;
    void unfreeze() override;

    // Its contacts: burnt by a fireball, hit by a shell, touching the hero.
    void burn();
    void meetShell();
    void touchHero(Hero& hero);

    bool dead() const { return killed; }
    bool waiting() const { return atStart; }

private:
    void leap();
    void waitToLeap();
    void fallDead();
    // Killed: falls from here at `drop` pixels per frame, faded and tilted.
    void kill(double drop, double fade, double tilt);

    PausedMotion held_;
};

class BigFish : public rt::Instance {
public:
    static constexpr const char* kKind = "ofish2";
    static constexpr double kSwim = 3;
    static constexpr double kScale = 2;
    static constexpr double kUpright = -90;  // its picture stands head up; it swims lying down
    static constexpr double kAnimation = 0.1;

    void create() override;
    void step() override;
};

void registerFishKinds(rt::KindRegistry& kinds);

}  // namespace vesk
