// What every platform that moves shares: the one way it moves, which carries the hero
// standing on it, pushes the hero out of its way, refuses a move that would fling the hero
// more than kJumpGuard pixels, lifts a hero stuck in terrain by up to kUnstick pixels, and
// tells when the platform is blocked; and the nudge a platform gives its rider when it
// turns back. The stop marker ocollision, where moving platforms turn back or stop, lives
// here too.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

class Hero;

// A C++ base of the moving and crumbling platforms, not a kind: they are members of the
// terrain family (the hero stands on them), with a Create and a Step of their own in place
// of the family's, so they are never hidden outside the view nor removed behind it. Their
// pictures have the origin at the centre.
class MovingPlatform : public Terrain {
public:
    static constexpr double kJumpGuard = 10;  // the most a move may shift the hero along its axis
    static constexpr int kUnstick = 8;        // the highest a move lifts a hero out of terrain

    // What one move saw, kept for traces: where the hero was when it began, whether the
    // hero rode along, whether the hero could not be freed and stands in terrain.
    double heroXBefore = 0, heroYBefore = 0;  // published as `xprev`, `yprev`
    bool heroRode = false;  // published as `movechar`
    bool heroStuck = false;  // published as `stop`

    void create() override;
    void step() override {}

    // Moves the platform by (xx, yy) for this frame, carrying and pushing the hero. True when
    // the platform is blocked and did not move. False when it moved, and also when the jump
    // guard cancelled the move (the platform stayed then too). With bypass the platform is
    // never blocked and never moved back: it goes into solid instances freely.
    bool movePlatform(double xx, double yy, bool bypass = false);
    // Called right after the platform turned back, with its new step: a hero in the way of
    // that step goes along by it.
    void reversePlatform(double xx, double yy);

private:
    // Puts the hero just beside (sideways) or just above or under (vertically) the
    // platform's place moved by (xx, yy): the two masks touch.
    void pushAside(Hero& hero, double xx) const;
    void pushOff(Hero& hero, double yy) const;
    // The hero, wherever it is, is lifted out of anything solid by up to kUnstick pixels;
    // if nothing within reach is free it goes back to where the move found it, and `stop`
    // is set when it stands in terrain there.
    void unstick(Hero& hero);
};

// ocollision: the platform stop marker, placed where platforms turn back or stop. No
// behaviour of its own; its picture is see-through.
class StopMarker : public rt::Instance {
public:
    static constexpr const char* kKind = "ocollision";
};

// The fields a moving platform publishes, for every kind that is one.
template <class T>
rt::KindBuilder<T>& movingPlatformFields(rt::KindBuilder<T>& kind) {
    return kind.field("xprev", &T::heroXBefore)
        .field("yprev", &T::heroYBefore)
        .field("movechar", &T::heroRode)
        .field("stop", &T::heroStuck);
}

}  // namespace vesk
