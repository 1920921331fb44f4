#include "level/goal_flag.hpp"

#include <cmath>

#include "ads/interstitial.hpp"
#include "level/controller.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"
#include "state/progress.hpp"

namespace vesk {

void GoalPole::create() {
    auto banner = world().create<GoalBanner>(x, y);
    banner_ = banner->handle();
    grabbed = false;
}

void GoalPole::step() {
    rt::Context& w = world();
    if (!grabbed || w.roomChangePending()) return;
    if (auto hero = w.first<Hero>(); hero && hero->finishWalkOver()) leaveCompletedLevel(w);
}

void GoalPole::touchHero(Hero& hero) {
    if (grabbed) return;
    // A hero with no hearts left, or already dying, does not complete the level.
    if (hero.dead()) return;
    rt::Context& w = world();
    GameState& g = state(w);

    // The advert cadence counts this completion.
    if (auto ads = w.first<InterstitialScheduler>()) ads->count();
    playSound(w, res(w).snd.sndflag);
    // The banner stops where the hero's feet are, or 260 above the pole for a high grab.
    auto banner = w.get<GoalBanner>(banner_);
    if (banner) {
        banner->stopY = hero.y + hero.spriteHeight() / 2.0;
        if (banner->y - banner->stopY > GoalBanner::kMaxRise) banner->stopY = y - 320 + 60;
    }
    hero.grabPole(x);
    // The stars and the next level's unlock are saved at once.
    double stars[kStarsPerLevel] = {0, 0, 0};
    if (auto c = w.first<LevelController>())
        for (int n = 0; n < kStarsPerLevel; ++n) stars[n] = c->stars[n];
    saveCompletion(w.ini(), g, facts(w).level, stars);
    if (banner) banner->rising = true;
    g.hiddenBlockFound = false;
    g.completionsSinceAdvert += 1;
    grabbed = true;
}

void GoalBanner::create() {
    stopY = y;
    rising = false;
    depth = -1;
}

int flagBonus(double stopY) {
    double k = std::floor((GoalBanner::kBonusBase - stopY) / GoalBanner::kBonusStep + 0.5);
    return k > 0 ? static_cast<int>(k) : 0;
}

void GoalBanner::step() {
    if (!rising) return;
    if (y > stopY) {
        y = y - kRise;
        return;
    }
    rt::Context& w = world();
    if (w.count<GoalSign>() > 0) return;
    GameState& g = state(w);
    for (int k = flagBonus(stopY); k > 0; --k) g.addBonusCoin();
    w.create<GoalSign>(x, y);
}

void GoalSign::create() {
    alpha = 0;
    depth = -2;
}

void GoalSign::step() {
    if (alpha < 1 && !rt::approxEqual(alpha, 1)) {
        alpha += kFade;
    } else if (rt::approxEqual(alpha, 1)) {
        playSound(world(), res(world()).snd.sndvesk);
        alpha += 0.1;
    }
}

void leaveCompletedLevel(rt::Context& w) {
    completionAdvert(w);
    w.gotoRoom(facts(w).next);
}

void registerFlagKinds(rt::KindRegistry& kinds) {
    // The pole looks at the hero's finish walk once every Step has run, wherever the two stand
    // in the creation order.
    kinds.add<GoalPole>(GoalPole::kKind)
        .sprite("sflag0")
        .phase(rt::Phase::AfterMotion)
        .field("start", &GoalPole::grabbed)
        .touches<Hero>(&GoalPole::touchHero);
    kinds.add<GoalBanner>(GoalBanner::kKind)
        .sprite("sflag1")
        .field("finaly", &GoalBanner::stopY)
        .field("start", &GoalBanner::rising);
    kinds.add<GoalSign>(GoalSign::kKind).sprite("sflag2");
}

}  // namespace vesk
