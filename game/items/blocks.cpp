#include "items/blocks.hpp"

#include <cmath>
#include <numbers>

#include "enemies/enemy.hpp"
#include "items/debris.hpp"
#include "items/pop_coin.hpp"
#include "items/potion.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {
constexpr double kOnTop = 20;      // the strip, lifted this far above the block, finds who stands on it
constexpr double kMiddle = 20;     // from a block's corner (or its sensor's) to its middle
constexpr int kMostPushes = 100;   // the hero is out of a strip in far fewer pixels
}  // namespace

// ---- blocks ---------------------------------------------------------------------------------

void Block::showSpent() { setSprite(res(world()).spr.spotionoff); }

template <class S>
void Block::makeSensor(double dx, double dy) {
    solid = true;
    world().create<S>(x + dx, y + dy)->father = handle();
}

void PotionBox::create() {
    animSpeed = 0.2;
    makeSensor<BoxSensor>(0, kSensorBelow);
}

void BrickBlock::create() { makeSensor<BoxSensor>(0, kSensorBelow); }

void CoinBlock::create() { makeSensor<CoinBlockSensor>(0, kSensorBelow); }

void HiddenBlock::create() {
    rt::Context& w = world();
    // Found already in this run of levels: the level has no hidden block.
    if (state(w).hiddenBlockFound) {
        destroySelf();
        return;
    }
    setSprite(rt::SpriteId{});  // neither drawn nor touched
    makeSensor<HiddenBlockSensor>(10, 40);
}

void HiddenBlock::reveal() { setSprite(res(world()).spr.shidden); }

// ---- sensors --------------------------------------------------------------------------------

rt::Ref<Block> BlockSensor::block() {
    // Only blocks make sensors, so whatever the handle finds is a block.
    auto b = world().get(father).as<Block>();
    if (!b) destroySelf();
    return b.as<Block>();
}

bool BlockSensor::headAt(const Hero& hero) const {
    const rt::KindId k = world().kinds().of<Hero>();
    return overlaps(k, x, y + 1) || overlaps(k, x, y - hero.vspd);
}

void BlockSensor::pushHeroOut(Hero& hero) const {
    const rt::KindId k = world().kinds().of<Hero>();
    for (int i = 0; i < kMostPushes && overlaps(k, x, y); ++i) hero.pushDown(1);
}

void BlockSensor::knockOutEnemyOn(const Block& b) const {
    if (auto e = firstOverlap(world().kinds().of<Enemy>(), b.x, b.y - kOnTop).as<Enemy>()) e->knockOut();
}

void BoxSensor::step() {
    rt::Context& w = world();
    auto b = block();
    if (!b) return;
    auto hero = w.first<Hero>();
    if (!hero || !headAt(*hero)) return;
    const Res& r = res(w);
    hero->bumpHead();
    if (b->is<PotionBox>()) {
        b->showSpent();
        Potion::release(w, x + kMiddle, y, Potion::Colour::Red);
        playSound(w, r.snd.sndbrick);
    } else {
        playSound(w, r.snd.sndbrick);
        knockOutEnemyOn(*b);
        w.destroy(*b);
        debrisBurst(w, x + kMiddle, y - kMiddle);
    }
    destroySelf();
}

void CoinBlockSensor::step() {
    if (spent) return;
    auto b = block();
    if (!b) return;
    if (bouncing) {
        bounce(*b);
        return;
    }
    auto hero = world().first<Hero>();
    if (hero && overlaps(world().kinds().of<Hero>(), x, y + 1)) takeHit(*hero, *b);
}

void CoinBlockSensor::takeHit(Hero& hero, Block& b) {
    rt::Context& w = world();
    const Sounds& snd = res(w).snd;
    // Out of the block and a pixel more, so the hero does not stick to it.
    pushHeroOut(hero);
    hero.pushDown(1);
    hero.bumpHead();
    knockOutEnemyOn(b);
    hits -= 1;
    playSound(w, snd.sndbrick);
    if (hits == 0) b.showSpent();
    w.create<PopCoin>(b.x + kMiddle, b.y);
    playSound(w, snd.sndcoin);
    bouncing = true;
}

void CoinBlockSensor::bounce(Block& b) {
    // Up and back down along half a sine, block and sensor together; back at rest at 180.
    const double offset = angle >= 180 ? 0 : std::sin(angle * std::numbers::pi / 180) * kBounceHeight;
    y = ystart - offset;
    b.lift(offset);
    angle += kBounceStep;
    if (angle <= 180) return;
    angle = 0;
    bouncing = false;
    // The bounce's own coin: silent, and the hearts stay as they are.
    state(world()).addBlockCoin();
    if (hits == 0) spent = true;
}

void HiddenBlockSensor::step() {
    rt::Context& w = world();
    auto b = block();
    if (!b) return;
    auto hero = w.first<Hero>();
    // Only a hero rising from below: not one falling past, nor one standing beside it.
    if (!hero || !(hero->vspd < 0) || !(hero->y - hero->spriteHeight() / 5.0 > y) || !headAt(*hero)) return;
    hero->bumpHead();
    b.as<HiddenBlock>()->reveal();
    pushHeroOut(*hero);
    Potion::release(w, x + 10, y, Potion::Colour::Green);
    state(w).hiddenBlockFound = true;
    playSound(w, res(w).snd.sndbrick);
    destroySelf();
}

// ---- the loose brick ------------------------------------------------------------------------

void LooseBrick::step() {
    rt::Context& w = world();
    if (!overlaps(w.kinds().of<Terrain>(), x, y + 1)) return;
    if (auto b = w.get(father)) w.destroy(*b);
    debrisBurst(w, x + kMiddle, y - kMiddle);
    destroySelf();
}

void registerBlockKinds(rt::KindRegistry& kinds) {
    kinds.add<PotionBox>(PotionBox::kKind, Terrain::kKind).sprite("spotion");
    kinds.add<BrickBlock>(BrickBlock::kKind, Terrain::kKind).sprite("sbrick");
    kinds.add<CoinBlock>(CoinBlock::kKind, Terrain::kKind).sprite("scoinblock");
    kinds.add<HiddenBlock>(HiddenBlock::kKind, Terrain::kKind).sprite("shidden");
    kinds.add<BoxSensor>(BoxSensor::kKind).sprite("ssensor");
    kinds.add<CoinBlockSensor>(CoinBlockSensor::kKind)
        .sprite("ssensor")
        .field("hits", &CoinBlockSensor::hits)
        .field("hit", &CoinBlockSensor::bouncing)
        .field("angle", &CoinBlockSensor::angle)
        .field("vend", &CoinBlockSensor::spent);
    kinds.add<HiddenBlockSensor>(HiddenBlockSensor::kKind).sprite("ssensorhidden");
    kinds.add<LooseBrick>(LooseBrick::kKind).sprite("sbrickfall");
}

}  // namespace vesk
