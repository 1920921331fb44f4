#include "enemies/fish.hpp"

#include <cmath>

#include "enemies/shell.hpp"
#include "level/scenery.hpp"
#include "player/fireball.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

void Fish::create() {
    vspd = kLeap;
    atStart = false;
    timer = kWait;
    killed = false;
    animSpeed = kAnimation;
}

void Fish::step() {
    rt::Context& w = world();
    // Nothing moves, counts or goes while the level is paused.
    if (w.paused()) return;
    if (dead())
        fallDead();
    else if (!waiting())
        leap();
    else
        waitToLeap();
    if (alive() && x < w.camera().leftEdge()) destroySelf();
}

void Fish::leap() {
    y += vspd;
    vspd += kDrag;
    if (std::fabs(vspd) < kTurnBelow) setImageAngle(imageAngle() + kTurn);
    // Fallen out of the bottom of the room: back to its start, to wait there.
    if (vspd > 0 && y > world().roomHeight()) {
        atStart = true;
        y = ystart;
    }
}

void Fish::waitToLeap() {
    timer -= 1;
    if (timer > 0) return;
    // A new fish, from this one's start, leaps afresh.
    world().create<Fish>(x, y);
    destroySelf();
}

void Fish::fallDead() {
    y += vspd;
    vspd += kDrag;
    if (y > world().roomHeight()) destroySelf();
}

void Fish::kill(double drop, double fade, double tilt) {
    rt::Context& w = world();
    playSound(w, res(w).snd.sndturtle2);
    vspd = drop;
    alpha = fade;
    setImageAngle(tilt);
    killed = true;
}

// Its contacts count whatever the pause, and only while it lives.
void Fish::burn() {
    if (!dead()) kill(kBurntDrop, kBurntAlpha, kBurntTilt);
}

void Fish::meetShell() {
    // Resting or sliding.
    if (!dead()) kill(kShellDrop, kShellAlpha, kShellTilt);
}

void Fish::touchHero(Hero& hero) {
    // A waiting fish hurts too.
    if (!dead()) hero.hurt(Hazard::Fish);
}

void Fish::freeze(rt::Freeze why) {
    if (why == rt::Freeze::Pause) held_.hold(*this);
}

void Fish::unfreeze() { held_.giveBack(*this); }

void BigFish::create() {
    // In the water: in front of the sea, behind the ground it swims under.
    depth = kSeaDepth - 1;
    setImageAngle(kUpright);
    setScale(kScale, kScale);
    animSpeed = kAnimation;
}

void BigFish::step() {
    // Sideways towards the hero's x, never up or down; level with the hero, it goes right.
    auto hero = world().first<Hero>();
    if (!hero) return;
    hspeed = hero->x < x ? -kSwim : kSwim;
    vspeed = 0;
}

void registerFishKinds(rt::KindRegistry& kinds) {
    kinds.add<Fish>(Fish::kKind)
        .sprite("sfish")
        .freezes()
        .field("vspd", &Fish::vspd)
        .field("stop", &Fish::atStart)
        .field("timer", &Fish::timer)
        .field("die", &Fish::killed)
        .hitBy<Fireball>(&Fish::burn)
        .touches<Shell>(&Fish::meetShell)
        .touches<Hero>(&Fish::touchHero);
    kinds.add<BigFish>(BigFish::kKind).sprite("sfish2");
}

}  // namespace vesk
