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
    const Res& r = res(w);
    const rt::KindRegistry& k = w.kinds();
    terrain_ = k.of<Terrain>();
    tube_ = k.of<Tube>();
    oneway_ = k.of<OneWayPlatform>();
    ground_ = {tube_};
    for (rt::KindId id = 0; id < k.size(); ++id)
        if (id != terrain_ && k.isA(id, terrain_) && !k.isA(id, oneway_)) ground_.push_back(id);
    animSpeed = 0.2;
    setSprite(r.spr.s_charr);
    if (state(w).fire == 1) {
        fire = 1;
        setSprite(r.spr.s_charfirer);
    }
}

bool Hero::blockedAt(double px, double py) const { return overlaps(terrain_, px, py) || overlaps(tube_, px, py); }

bool Hero::groundAt(double px, double py) const {
    return std::any_of(ground_.begin(), ground_.end(), [&](rt::KindId k) { return overlaps(k, px, py); });
}

bool Hero::dead() const { return restart != 0 || state(world()).colpi == 0; }

void Hero::step() {
    if (restart != 0) return;
    rt::Context& w = world();
    const Res& r = res(w);
    GameState& g = state(w);

    // The hero never leaves the view to the left.
    double left = w.view().x + spriteWidth() / 2.0;
    if (x < left) x = left;

    if (vend != 0) {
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
        jumpCut();
        verticalMove();
        applyGravity();
    }

    // Fallen out of the level, unless it was completed first.
    if (vend == 0 && y > w.roomHeight() + kFallOut) hurt(Hazard::FallOut);
    if (g.colpi == 0) setSprite(r.spr.s_chardie);
}

void Hero::draw() {
    // On a slope the mask rests on its bottom corner; the picture goes down onto the surface.
    double sink = jumped == 0 ? slopeSink(*this) : 0;
    rt::Context& w = world();
    // Just hurt, it flashes in the hurt colour, through the blinking.
    const bool flash = effects(w).heroFlashing(w.frameCount());
    w.drawSprite(sprite(), frame, x, y + sink, xscale(), yscale(), imageAngle(), flash ? kHeroFlash : blend,
                 flash ? std::max(alpha, kFlashAlpha) : alpha);
}

void Hero::blink() {
    if (!world().paused()) blinkFrame(*this, timelife, angle);
}

void Hero::throwFire() {
    if (fire != 1) return;
    if (timefire != 0) {
        timefire -= 1;
        return;
    }
    rt::Context& w = world();
    if (!w.input().pressed(rt::keys::space)) return;
    const Sprites& s = res(w).spr;
    // Thrown the way the powered picture faces, from the hand, higher while rising.
    const rt::SpriteId look = sprite();
    const double facing = look == s.s_charfirer || look == s.s_charfirejumpr   ? 1
                          : look == s.s_charfirel || look == s.s_charfirejumpl ? -1
                                                                               : 0;
    if (facing != 0) w.create<Fireball>(x + facing * kFireReach, y - kFireLift + 2 * vspd)->launch(facing * kFireSpeed);
    playSound(w, res(w).snd.sndfirechar);
    timefire = kFireCooldown;
}

void Hero::choosePicture() {
    rt::Context& w = world();
    const Sprites& s = res(w).spr;
    const rt::Input& in = w.input();
    const bool powered = fire == 1;
    const bool inAir = jumped != 0;
    if (in.held(rt::keys::right))
        setSprite(inAir ? (powered ? s.s_charfirejumpr : s.s_charjumpr) : (powered ? s.s_charfirer : s.s_charr));
    else if (in.held(rt::keys::left))
        setSprite(inAir ? (powered ? s.s_charfirejumpl : s.s_charjumpl) : (powered ? s.s_charfirel : s.s_charl));
    else
        frame = 0;
}

void Hero::startJump() {
    rt::Context& w = world();
    if (!w.input().pressed(rt::keys::up) || jumped != 0) return;
    if (!overlaps(terrain_, x, y + kJumpProbe) && !overlaps(tube_, x, y + 1)) return;
    const Res& r = res(w);
    jumped = 1;
    playSound(w, r.snd.sndjump);
    if (fire != 1)
        setSprite(sprite() == r.spr.s_charl ? r.spr.s_charjumpl : r.spr.s_charjumpr);
    else
        setSprite(sprite() == r.spr.s_charfirel ? r.spr.s_charfirejumpl : r.spr.s_charfirejumpr);
    vspd = -jump;
}

