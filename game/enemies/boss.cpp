#include "enemies/boss.hpp"

#include "enemies/enemy.hpp"
#include "enemies/remnants.hpp"
#include "level/arena.hpp"
#include "level/controller.hpp"
#include "player/blink.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

namespace {
double randomInt(rt::Context& w, int lo, int hi) { return static_cast<double>(w.random().integer(lo, hi)); }
}  // namespace

void Boss::create() {
    rt::Context& w = world();
    animSpeed = 0;
    hopWait = kFirstHop;
    shotWait = randomInt(w, kFirstShotMin, kFirstShotMax);
    life = kLife;
}

void Boss::destroy() {
    if (auto c = world().first<LevelController>()) c->openGate();
}

void Boss::step() {
    rt::Context& w = world();
    // Paused: nothing counts, hops, throws or blinks.
    if (w.paused()) return;
    if (fate == State::Defeated) {
        // Blinking out; a boss beaten in mid-air keeps its gravity and sinks meanwhile.
        blink();
        if (!blinking()) tumbleAway();
        return;
    }
    if (activity == Activity::Waiting) {
        wake();
        return;
    }
    auto hero = w.first<Hero>();
    // Landing clears only the vertical speed: the glide goes on.
    fallOrStand(*this, kGravity);
    if (hero) {
        face(*hero);
        hop(*hero);
    }
    shoot(hero);
    blink();
    turnAtGate();
}

void Boss::wake() {
    // As the enemies wake, though it is none of their family.
    if (inWakeWindow(*this)) activity = Activity::Active;
}

void Boss::face(const Hero& hero) { frame = x < hero.x ? 1 : 0; }

void Boss::hop(const Hero& hero) {
    rt::Context& w = world();
    // The wait counts only while it stands on terrain.
    if (!overlaps(w.kinds().of<Terrain>(), x, y + 1)) return;
    if (hopWait > 0) {
        hopWait -= 1;
        return;
    }
    hspeed = hero.x < x ? -kGlide : kGlide;
    vspeed = -randomInt(w, kHopMin, kHopMax);
    hopWait = randomInt(w, kHopWaitMin, kHopWaitMax);
}

void Boss::shoot(const rt::Ref<Hero>& hero) {
    // On the ground, in the air and while blinking alike.
    if (shotWait > 0) {
        shotWait -= 1;
        return;
    }
    rt::Context& w = world();
    const double spread = randomInt(w, -kShotSpread, kShotSpread);
    auto fire = w.create<BossFire>(x, y - kShotLift + spread);
    // Towards the hero; a hero exactly level with it leaves the shot hanging where it was made.
    const double towards = !hero || hero->x == x ? 0 : hero->x > x ? 1 : -1;
    fire->hspeed = kShotSpeed * towards;
    playSound(w, res(w).snd.sndfireboss);
    shotWait = randomInt(w, kShotWaitMin, kShotWaitMax);
}

void Boss::blink() {
    // From its first blink on it is never solid again.
    blinkFrame(*this, graceLeft, blinkPhase);
}

void Boss::turnAtGate() {
    // Its whole motion turns round: gliding, it goes back; rising in a hop, it falls.
    if (!overlaps(world().kinds().of<Gate>(), x + hspeed, y)) return;
    hspeed = -hspeed;
    vspeed = -vspeed;
}

void Boss::touchHero(Hero& hero) {
    // A blinking boss ignores the hero, and so does a beaten one.
    if (fate != State::Fighting || blinking()) return;
    if (hero.falling() && hero.y < y - spriteHeight() / 2.0) {
        stompedBy(hero);
        return;
    }
    // Any other touch hurts, also from above while the hero is not falling.
    hero.hurt(Hazard::Boss);
}

// The pause holds its motion; the death freeze leaves it fighting on.
void Boss::freeze(rt::Freeze why) {
    if (why == rt::Freeze::Pause) held_.hold(*this);
}

void Boss::unfreeze() { held_.giveBack(*this); }

void Boss::stompedBy(Hero& hero) {
    effects(world()).bossStomped(world().frameCount());
    hero.bounce();
    life -= 1;
    graceLeft = kBlink;
    if (life > 0) return;
    // The last stomp: the hero hangs where it is and the boss stops, to blink out.
    graceLeft = kBlinkOut;
    hero.hang();
    hspeed = 0;
    vspeed = 0;
    fate = State::Defeated;
}

void Boss::tumbleAway() {
    rt::Context& w = world();
    auto r = w.create<BeetleRemnant>(x, y);
    r->show(sprite(), frame, Enemy::State::KnockedOut, Remnant::kHop);
    r->depth = depth;
    destroySelf();
}

void BossFire::touchHero(Hero& hero) {
    // It flies on through the hero.
    hero.hurt(Hazard::BossFire);
}

void BossFire::freeze(rt::Freeze why) {
    if (why == rt::Freeze::Pause) held_.hold(*this);
}

void BossFire::unfreeze() { held_.giveBack(*this); }

void registerBossKinds(rt::KindRegistry& kinds) {
    kinds.add<Boss>(Boss::kKind)
        .sprite("sboss")
        .freezes()
        .field("die", &Boss::fate)
        .field("start", &Boss::activity)
        .field("timer", &Boss::hopWait)
        .field("timerfire", &Boss::shotWait)
        .field("timelife", &Boss::graceLeft)
        .field("angle", &Boss::blinkPhase)
        .field("life", &Boss::life)
        .touches<Hero>(&Boss::touchHero);
    kinds.add<BossFire>(BossFire::kKind)
        .sprite("sbossfire")
        .freezes()
        .touches<Terrain>(&BossFire::burnOut)
        .touches<Hero>(&BossFire::touchHero);
}

}  // namespace vesk
