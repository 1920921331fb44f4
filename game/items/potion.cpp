#include "items/potion.hpp"

#include "enemies/enemy.hpp"
#include "items/blocks.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

namespace {
constexpr int kMostPushes = 200;  // a potion is pushed out of a hidden block in far fewer pixels
}

rt::Ref<Potion> Potion::release(rt::Context& w, double px, double py, Colour colour) {
    auto p = w.create<Potion>(px, py);
    p->potion = colour;
    return p.as<Potion>();
}

void Potion::create() {
    // No picture of its own while it rises, so nothing touches it: only the drawn picture moves.
    shownY = y;
    releaseY = y - kRise;
    depth = kDepthRising;
}

rt::SpriteId Potion::picture() const {
    const Sprites& s = res(world()).spr;
    return potion == Colour::Green ? s.spotiongreen : s.spotionred;
}

void Potion::step() {
    if (!released)
        rise();
    else
        walk();
    if (!alive()) return;
    const rt::KindRegistry& k = world().kinds();
    if (overlaps(k.of<Terrain>(), x + hspeed, y) || overlaps(k.of<Tube>(), x + hspeed, y)) hspeed = -hspeed;
}

void Potion::rise() {
    if (shownY > releaseY) shownY -= kRiseStep;
    if (!rt::approxEqual(shownY, releaseY)) return;
    hspeed = kWalk;
    depth = kDepthReleased;
    y = shownY;
    setSprite(picture());
    released = true;
}

void Potion::walk() {
    rt::Context& w = world();
    const rt::KindId terrain = w.kinds().of<Terrain>();
    if (!overlaps(terrain, x, y + 1) && !overlaps(terrain, x, y + vspeed + kGravity)) {
        gravity = kGravity;
    } else {
        vspeed = 0;
        gravity = 0;
    }
    if (overlaps(terrain, x + hspeed, y)) hspeed = -hspeed;
    if (y > w.roomHeight()) destroySelf();
}

void Potion::draw() {
    rt::Context& w = world();
    if (released)
        w.drawSelf(*this);
    else
        w.drawSprite(picture(), 0, x, shownY, 1, 1, 0, blend, alpha);
}

void Potion::pushOutOfHiddenBlock(const HiddenBlock& block) {
    // Below the block's middle it goes out at the bottom, else out on top.
    const double step = y - spriteHeight() / 2.0 > block.y + block.spriteWidth() / 2.0 ? 1 : -1;
    const rt::KindId hidden = world().kinds().of<HiddenBlock>();
    for (int i = 0; i < kMostPushes && overlaps(hidden, x, y); ++i) y += step;
}

void Potion::collect(Hero& hero) {
    rt::Context& w = world();
    // Not while it rises, not for a hero touching an enemy, not for a dying hero (who takes
    // the dying pose only when its Step ran before the controller's freeze).
    if (!released || overlaps(w.kinds().of<Enemy>(), hero.x, hero.y) || hero.dead() || hero.pose() == Hero::Pose::Dying)
        return;
    const Sounds& snd = res(w).snd;
    if (potion == Colour::Red) {
        hero.takeFirePower();
        playSound(w, snd.sndpotion);
    } else {
        playSound(w, snd.snd1up);
        GameState& g = state(w);
        if (g.lives < GameState::kMostLives) g.lives += 1;
    }
    w.sparkBurst(x, y, 5, rt::colours::white);
    destroySelf();
}

void registerPotionKinds(rt::KindRegistry& kinds) {
    kinds.add<Potion>(Potion::kKind)
        .phase(rt::Phase::BeforeDraw)
        .field("potion", &Potion::potion)
        .field("start", &Potion::released)
        .field("yy", &Potion::shownY)
        .field("finaly", &Potion::releaseY)
        .touches<HiddenBlock>(&Potion::pushOutOfHiddenBlock)
        .touches<Hero>(&Potion::collect);
}

}  // namespace vesk