void Hero::walk() {
    const rt::Input& in = world().input();
    double d = (in.held(rt::keys::right) ? 1.0 : 0.0) - (in.held(rt::keys::left) ? 1.0 : 0.0);
    double nx = x + d * spd;
    if (placeFree(nx, y)) {
        // Down a slope (or a step at most kStepUp deep) the hero keeps to the ground.
        const rt::KindId terrain = terrain_;
        bool walkingOnGround = d != 0 && vspd == 0 && jumped == 0 && overlaps(terrain, x, y + 1);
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
    jumped = 0;
    jumpup = 0;
}

void Hero::jumpCut() {
    // Only a jump or a fall in progress is cut: a release while standing changes nothing.
    if (jumpup == 0 && (jumped != 0 || vspd != 0) && world().input().released(rt::keys::up)) {
        vspd = vspd / 2;
        jumpup = 1;
    }
}

void Hero::verticalMove() {
    if (vspd == 0) return;
    double ty = y + vspd;
    if (!blockedAt(x, ty)) {
        if (jumped == 0) frame = 1;
        y = ty;
        return;
    }
    bool onewayAtTarget = overlaps(oneway_, x, ty);
    // A one-way platform lets the hero through, but never into the ground beneath it.
    if ((vspd > 0 && onewayAtTarget && !overlaps(oneway_, x, y)) || !onewayAtTarget || groundAt(x, ty)) {
        // Land, or bump the head.
        moveToGround(vspd);
        vspd = 0;
        jumped = 0;
        jumpup = 0;
        const Sprites& s = res(world()).spr;
        rt::SpriteId cur = sprite();
        if (cur == s.s_charjumpr)
            setSprite(s.s_charr);
        else if (cur == s.s_charjumpl)
            setSprite(s.s_charl);
        else if (cur == s.s_charfirejumpr)
            setSprite(s.s_charfirer);
        else if (cur == s.s_charfirejumpl)
            setSprite(s.s_charfirel);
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
    if (finish == 0) {
        // Down to the ground, or out of the bottom of the room where the pole has no ground.
        if (!overlaps(terrain_, x, y + kFinishSlide) && y < w.roomHeight())
            y = y + kFinishSlide;
        else
            finish = 1;
    }
    if (finish == 1) {
        const Sprites& s = res(w).spr;
        setSprite(fire == 1 ? s.s_charfirer : s.s_charr);
        x = x + kFinishWalk;
        if (x > w.roomWidth() + spriteWidth()) timer -= 1;
    }
}

// ---- verbs ----------------------------------------------------------------------------------

void Hero::takeHitLook() {
    rt::Context& w = world();
    const Sprites& s = res(w).spr;
    fire = 0;
    state(w).fire = 0;
    // Only the powered right-facing picture keeps its facing; every other look turns left.
    setSprite(sprite() == s.s_charfirer ? s.s_charr : s.s_charl);
    timelife = kGrace;
    effects(w).heroHit(w.frameCount());
}

void Hero::takeFirePower() {
    rt::Context& w = world();
    const Sprites& s = res(w).spr;
    fire = 1;
    state(w).fire = 1;
    timefire = 0;
    const rt::SpriteId cur = sprite();
    if (cur == s.s_charr)
        setSprite(s.s_charfirer);
    else if (cur == s.s_charl)
        setSprite(s.s_charfirel);
    else if (cur == s.s_charjumpr)
        setSprite(s.s_charfirejumpr);
    else if (cur == s.s_charjumpl)
        setSprite(s.s_charfirejumpl);
}

void Hero::grabPole(double poleX) {
    const Sprites& s = res(world()).spr;
    x = poleX - kPoleOffset;
    spd = 0;
    vspd = 0;
    grav = 0;
    vend = 1;
    solid = false;
    setSprite(state(world()).fire == 1 ? s.s_charfiregrab : s.s_chargrab);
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
    restart = 1;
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
        .field("jumped", &Hero::jumped)
        .field("jumpup", &Hero::jumpup)
        .field("timelife", &Hero::timelife)
        .field("angle", &Hero::angle)
        .field("fire", &Hero::fire)
        .field("timefire", &Hero::timefire)
        .field("restart", &Hero::restart)
        .field("vend", &Hero::vend)
        .field("finish", &Hero::finish)
        .field("timer", &Hero::timer);
}

}  // namespace vesk
