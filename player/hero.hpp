// o_char, the hero: walks with a small step-up, jumps with a height set by how long the
// jump key is held, lands on terrain, tubes and one-way platforms, blinks while it cannot
// be hurt, throws fireballs with the fire power, dies below the room, and after the goal
// flag slides down the pole and walks off to the right.
#pragma once

#include "runtime/instance.hpp"
#include "runtime/kind.hpp"
#include "runtime/world.hpp"

namespace vesk {

class Hero : public rt::Instance {
public:
    // Tuning, in pixels per frame and frames.
    static constexpr double kGravity = 0.4;
    static constexpr double kWalk = 3.5;
    static constexpr double kTakeOff = 10;
    static constexpr int kStepUp = 8;          // highest step climbed while walking
    static constexpr double kJumpProbe = 20;   // terrain this close below still allows a jump
    static constexpr double kFireCooldown = 10;
    static constexpr double kFireSpeed = 7;
    static constexpr double kFinishWalk = 4;
    static constexpr double kFinishSlide = 2;
    static constexpr double kFinishTimer = 300;
    static constexpr double kFallOut = 100;    // this far below the room, the hero is dead

    double grav = kGravity;
    double spd = kWalk;
    double jump = kTakeOff;
    double vspd = 0;
    double jumped = 0;
    double jumpup = 0;
    double timelife = 0;
    double angle = 0;
    double fire = 0;
    double timefire = 0;
    double restart = 0;
    double vend = 0;
    double finish = 0;
    double timer = kFinishTimer;

    void create() override;
    void step() override;
    void draw() override;

private:
    void blink();
    void throwFire();
    void choosePicture();
    void startJump();
    void walk();
    void ceilingBounce();
    void jumpCut();
    void verticalMove();
    void applyGravity();
    void finishWalk();
    // Moves up or down by up to dist, stopping flush against terrain or a tube.
    void moveToGround(double dist);
    bool blockedAt(double px, double py) const;  // terrain family or tube at (px, py)
};

void registerHeroKinds(rt::KindRegistry& kinds);

}  // namespace vesk
