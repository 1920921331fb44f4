// The enemy family oenemy: what every enemy shares. The pause and the death freeze stop
// them all at once and continue gives back their speeds; any kind knocks one out through
// knockOut(); a member without a Step of its own is removed once far behind the camera.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Enemy : public rt::Instance {
public:
    static constexpr const char* kKind = "oenemy";
    static constexpr double kCullBehind = 425;  // pixels behind the camera's left edge, plus the width

    enum class State { Alive = 0, Stomped = 1, KnockedOut = 2 };  // published as `die`
    enum class Activity { Waiting = 0, Active = 1 };               // published as `start`

    State fate = State::Alive;
    Activity activity = Activity::Waiting;
    bool frozen = false;  // published as `pause`: the pause or the death freeze holds it
    double hspd = 0, vspd = 0;  // the speeds a freeze keeps
    double imagespeed = 0;      // the animation speed the pause keeps

    void create() override;
    void step() override;
    void freeze(rt::Freeze why) override;
    void unfreeze() override;

    bool defeated() const { return fate != State::Alive; }
    bool active() const { return activity == Activity::Active; }
    // Active from its first step, not waiting for the camera (the menu's parade).
    void activate() { activity = Activity::Active; }
    // Fireball, shell, brick, rock or a tap in the menu: the enemy is defeated.
    void knockOut() { fate = State::KnockedOut; }
    // Burnt by a fireball: a pop coin, once, and knocked out.
    void burn();
    void stomp() { fate = State::Stomped; }
};

// The wake rule of every enemy that waits for the camera, the boss's too: it wakes once inside
// the view, or within half its width beyond the view's right edge. One left of the view waits
// for good: the view never goes back.
bool inWakeWindow(const rt::Instance& enemy);

void registerEnemyKinds(rt::KindRegistry& kinds);

}  // namespace vesk
