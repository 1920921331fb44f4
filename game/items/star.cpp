#include "items/star.hpp"

#include "level/controller.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

void Star::create() { animSpeed = 0.3; }

void Star::step() {
    rt::Context& w = world();
    if (!lookChosen) {
        // The saved look waits for its first Step (not setUp), when the level has been set
        // up: a star already taken in an earlier visit shows half faded.
        const int level = facts(w).level;
        const int n = static_cast<int>(number);
        if (level >= 1 && n >= 0 && n < kStarsPerLevel && state(w).levelstars[level - 1][n] == 1) alpha = 0.5;
        lookChosen = true;
        return;
    }
    pulse(angle);
}

void Star::collect(Hero&) {
    rt::Context& w = world();
    w.sparkBurst(x, y, 5, rt::colours::yellow);
    if (auto c = w.first<LevelController>()) c->takeStar(static_cast<int>(number));
    playSound(w, res(w).snd.sndsuccess);
    destroySelf();
}

void registerStarKinds(rt::KindRegistry& kinds) {
    kinds.add<Star>(Star::kKind)
        .sprite("sstar")
        .field("number", &Star::number)
        .field("start", &Star::lookChosen)
        .field("angle", &Star::angle)
        .touches<Hero>(&Star::collect);
}

}  // namespace vesk
