#include "platforms/fixtures.hpp"

#include <cmath>

#include "player/hero.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

void Spring::step() { fallOrStand(*this, kGravity); }

void Spring::touchHero(Hero& hero) {
    if (!(y > hero.y) || !hero.falling()) return;
    hero.bounce(kThrow);
    rt::Context& w = world();
    const rt::SoundId boing = res(w).snd.sndjumper;
    if (!soundPlaying(w, boing)) playSound(w, boing);
}

void FireBar::setUp() {
    // The length is creation data, which comes after Create.
    const Sprites& s = res(world()).spr;
    setSprite(len == 2 ? s.sfirecastle2 : len == 1 ? s.sfirecastle1 : s.sfirecastle0);
}

void FireBar::step() {
    // It does not turn in its first frame.
    if (!started) {
        started = true;
        return;
    }
    // Paused, it stands where it points.
    if (world().paused()) return;
    setImageAngle(std::fmod(imageAngle() + spd, 360.0));
}

void FireBar::touchHero(Hero& hero) {
    hero.hurt(Hazard::FireBar);
}

}  // namespace vesk
