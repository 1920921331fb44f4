#include "level/flag.hpp"

#include <cmath>
#include <string>

#include "ads/interstitial.hpp"
#include "level/controller.hpp"
#include "player/hero.hpp"
#include "state/progress.hpp"
#include "state/vesk.hpp"

namespace vesk {

void Flag0::create() {
    rt::World& w = world();
    Flag1* banner = w.create<Flag1>(x, y);
    banner_ = banner->handle();
    start = 0;
}

void Flag0::onOverlap(rt::Instance& other) {
    if (start != 0 || !other.is<Hero>()) return;
    rt::World& w = world();
    GameState& g = state(w);
    const Res& r = res(w);
    auto& hero = static_cast<Hero&>(other);
    // A hero with no hearts left, or already dying, does not complete the level.
    if (g.colpi == 0 || hero.restart != 0) return;
    const int level = levelNumber(w.roomName());

    // 1. The advert cadence counts this completion.
    if (Interst* ads = w.first<Interst>()) ads->times += 1;
    // 2.
    playSound(w, r.snd.sndflag);
    // 3. The banner stops where the hero's feet are, or 260 above the pole for a high grab.
    Flag1* banner = w.get<Flag1>(banner_);
    if (banner) {
        banner->finaly = hero.y + hero.spriteHeight() / 2.0;
        if (banner->y - banner->finaly > Flag1::kMaxRise) banner->finaly = y - 320 + 60;
    }
    // 4. The hero holds on to the pole.
    hero.x = x - kHeroOffset;
    hero.spd = 0;
    hero.vspd = 0;
    hero.grav = 0;
    hero.vend = 1;
    hero.solid = false;
    // 5. Save the stars and unlock the next level at once.
    double stars[kStarsPerLevel] = {0, 0, 0};
    if (Controller* c = w.first<Controller>())
        for (int n = 0; n < kStarsPerLevel; ++n) stars[n] = c->stars[n];
    saveCompletion(w.ini(), g, level, stars);
    // 6. to 10.
    if (banner) banner->start = 1;
    g.hidden = 0;
    hero.setSprite(g.fire == 1 ? r.spr.s_charfiregrab : r.spr.s_chargrab);
    g.levelpass += 1;
    start = 1;
}

void Flag1::create() {
    finaly = y;
    start = 0;
    depth = -1;
}

int flagBonus(double finaly) {
    double k = std::floor((Flag1::kBonusBase - finaly) / Flag1::kBonusStep + 0.5);
    return k > 0 ? static_cast<int>(k) : 0;
}

void Flag1::step() {
    if (start != 1) return;
    if (y > finaly) {
        y = y - kRise;
        return;
    }
    rt::World& w = world();
    if (w.count<Flag2>() > 0) return;
    GameState& g = state(w);
    for (int k = flagBonus(finaly); k > 0; --k) {
        g.coins += 1;
        if (g.coins == 100) {
            g.lifes += 1;
            g.coins = 0;
            g.colpi = 3;
        }
    }
    w.create<Flag2>(x, y);
}

void Flag2::create() {
    alpha = 0;
    depth = -2;
}

void Flag2::step() {
    if (alpha < 1 && !rt::approxEqual(alpha, 1)) {
        alpha += kFade;
    } else if (rt::approxEqual(alpha, 1)) {
        playSound(world(), res(world()).snd.sndvesk);
        alpha += 0.1;
    }
}

void leaveCompletedLevel(rt::World& w) {
    GameState& g = state(w);
    if (g.levelpass >= 2) {
        w.ads().showInterstitial();
        g.levelpass = 0;
    }
    // On to the next level when it has a map; a level with none yet ends the game, as the last does.
    int here = w.roomIndex(w.roomName());
    bool last = here + 1 >= static_cast<int>(w.rooms().size());
    const std::string next = "rlevel" + std::to_string(levelNumber(w.roomName()) + 1);
    if (w.roomName() != "rlevel30" && !last && w.rooms()[static_cast<std::size_t>(here + 1)].name == next)
        w.gotoNextRoom();
    else
        w.gotoRoom("rmenu4");
}

void registerFlagKinds(rt::KindRegistry& kinds) {
    kinds.add<Flag0>("oflag0").sprite("sflag0").field("start", &Flag0::start).partners({"o_char"});
    kinds.add<Flag1>("oflag1").sprite("sflag1").field("finaly", &Flag1::finaly).field("start", &Flag1::start);
    kinds.add<Flag2>("oflag2").sprite("sflag2");
}

}  // namespace vesk
