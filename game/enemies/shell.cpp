#include "enemies/shell.hpp"

#include "ads/theme.hpp"
#include "enemies/remnants.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

namespace {

// The way the hero is pushed: 1 while only the right key is held, -1 while only the left.
double pushing(const rt::Input& in) {
    const bool right = in.held(rt::keys::right), left = in.held(rt::keys::left);
    return right == left ? 0 : right ? 1 : -1;
}

}  // namespace

void Shell::create() {
    rt::Context& w = world();
    animSpeed = 0;
    frame = themedFrame(w, 0, 1);
}

void Shell::step() {
    if (frozen) return;
    rt::Context& w = world();
    auto hero = w.first<Hero>();
    if (!sliding()) {
        if (hero && meets(*hero, 0)) kickedBy(*hero);
    } else {
        if (timer > 0) timer -= 1;
        if (hero) slideInto(*hero);
        bounce();
    }
    footing();
    if (fate == State::KnockedOut) {
        w.create<TurtleRemnant>(x, y)->show(sprite(), frame, State::KnockedOut, 0);
        destroySelf();
    }
}

bool Shell::meets(const Hero& hero, double ahead) const {
    const rt::KindId k = world().kinds().of<Hero>();
    return overlaps(k, x - kReach * pushing(world().input()) + ahead, y) ||
           overlaps(k, x + ahead, y - hero.vspd - Hero::kGravity);
}

void Shell::kickedBy(const Hero& hero) {
    rt::Context& w = world();
    playSound(w, res(w).snd.sndturtle2);
    // Away from the hero; a hero exactly above leaves it sliding on the spot.
    hspeed = x > hero.x ? kKick : x < hero.x ? -kKick : 0;
    moving = true;
}

void Shell::slideInto(Hero& hero) {
    if (!meets(hero, hspeed) || timer != 0) return;
    rt::Context& w = world();
    if (hero.vspd > 0 && hero.y < y) {
        // Come down on from above: it stops, ready for the next kick.
        hspeed = 0;
        hero.bounce();
        timer = kGuard;
        moving = false;
        playSound(w, res(w).snd.sndturtle);
    } else {
        hero.hurt(Hazard::SlidingShell);
    }
}

void Shell::bounce() {
    rt::Context& w = world();
    const rt::KindRegistry& k = w.kinds();
    if (!overlaps(k.of<Terrain>(), x + hspeed, y) && !overlaps(k.of<Tube>(), x + hspeed, y)) return;
    hspeed = -hspeed;
    const double left = w.camera().leftEdge();
    if (left < x && x < left + w.view().w) playSound(w, res(w).snd.sndshell);
}

void Shell::footing() {
    const rt::KindId terrain = world().kinds().of<Terrain>();
    if (!overlaps(terrain, x, y + 1) && !overlaps(terrain, x, y + vspeed + kFall)) {
        gravity = kFall;
    } else {
        vspeed = 0;
        gravity = 0;
    }
}

void Shell::meetShell(Shell& partner) {
    rt::Context& w = world();
    if (sliding() && partner.sliding()) {
        // Both shells' handlers run for the contact, each undoing the partner's mark on
        // itself: the shell whose handler runs first is left stomped (which a shell
        // ignores) and slides on, the other is knocked out.
        playSound(w, res(w).snd.sndturtle2);
        partner.stomp();
        knockOut();
    } else if (partner.sliding()) {
        knockOut();
    }
}

void Shell::strike(Enemy& enemy) {
    // Knocked out if it is active, passed through while it waits.
    rt::Context& w = world();
    if (sliding() && enemy.active()) {
        playSound(w, res(w).snd.sndturtle2);
        enemy.knockOut();
    }
}

}  // namespace vesk
