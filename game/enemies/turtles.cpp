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
    turn = -turn;
    turnPicture();
}

void Turtle::leaveRemains() {
    rt::Context& w = world();
    const Res& r = res(w);
    if (die == State::Stomped) {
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
    // The pair of the theme of this moment: facing left now, it faces right, else left.
    rt::Context& w = world();
    const Sprites& s = res(w).spr;
    const rt::SpriteId left = themed(w, s.sturtlel, s.sturtlelhall), right = themed(w, s.sturtler, s.sturtlerhall);
    setSprite(sprite() == left ? right : left);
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
        .field("stop", &Shell::stop)
        .field("timer", &Shell::timer)
        .hitBy<Fireball>(&Enemy::burn)
        .touches<Shell>(&Shell::meetShell)
        .hits<Enemy>(&Shell::strike);
}

}  // namespace vesk
