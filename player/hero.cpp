/*
 * Moves, animates and draws the player's character. Each frame step() runs the walk after the
 * goal, the drop below the room, or normal play. In normal play the helpers run in a fixed order
 * and pass results on through vspd, jumped, jumpup and the current sprite: a jump sets the speed,
 * verticalMove() spends it and clears it on contact, and gravity comes last, so it counts from the
 * next frame on.
 */
#include "player/hero.hpp"

#include <cmath>

#include "level/flag.hpp"
#include "level/terrain.hpp"
#include "state/vesk.hpp"

namespace vesk {

namespace {

rt::KindId terrainKind(const rt::World& w) { return w.kinds().of<PlatformParent>(); }
rt::KindId tubeKind(const rt::World& w) { return w.kinds().of<Tube>(); }
rt::KindId onewayKind(const rt::World& w) { return w.kinds().of<OneWay>(); }

// The level-wide pause flag: `pause` of the pause button, 0 while there is none.
bool paused(rt::World& w) {
    rt::KindId k = res(w).kind.opause;
    return k != rt::kNoKind && fieldOf(w.first(k), "pause") != 0;
}

}  // namespace

void Hero::create() {
    rt::World& w = world();
    const Res& r = res(w);
    animSpeed = 0.2;
    setSprite(r.spr.s_charr);
    if (state(w).fire == 1) {
        fire = 1;
        setSprite(r.spr.s_charfirer);
    }
}

bool Hero::blockedAt(double px, double py) const {
    const rt::World& w = world();
    return overlaps(terrainKind(w), px, py) || overlaps(tubeKind(w), px, py);
}

void Hero::step() {
    if (restart != 0) return;
    rt::World& w = world();
    const Res& r = res(w);
    GameState& g = state(w);

    // 1. The hero never leaves the view to the left.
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

    // 10. Fallen out of the level.
    if (y > w.roomHeight() + kFallOut) {
        g.colpi = 0;
        playSound(w, r.snd.sndhit1);
    }
    // 11. The death picture.
    if (g.colpi == 0) setSprite(r.spr.s_chardie);
}

void Hero::draw() {
    // On a slope the mask rests on its bottom corner; the picture goes down onto the surface.
    rt::World& w = world();
    double sink = jumped == 0 ? slopeSink(*this) : 0;
    double saved = w.drawAlpha();
    w.setAlpha(1);
    w.drawSprite(sprite(), frame, x, y + sink, xscale(), yscale(), imageAngle(), blend, alpha);
    w.setAlpha(saved);
}

// Counts timelife down by one per frame, except during a pause. The end is found by an exact
// compare with 0, so timelife has to be a whole number; without that last reset the hero would
// stay partly transparent.
void Hero::blink() {
    rt::World& w = world();
    if (timelife > 0 && !paused(w)) {
        solid = false;
        alpha = std::fabs(std::sin(angle));
        angle += 0.5;
        timelife -= 1;
        if (timelife == 0) alpha = 1;
    }
}

// After a throw timefire is 10: the next ten calls count it down and return, ignoring the space
// key, and the eleventh can throw again.
void Hero::throwFire() {
    if (fire != 1) return;
    if (timefire != 0) {
        timefire -= 1;
        return;
    }
    rt::World& w = world();
    if (!w.input().pressed(rt::keys::space)) return;
    const Res& r = res(w);
    double fy = y - 5 + 2 * vspd;
    rt::SpriteId s = sprite();
    if (r.kind.ofire != rt::kNoKind) {
        // The picture doubles as the facing direction. choosePicture() has not run yet in this
        // frame, so the picture left by the previous one counts.
        if (s == r.spr.s_charfirer || s == r.spr.s_charfirejumpr) {
            w.create(r.kind.ofire, x + 20, fy)->hspeed = kFireSpeed;
        } else if (s == r.spr.s_charfirel || s == r.spr.s_charfirejumpl) {
            w.create(r.kind.ofire, x - 20, fy)->hspeed = -kFireSpeed;
        }
    }
    playSound(w, r.snd.sndfirechar);
    timefire = kFireCooldown;
}

void Hero::choosePicture() {
    rt::World& w = world();
    const Sprites& s = res(w).spr;
    const rt::Input& in = w.input();
    bool powered = fire == 1;
    if (jumped == 0) {
        if (in.held(rt::keys::right))
            setSprite(powered ? s.s_charfirer : s.s_charr);
        else if (in.held(rt::keys::left))
            setSprite(powered ? s.s_charfirel : s.s_charl);
        else
            frame = 0;
    } else {
        if (in.held(rt::keys::right))
            setSprite(powered ? s.s_charfirejumpr : s.s_charjumpr);
        else if (in.held(rt::keys::left))
            setSprite(powered ? s.s_charfirejumpl : s.s_charjumpl);
        else
            frame = 0;
    }
}

void Hero::startJump() {
    rt::World& w = world();
    if (!w.input().pressed(rt::keys::up) || jumped != 0) return;
    // The terrain probe reaches 20 pixels down, so a hero dropping off a ledge can already jump 15
    // pixels above the ground; a tube has to be within 1 pixel.
    if (!overlaps(terrainKind(w), x, y + kJumpProbe) && !overlaps(tubeKind(w), x, y + 1)) return;
    const Res& r = res(w);
    jumped = 1;
    playSound(w, r.snd.sndjump);
    if (fire != 1)
        setSprite(sprite() == r.spr.s_charl ? r.spr.s_charjumpl : r.spr.s_charjumpr);
    else
        setSprite(sprite() == r.spr.s_charfirel ? r.spr.s_charfirejumpl : r.spr.s_charfirejumpr);
    vspd = -jump;
}

// Tries the full step at the same height, then the same step raised by 1 to kStepUp pixels, then
// shorter steps, and takes the first free place.
void Hero::walk() {
    rt::World& w = world();
    const rt::Input& in = w.input();
    double d = (in.held(rt::keys::right) ? 1.0 : 0.0) - (in.held(rt::keys::left) ? 1.0 : 0.0);
    double nx = x + d * spd;
    if (placeFree(nx, y)) {
        // Down a slope (or a step at most kStepUp deep) the hero keeps to the ground.
        const rt::KindId terrain = terrainKind(w);
        // Must be read before x changes, as it asks whether the hero stood on terrain at the old
        // place. Only then is it set down after the step; otherwise it would start to fall at
        // every dip.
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
        // With spd 3.5 this tries 3.5, 2.5, 1.5 and 0.5 pixels, so a gap under half a pixel can
        // remain.
        if (placeFree(x + d * s, y)) {
            x = x + d * s;
            return;
        }
    }
}

void Hero::ceilingBounce() {
    rt::KindId ud = res(world()).kind.o_platform_ud;
    if (ud == rt::kNoKind || !overlaps(ud, x, y)) return;
    vspd = -vspd;
    jumped = 0;
    jumpup = 0;
}

void Hero::jumpCut() {
    // jumpup makes this happen once per flight: letting go at vspd -8 leaves -4, and later
    // releases do nothing until a landing or a ceiling bounce clears it.
    if (jumpup == 0 && world().input().released(rt::keys::up)) {
        vspd = vspd / 2;
        jumpup = 1;
    }
}

void Hero::verticalMove() {
    if (vspd == 0) return;
    rt::World& w = world();
    double ty = y + vspd;
    if (!blockedAt(x, ty)) {
        if (jumped == 0) frame = 1;
        y = ty;
        return;
    }
    rt::KindId ow = onewayKind(w);
    bool onewayAtTarget = overlaps(ow, x, ty);
    // A one-way platform stops the hero only when it falls onto it from outside: at vspd 6,
    // overlapping at ty but not at y, it lands; at vspd -6 it goes on rising.
    if ((vspd > 0 && onewayAtTarget && !overlaps(ow, x, y)) || !onewayAtTarget) {
        // Land, or bump the head.
        moveToGround(vspd);
        vspd = 0;
        jumped = 0;
        jumpup = 0;
        const Sprites& s = res(w).spr;
        rt::SpriteId cur = sprite();
        // Goes back to the ground picture facing the same way; with no key held choosePicture()
        // would leave the jump picture on.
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
    // Move to contact with each of the two kinds that stop the hero; the nearer one wins.
    const rt::World& w = world();
    const double dir = dist > 0 ? 270 : 90, len = std::fabs(dist), from = y;
    moveContact(dir, len, terrainKind(w));
    const double toTerrain = y;
    y = from;
    moveContact(dir, len, tubeKind(w));
    const double toTube = y;
    // y grows downwards, so the nearer stop is the smaller y when falling: from 100, stops at 106
    // and 103 give 103. When rising it is the larger.
    y = dist > 0 ? std::min(toTerrain, toTube) : std::max(toTerrain, toTube);
}

void Hero::applyGravity() {
    rt::World& w = world();
    // Inside a one-way platform gravity keeps acting even with terrain at y + 1; otherwise a jump
    // up through it would not slow down.
    if (!overlaps(terrainKind(w), x, y + 1) || overlaps(onewayKind(w), x, y)) vspd += grav;
}

void Hero::finishWalk() {
    rt::World& w = world();
    if (finish == 0) {
        if (!overlaps(terrainKind(w), x, y + kFinishSlide))
            y = y + kFinishSlide;
        else
            finish = 1;
    }
    // Not an else: the frame that finds the ground also takes the first walking step.
    if (finish == 1) {
        const Sprites& s = res(w).spr;
        setSprite(fire == 1 ? s.s_charfirer : s.s_charr);
        x = x + kFinishWalk;
        if (x > w.roomWidth() + spriteWidth()) timer -= 1;
        // The timer stays at or below 0 from here on, so without the pending check each later
        // frame would ask to leave the level again.
        if (timer <= 0 && !w.roomChangePending()) leaveCompletedLevel(w);
    }
}

void registerHeroKinds(rt::KindRegistry& kinds) {
    kinds.add<Hero>("o_char")
        .sprite("s_charr")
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
