// o_char, the hero: walks with a small step-up, jumps with a height set by how long the
// jump key is held, lands on terrain, tubes and one-way platforms, blinks while it cannot
// be hurt, throws fireballs with the fire power, dies below the room, and after the goal
// flag slides down the pole and walks off to the right.
//
// Other kinds act on the hero only through its verbs (hurt, bounce, grabPole,
// shift and placeAt, and the pause and death freezes), never by writing its fields one by one.
#pragma once

#include <vector>

#include "runtime/context.hpp"
#include "runtime/kind.hpp"
#include "player/hurt_rules.hpp"
#include "state/facing.hpp"

namespace vesk {

class Hero : public rt::Instance {
public:
    static constexpr const char* kKind = "o_char";
    // Tuning, in pixels per frame and frames.
    static constexpr double kGravity = 0.4;
    static constexpr double kWalk = 3.5;
    static constexpr double kRunAfterPause = 4;  // the run speed after a continue
    static constexpr double kTakeOff = 10;
    static constexpr int kStepUp = 8;          // highest step climbed while walking
    static constexpr double kJumpProbe = 20;   // terrain this close below still allows a jump
    static constexpr double kFireCooldown = 10;
    static constexpr double kFireSpeed = 7;
    static constexpr double kFireReach = 20;  // a fireball leaves this far ahead of the hero
    static constexpr double kFireLift = 5;    // and this far above its centre
    static constexpr double kFinishWalk = 4;
    static constexpr double kFinishSlide = 2;
    static constexpr double kFinishTimer = 300;
    static constexpr double kFallOut = 100;    // this far below the room, the hero is dead
    static constexpr double kGrace = 120;      // frames the hero cannot be hurt after a hit
    static constexpr double kStompBounce = -5;
    static constexpr double kPoleOffset = 20;  // the hero holds the pole this far to its left
    static constexpr double kDeathHop = -7;    // the dying hero's hop
    static constexpr double kDeathGravity = 0.2;

    // Which way the hero looks: its pictures face this way, and its fireballs fly this way.
    using Facing = vesk::Facing;
    // What its picture shows it doing.
    enum class Pose { Standing, Jumping, HoldingThePole, Dying };

    // Published (for the maps, the traces and the scripts) under the names in brackets.
    double grav = kGravity;
    double spd = kWalk;
    double jump = kTakeOff;
    double vspd = 0;
    bool jumping = false;       // [jumped] took off from the ground and has not landed or been thrown back
    bool jumpReleased = false;  // [jumpup] the jump key was let go during the jump, and the rise halved
    double graceLeft = 0;       // [timelife] frames of grace left
    double blinkPhase = 0;      // [angle] the blink's phase
    bool firePower = false;     // [fire]
    double fireWait = 0;        // [timefire] frames until the next fireball
    bool dying = false;         // [restart] the death freeze has tossed it out of the room
    bool poleGrabbed = false;   // [vend] the goal pole was grabbed: the level is completed
    bool walkingOff = false;    // [finish] down at the foot of the pole, it walks off to the right
    double walkOffWait = kFinishTimer;  // [timer] the wait once the walk has taken it out of the room

    void create() override;
    void step() override;
    void draw() override;

    // ---- what other kinds do to the hero ---------------------------------------------------
    // A hazard hurts the hero as its row of the hurt rules says (player/hurt_rules.cpp):
    // false when one of the hero's states shields it from that row.
    bool hurt(Hazard hazard);
    bool shieldedFrom(Hazard hazard) const;
    // Blinking after a hit.
    bool inGrace() const { return graceLeft != 0; }
    bool falling() const { return vspd > 0; }
    // The bounce off a stomped enemy, or the throw of a spring.
    void bounce(double speed = kStompBounce) { vspd = speed; }
    // A block hit from below: the jump ends at once.
    void bumpHead() { vspd = 0; }
    // A block pushes the hero down out of its underside.
    void pushDown(double pixels) { y += pixels; }
    // The red potion: the fire power, ready to throw at once, and the powered look of the same pose.
    void takeFirePower();
    // Carried, pushed or lifted by a platform or a rock: only its place changes.
    void shift(double dx, double dy) {
        x += dx;
        y += dy;
    }
    void placeAt(double px, double py) {
        x = px;
        y = py;
    }
    // The goal pole at poleX was grabbed: the hero holds on and its finish slide begins.
    void grabPole(double poleX);
    // The boss's last stomp: the hero hangs where it is, without the bounce, and its Step
    // ignores all input until runAgain.
    void hang() {
        spd = 0;
        vspd = 0;
        grav = 0;
    }
    // After a stop (a boss arena's gate opening): the hero runs again, at the faster speed.
    void runAgain() {
        spd = kRunAfterPause;
        grav = kGravity;
    }
    // The pause stops the hero through its speeds; the death freeze tosses it out of the
    // room. (Kinds registered as freezing get these from the runtime.)
    void freeze(rt::Freeze why) override;
    void unfreeze() override;

    // ---- what other kinds read ---------------------------------------------------------------
    bool dead() const;  // no hearts left, or the death sequence has begun
    bool completedLevel() const { return poleGrabbed; }
    // The finish walk has taken the hero out of the room and its timer has run out.
    bool finishWalkOver() const { return poleGrabbed && walkingOff && walkOffWait <= 0; }
    Facing facing() const { return facing_; }
    Pose pose() const { return pose_; }
    // Puts the hero in a pose, facing a way, with or without the look of the fire power, and
    // shows its picture.
    void setLook(Pose pose, Facing way, bool powered);

private:
    void blink();
    void throwFire();
    void choosePicture();
    void startJump();
    void walk();
    void ceilingBounce();
    void cutJump();
    void verticalMove();
    void applyGravity();
    void finishWalk();
    void takeHitLook();  // what a heart or a life hit does besides: the fire power lost, the hurt look, the grace period
    // Shows the picture of its pose, facing and look: the picture follows them, never the
    // other way round.
    void showPicture();
    // The picture is of this pose, facing this way, with or without the fire power.
    bool shows(Pose pose, Facing way, bool powered) const {
        return pose_ == pose && facing_ == way && poweredLook_ == powered;
    }
    // Moves up or down by up to dist, stopping flush against what stops the hero there.
    void moveToGround(double dist);
    bool blockedAt(double px, double py) const;  // terrain family or tube at (px, py)
    bool groundAt(double px, double py) const;   // as blockedAt, one-way platforms left out

    Facing facing_ = Facing::Right;
    Pose pose_ = Pose::Standing;
    // The picture shows the fire power. It follows firePower, except that the fire power taken
    // while holding the pole or dying leaves the picture as it was.
    bool poweredLook_ = false;

    rt::KindId terrain_ = rt::kNoKind, tube_ = rt::kNoKind, oneway_ = rt::kNoKind;
    std::vector<rt::KindId> ground_;  // every kind that stops the hero from above and below
};

void registerHeroKinds(rt::KindRegistry& kinds);

}  // namespace vesk
