#include "player/hero.hpp"

#include <algorithm>
#include <cmath>

#include "player/blink.hpp"
#include "player/fireball.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

void Hero::create() {
    rt::Context& w = world();
    const rt::KindRegistry& k = w.kinds();
    terrain_ = k.of<Terrain>();
    tube_ = k.of<Tube>();
    oneway_ = k.of<OneWayPlatform>();
    ground_ = {tube_};
    for (rt::KindId id = 0; id < k.size(); ++id)
        if (id != terrain_ && k.isA(id, terrain_) && !k.isA(id, oneway_)) ground_.push_back(id);
    animSpeed = 0.2;
    facing_ = Facing::Right;
    pose_ = Pose::Standing;
    poweredLook_ = false;
    showPicture();
    if (state(w).firePower) {
        firePower = true;
        poweredLook_ = true;
        showPicture();
    }
}

void Hero::showPicture() {
    const Sprites& s = res(world()).spr;
    const bool right = facing_ == Facing::Right, p = poweredLook_;
    switch (pose_) {
        case Pose::Standing:
            setSprite(right ? (p ? s.s_charfirer : s.s_charr) : (p ? s.s_charfirel : s.s_charl));
            break;
        case Pose::Jumping:
            setSprite(right ? (p ? s.s_charfirejumpr : s.s_charjumpr) : (p ? s.s_charfirejumpl : s.s_charjumpl));
            break;
        case Pose::HoldingThePole:
            setSprite(p ? s.s_charfiregrab : s.s_chargrab);
            break;
        case Pose::Dying:
            setSprite(s.s_chardie);
            break;
    }
}

void Hero::setLook(Pose pose, Facing way, bool powered) {
    pose_ = pose;
    facing_ = way;
    poweredLook_ = powered;
    showPicture();
}

bool Hero::blockedAt(double px, double py) const { return overlaps(terrain_, px, py) || overlaps(tube_, px, py); }

bool Hero::groundAt(double px, double py) const {
    return std::any_of(ground_.begin(), ground_.end(), [&](rt::KindId k) { return overlaps(k, px, py); });
}

bool Hero::dead() const { return dying || state(world()).hearts == 0; }

void Hero::step() {
    if (dying) return;
    rt::Context& w = world();
    GameState& g = state(w);

    // The hero never leaves the view to the left.
    double left = w.view().x + spriteWidth() / 2.0;
    if (x < left) x = left;

    if (poleGrabbed) {
        finishWalk();
    } else if (y >= w.roomHeight()) {
        // Below the room: no input, no gravity, no blinking; it falls at the speed it had.
        y += vspd;
    } else {
        blink();
        if (spd != 0) {
            throwFire();
            choosePicture();
            startJump();
            walk();
        }
        ceilingBounce();
        cutJump();
        verticalMove();
        applyGravity();
    }

    // Fallen out of the level, unless it was completed first.
    if (!poleGrabbed && y > w.roomHeight() + kFallOut) hurt(Hazard::FallOut);
    if (g.hearts == 0) {
        pose_ = Pose::Dying;
        showPicture();
    }
}

void Hero::draw() {
    // On a slope the mask rests on its bottom corner; the picture goes down onto the surface.
    double sink = !jumping ? slopeSink(*this) : 0;
    rt::Context& w = world();
    // Just hurt, it flashes in the hurt colour, through the blinking.
    const bool flash = effects(w).heroFlashing(w.frameCount());
    w.drawSprite(sprite(), frame, x, y + sink, xscale(), yscale(), imageAngle(), flash ? kHeroFlash : blend,
                 flash ? std::max(alpha, kFlashAlpha) : alpha);
}

void Hero::blink() {
    if (!world().paused()) blinkFrame(*this, graceLeft, blinkPhase);
}

void Hero::throwFire() {
    if (!firePower) return;
    if (fireWait != 0) {
        fireWait -= 1;
        return;
    }
    rt::Context& w = world();
    if (!w.input().pressed(rt::keys::space)) return;
    // Thrown the way the hero faces, from the hand, higher while rising; only a hero that
    // shows the fire power, standing or jumping, has it in hand.
    if (poweredLook_ && (pose_ == Pose::Standing || pose_ == Pose::Jumping)) {
        const double way = facing_ == Facing::Right ? 1 : -1;
        w.create<Fireball>(x + way * kFireReach, y - kFireLift + 2 * vspd)->launch(way * kFireSpeed);
    }
    playSound(w, res(w).snd.sndfirechar);
    fireWait = kFireCooldown;
}

