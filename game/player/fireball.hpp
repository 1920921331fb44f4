// ofire, the hero's fireball: thrown with the fire power, it flies in a short lobbed arc,
// is lost where it meets terrain ahead or below, and knocks out the walker, turtle, shell or fish
// it touches (each victim settles its own fate). Once past the right edge of the view it
// stops testing anything and falls on, ever faster, through the terrain, until it is gone
// below the room.
//
// It is no enemy, so bricks, rocks and potions never meet it, but the pause and the death
// freeze stop it like one: it stands still and flies on after a continue as it was.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Fireball : public rt::Instance {
public:
    static constexpr const char* kKind = "ofire";
    static constexpr double kRise = -4;         // the vertical speed it leaves with
    static constexpr double kGravityStep = 0.2;  // its gravity grows by this every frame
    static constexpr double kFastestFall = 5;    // the vertical speed before gravity never exceeds this
    static constexpr double kGoneBelow = 200;    // this far below the room's bottom it is removed

    bool pastTheView = false;  // published as `die`: it has passed the right edge of the view
    bool held = false;         // published as `pause`: the level is paused or frozen

    // Thrown at this horizontal speed; it starts to fly in the next frame, from the hand.
    void launch(double speed) { launchSpeed_ = speed; }

    void step() override;
    // It is spent on whatever it hits.
    void spend() { destroySelf(); }
    void freeze(rt::Freeze why) override;
    void unfreeze() override;

private:
    bool flying_ = false;
    double launchSpeed_ = 0;
    double keptH_ = 0, keptV_ = 0, keptGravity_ = 0;
};

void registerFireballKinds(rt::KindRegistry& kinds);

}  // namespace vesk
