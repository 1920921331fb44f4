#include "enemies/turtles.hpp"

#include "ads/theme.hpp"
#include "enemies/remnants.hpp"
#include "enemies/shell.hpp"
#include "enemies/turn_marker.hpp"
#include "player/fireball.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

void Turtle::touchHero(Hero& hero) { stompOrHurt(hero, res(world()).snd.sndturtle); }

void Turtle::turnAtMarker() {
    heading = opposite(heading);
    turnPicture();
}

void Turtle::leaveRemains() {
    rt::Context& w = world();
    const Res& r = res(w);
    if (fate == State::Stomped) {
        dressShell(*w.create<Shell>(x, y - kShellRise));
        playSound(w, r.snd.sndhit);
        return;
    }
    auto remnant = w.create<TurtleRemnant>(x, y);
    remnant->show(defeatedLook(r.spr, sprite(), State::KnockedOut), 0, State::KnockedOut, 0);
    remnant->setScale(xscale(), remnant->yscale());
}

void GreenTurtle::create() {
    Walker::create();
    rt::Context& w = world();
    if (halloween(w)) setSprite(res(w).spr.sturtlelhall);
}

void GreenTurtle::turnPicture() {
    // The picture of the way it walks now, of the room's theme.
    rt::Context& w = world();
    const Sprites& s = res(w).spr;
    const bool left = heading == Facing::Left;
    setSprite(left ? themed(w, s.sturtlel, s.sturtlelhall) : themed(w, s.sturtler, s.sturtlerhall));
}

void SteelTurtle::dressShell(Shell& shell) { shell.setSprite(res(world()).spr.sturtleshb); }

void registerTurtleKinds(rt::KindRegistry& kinds) {
    addWalker<GreenTurtle>(kinds, "sturtlel").hitBy<Fireball>(&Enemy::burn);
    // Fireballs are lost on the steel turtle: it does not react to them.
    addWalker<SteelTurtle>(kinds, "sturtlesh").field("invert", &SteelTurtle::invert).hitBy<Fireball>();
    // It knocks out the walkers and turtles (each declares that a shell hits it) and meets the
    // other shells.
    kinds.add<Shell>(Shell::kKind, Enemy::kKind)
        .sprite("sshell")
        .field("stop", &Shell::moving)
        .field("timer", &Shell::timer)
        .hitBy<Fireball>(&Enemy::burn)
        .touches<Shell>(&Shell::meetShell)
        .hits<Enemy>(&Shell::strike);
}

}  // namespace vesk