void Hero::choosePicture() {
    const rt::Input& in = world().input();
    const bool right = in.held(rt::keys::right);
    if (right || in.held(rt::keys::left))
        setLook(jumping ? Pose::Jumping : Pose::Standing, right ? Facing::Right : Facing::Left, firePower);
    else
        frame = 0;
}

void Hero::startJump() {
    rt::Context& w = world();
    if (!w.input().pressed(rt::keys::up) || jumping) return;
    if (!overlaps(terrain_, x, y + kJumpProbe) && !overlaps(tube_, x, y + 1)) return;
    jumping = true;
    playSound(w, res(w).snd.sndjump);
    // It jumps to the left only from the standing picture of its own look facing left; from
    // any other picture (a jumping one too) it jumps to the right.
    const bool left = shows(Pose::Standing, Facing::Left, firePower);
    setLook(Pose::Jumping, left ? Facing::Left : Facing::Right, firePower);
    vspd = -jump;
}

void Hero::walk() {
    const rt::Input& in = world().input();
    double d = (in.held(rt::keys::right) ? 1.0 : 0.0) - (in.held(rt::keys::left) ? 1.0 : 0.0);
    double nx = x + d * spd;
    if (placeFree(nx, y)) {
        // Down a slope (or a step at most kStepUp deep) the hero keeps to the ground.
        const rt::KindId terrain = terrain_;
        bool walkingOnGround = d != 0 && vspd == 0 && !jumping && overlaps(terrain, x, y + 1);
        x = nx;
        if (walkingOnGround && !overlaps(terrain, x, y + 1) && overlaps(terrain, x, y + kStepUp + 1))
            moveContact(270, kStepUp, terrain);
        return;
    }
    // Step up onto something at most kStepUp pixels high.
    for (int i = 1; i <= kStepUp; ++i) {
        if (placeFree(nx, y - i)) {
            x = nx;
            y = y - i;
            return;
        }
    }
    // Close the gap with a shorter step.
    for (double s = spd; s > 0; s -= 1) {
        if (placeFree(x + d * s, y)) {
            x = x + d * s;
            return;
        }
    }
}

void Hero::ceilingBounce() {
    // Inside a member of the terrain family that throws the hero back (the up-down platform
    // came down onto it): the vertical speed turns round and the jump is over. The place
    // stays as it is.
    rt::Context& w = world();
    bool bounce = false;
    w.eachOverlap(shape(), terrain_, this,
                  [&bounce](const rt::Instance& i) { bounce = bounce || static_cast<const Terrain&>(i).bouncesHero(); });
    if (!bounce) return;
    vspd = -vspd;
    jumping = false;
    jumpReleased = false;
}

void Hero::cutJump() {
    // Only a jump or a fall in progress is cut: a release while standing changes nothing.
    if (!jumpReleased && (jumping || vspd != 0) && world().input().released(rt::keys::up)) {
        vspd = vspd / 2;
        jumpReleased = true;
    }
}

void Hero::verticalMove() {
    if (vspd == 0) return;
    double ty = y + vspd;
    if (!blockedAt(x, ty)) {
        if (!jumping) frame = 1;
        y = ty;
        return;
    }
    bool onewayAtTarget = overlaps(oneway_, x, ty);
    // A one-way platform lets the hero through, but never into the ground beneath it.
    if ((vspd > 0 && onewayAtTarget && !overlaps(oneway_, x, y)) || !onewayAtTarget || groundAt(x, ty)) {
        // Land, or bump the head.
        moveToGround(vspd);
        vspd = 0;
        jumping = false;
        jumpReleased = false;
        if (pose_ == Pose::Jumping) {
            pose_ = Pose::Standing;
            showPicture();
        }
    } else {
        // Rising into a one-way platform, or already inside one: pass through.
        y = ty;
    }
}

