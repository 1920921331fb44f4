#include "items/star.hpp"

#include <cmath>

#include "level/controller.hpp"
#include "player/hero.hpp"
#include "state/vesk.hpp"

namespace vesk {

void Star::create() { animSpeed = 0.3; }

void Star::step() {
    rt::World& w = world();
    if (start == 0) {
        // The number comes with the creation data, after Create: look at the saved stars now.
        int level = levelNumber(w.roomName());
        int n = static_cast<int>(number);
        if (level >= 1 && level <= kLevelCount && n >= 0 && n < kStarsPerLevel &&
            state(w).levelstars[level - 1][n] == 1)
            alpha = 0.5;
        start = 1;
        return;
    }
    double s = std::fabs(std::sin(angle)) * 0.1 + 1.2;
    setScale(s, s);
    angle += kPulseStep;
}

void Star::onOverlap(rt::Instance& other) {
    if (!other.is<Hero>()) return;
    rt::World& w = world();
    w.sparkBurst(x, y, 5, rt::colours::yellow);
    int n = static_cast<int>(number);
    if (Controller* c = w.first<Controller>(); c && n >= 0 && n < kStarsPerLevel) c->stars[n] = 1;
    playSound(w, res(w).snd.sndsuccess);
    destroySelf();
}

void registerStarKinds(rt::KindRegistry& kinds) {
    kinds.add<Star>("ostar")
        .sprite("sstar")
        .field("number", &Star::number)
        .field("start", &Star::start)
        .field("angle", &Star::angle)
        .partners({"o_char"});
}

}  // namespace vesk
