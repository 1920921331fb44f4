// oboss, the boss of the arenas that end levels 10, 20 and 30. It waits until the camera
// brings it into view, then stands for a while, hops towards the hero at random intervals
// (gliding on towards where the hero was between hops) and throws fireballs at it. The
// hero wins by coming down on it `life` times; each stomp makes it blink, untouchable
// either way, for two seconds. After the last the hero hangs in the air, the boss blinks
// out for four seconds and tumbles away, and the gate begins to rise (the controller's
// boss stage). It turns back only at the gate. The pause holds it where it is, its timers,
// its hop and its blink with it, until the level goes on; the hero's death does not stop
// it, and fireballs pass through it.
//
// It is no member of the enemy family: what the family's rules would do to it would either
// do nothing (the death freeze: its Step sets its own motion again) or stop the fight for
// good (a brick's or a rock's knock-out, after which the gate would never open). It is not
// solid, before its first blink as after it, so the hero walking into it is hurt rather
// than stopped.
//
// obossfire, its fireball: flies straight at 6 pixels per frame until it meets terrain,
// hurting the hero it passes through; it too hangs where it is while the level is paused.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

class Hero;

class Boss : public rt::Instance {
public:
    static constexpr const char* kKind = "oboss";
    // Tuning, in pixels per frame and frames.
    static constexpr double kGravity = 0.4;
    static constexpr double kGlide = 1;             // sideways, towards the hero, from each hop
    static constexpr int kHopMin = 5, kHopMax = 10;  // the hop's upward speed
    static constexpr double kFirstHop = 150;        // frames on the ground before the first hop
    static constexpr int kHopWaitMin = 60, kHopWaitMax = 200;
    static constexpr int kFirstShotMin = 120, kFirstShotMax = 360;
    static constexpr int kShotWaitMin = 100, kShotWaitMax = 230;
    static constexpr double kShotSpeed = 6;
    static constexpr double kShotLift = 10;  // shots leave this far above its centre,
    static constexpr int kShotSpread = 30;   // give or take this much
    static constexpr double kBlink = 120;    // frames of blinking after a stomp
    static constexpr double kBlinkOut = 240; // after the last stomp
    static constexpr double kLife = 5;

    enum class State { Fighting = 0, Defeated = 1 };
    enum class Activity { Waiting = 0, Active = 1 };

    // Published under the names in brackets.
    State fate = State::Fighting;           // [die]
    Activity activity = Activity::Waiting;  // [start]
    double hopWait = kFirstHop;             // [timer] frames until the next hop
    double shotWait = 0;                    // [timerfire] frames until the next shot
    double graceLeft = 0;                   // [timelife] frames of blinking left
    double blinkPhase = 0;                  // [angle]
    double life = kLife;

    void create() override;
    void destroy() override;
    void step() override;
    void freeze(rt::Freeze why) override;
    void unfreeze() override;
    void touchHero(Hero& hero);

    bool blinking() const { return graceLeft > 0; }

private:
    void wake();
    void face(const Hero& hero);
    void hop(const Hero& hero);
    void shoot(const rt::Ref<Hero>& hero);
    void blink();
    void turnAtGate();
    void stompedBy(Hero& hero);
    void tumbleAway();

    PausedMotion held_;
};

class BossFire : public rt::Instance {
public:
    static constexpr const char* kKind = "obossfire";
    void freeze(rt::Freeze why) override;
    void unfreeze() override;
    // Its contacts: lost in the terrain, flying on through the hero.
    void burnOut() { destroySelf(); }
    void touchHero(Hero& hero);

private:
    PausedMotion held_;
};

void registerBossKinds(rt::KindRegistry& kinds);

}  // namespace vesk