void Hero::moveToGround(double dist) {
    // Move to contact with each kind that stops the hero; the nearest one wins. A one-way
    // platform the hero is already inside does not stop it.
    const double dir = dist > 0 ? 270 : 90, len = std::fabs(dist), from = y;
    const rt::KindId both[] = {terrain_, tube_};
    const bool inOneWay = overlaps(oneway_, x, y);
    const rt::KindId* stops = inOneWay ? ground_.data() : both;
    const std::size_t count = inOneWay ? ground_.size() : 2;
    double to = dist > 0 ? from + len : from - len;
    for (std::size_t i = 0; i < count; ++i) {
        y = from;
        moveContact(dir, len, stops[i]);
        to = dist > 0 ? std::min<double>(to, y) : std::max<double>(to, y);
    }
    y = to;
}

void Hero::applyGravity() {
    if (!overlaps(terrain_, x, y + 1) || overlaps(oneway_, x, y)) vspd += grav;
}

void Hero::finishWalk() {
    rt::Context& w = world();
    if (!walkingOff) {
        // Down to the ground, or out of the bottom of the room where the pole has no ground.
        if (!overlaps(terrain_, x, y + kFinishSlide) && y < w.roomHeight())
            y = y + kFinishSlide;
        else
            walkingOff = true;
    }
    if (walkingOff) {
        setLook(Pose::Standing, Facing::Right, firePower);
        x = x + kFinishWalk;
        if (x > w.roomWidth() + spriteWidth()) walkOffWait -= 1;
    }
}

// ---- verbs ----------------------------------------------------------------------------------

void Hero::takeHitLook() {
    rt::Context& w = world();
    firePower = false;
    state(w).firePower = false;
    // The hurt hero stands, without the fire power. Only the one that stood facing right with
    // the fire power keeps its facing; every other turns left.
    setLook(Pose::Standing, shows(Pose::Standing, Facing::Right, true) ? Facing::Right : Facing::Left, false);
    graceLeft = kGrace;
    effects(w).heroHit(w.frameCount());
}

void Hero::takeFirePower() {
    rt::Context& w = world();
    firePower = true;
    state(w).firePower = true;
    fireWait = 0;
    // Standing or jumping, the same pose with the fire power; holding the pole or dying, the
    // picture stays as it is.
    if (!poweredLook_ && (pose_ == Pose::Standing || pose_ == Pose::Jumping)) {
        poweredLook_ = true;
        showPicture();
    }
}

void Hero::grabPole(double poleX) {
    x = poleX - kPoleOffset;
    spd = 0;
    vspd = 0;
    grav = 0;
    poleGrabbed = true;
    solid = false;
    // The look of the game's fire power, which is the hero's own.
    pose_ = Pose::HoldingThePole;
    poweredLook_ = state(world()).firePower;
    showPicture();
}

void Hero::freeze(rt::Freeze why) {
    if (why == rt::Freeze::Pause) {
        grav = 0;
        spd = 0;
        vspd = 0;
        return;
    }
    // The death toss: a hop out of the room, unless it is below the room already.
    rt::Context& w = world();
    spd = 0;
    if (y < w.roomHeight()) vspeed = kDeathHop;
    gravity = kDeathGravity;
    alpha = 1;
    dying = true;
}

void Hero::unfreeze() {
    grav = kGravity;
    spd = kRunAfterPause;
    vspd = 0;
}

void registerHeroKinds(rt::KindRegistry& kinds) {
    registerFireballKinds(kinds);
    kinds.add<Hero>(Hero::kKind)
        .sprite("s_charr")
        .freezes()
        .field("grav", &Hero::grav)
        .field("spd", &Hero::spd)
        .field("jump", &Hero::jump)
        .field("vspd", &Hero::vspd)
        .field("jumped", &Hero::jumping)
        .field("jumpup", &Hero::jumpReleased)
        .field("timelife", &Hero::graceLeft)
        .field("angle", &Hero::blinkPhase)
        .field("fire", &Hero::firePower)
        .field("timefire", &Hero::fireWait)
        .field("restart", &Hero::dying)
        .field("vend", &Hero::poleGrabbed)
        .field("finish", &Hero::walkingOff)
        .field("timer", &Hero::walkOffWait);
}

}  // namespace vesk
