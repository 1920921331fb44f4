/*
 * Takes the walking enemies from waiting through walking to defeat. A contact does not remove a
 * walker, it only sets its fate; the next unfrozen step reads that, leaves the remains its kind
 * chooses and destroys it. Walker::step does not call Enemy::step, so the removal far behind the
 * camera does not apply here.
 */
#include "enemies/walkers.hpp"

#include "ads/theme.hpp"
#include "enemies/remnants.hpp"
#include "enemies/shell.hpp"
#include "enemies/turn_marker.hpp"
#include "player/fireball.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

namespace {
bool inMenu(rt::Context& w) { return facts(w).role == RoomRole::Menu; }
}  // namespace

void Walker::create() { animSpeed = kAnimation; }

void Walker::step() {
    rt::Context& w = world();
    if (!frozen) {
        // A frozen walker keeps its fate until it is released, so its remains appear only then.
        if (defeated()) {
            leaveRemains();
            destroySelf();
            return;
        }
        if (active())
            walk();
        else
            wake();
    }
    if (inMenu(w) && x > w.roomWidth() + kMenuMargin) destroySelf();
}

bool Walker::onTerrain() const { return overlaps(world().kinds().of<Terrain>(), x, y + 1); }

void Walker::wake() {
    // It does not move in the frame it wakes.
    if (inWakeWindow(*this)) activate();
}

void Walker::walk() {
    const rt::KindId terrain = world().kinds().of<Terrain>();
    // No wall stops a walker: it turns only at markers.
    if (walksInTheAir() || overlaps(terrain, x, y + 1)) x = heading == Facing::Left ? x - spd : x + spd;
    // Comes after the sideways move, so it is given the walker at its new x.
    fallOrStand(*this, kFall);
}

void Walker::onPointerPressed() {
    // Only the fate is set here; the walker's next unfrozen step turns it into remains.
    if (inMenu(world())) knockOut();
}

// y grows downwards: a walker 32 high at y 200 counts the hero as above only while hero.y is under
// 184.
bool Walker::heroAbove(const Hero& hero) const { return hero.y < y - spriteHeight() / 2.0; }

void Walker::stompOrHurt(Hero& hero, rt::SoundId stompSound) {
    if (defeated()) return;
    if (!heroAbove(hero)) {
        hurt(hero);
        return;
    }
    // A hero who is above but not falling neither stomps nor gets hurt.
    if (hero.vspd > 0) {
        hero.bounce();
        stomp();
        playSound(world(), stompSound);
    }
}

void Walker::hurt(Hero& hero) { hero.hurt(hazard()); }

// ---- oenemy1 ----------------------------------------------------------------------------------

void Beetle::create() {
    Walker::create();
    rt::Context& w = world();
    // defeatedLook goes by the picture, so this choice also decides how the remains look.
    if (halloween(w)) setSprite(res(w).spr.senemy1hall);
}

void Beetle::touchHero(Hero& hero) { stompOrHurt(hero, res(world()).snd.sndhit); }

void Beetle::turnAtMarker() {
    // Falling through a marker does not turn it.
    if (onTerrain()) heading = opposite(heading);
}

void Beetle::leaveRemains() {
    rt::Context& w = world();
    const bool knockedOut = fate == State::KnockedOut;
    // Stomped, it leaves at speed 0 and fades in place; knocked out, it leaves at -5, upwards,
    // before it falls.
    w.create<BeetleRemnant>(x, y)->show(defeatedLook(res(w).spr, sprite(), fate), 0, fate,
                                        knockedOut ? Remnant::kHop : 0);
}

// ---- oenemy2 ----------------------------------------------------------------------------------

void SpikyBall::create() {
    Walker::create();
    rt::Context& w = world();
    if (halloween(w)) setSprite(res(w).spr.senemy2hall);
}

void SpikyBall::leaveRemains() {
    // It is never stomped, so it always tumbles.
    rt::Context& w = world();
    w.create<SpikyRemnant>(x, y)->show(defeatedLook(res(w).spr, sprite(), State::KnockedOut), 0, State::KnockedOut,
                                       Remnant::kHop);
}

void registerWalkerKinds(rt::KindRegistry& kinds) {
    kinds.add<TurnMarker>(TurnMarker::kKind).sprite("scollisionenemy");
    addWalker<Beetle>(kinds, "senemy1").hitBy<Fireball>(&Enemy::burn);
    addWalker<SpikyBall>(kinds, "senemy2").hitBy<Fireball>(&Enemy::burn);
    registerRemnantKinds(kinds);
}

}  // namespace vesk
