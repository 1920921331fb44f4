#include "platforms/fixtures.hpp"

#include <cmath>

#include "player/hero.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

void Spring::step() { fallOrStand(*this, kGravity); }

void Spring::onOverlap(rt::Instance& other) {
    if (!other.is<Hero>()) return;
    auto& hero = static_cast<Hero&>(other);
    if (!(y > hero.y) || !hero.falling()) return;
    hero.bounce(kThrow);
    rt::Context& w = world();
    const rt::SoundId boing = res(w).snd.sndjumper;
    if (!soundPlaying(w, boing)) playSound(w, boing);
}

void FireBar::step() {
    if (start == 0) {
        // The length is creation data, which comes after Create: the picture is chosen here.
        const Sprites& s = res(world()).spr;
        setSprite(len == 2 ? s.sfirecastle2 : len == 1 ? s.sfirecastle1 : s.sfirecastle0);
        start = 1;
        return;
    }
    // Paused, it stands where it points.
    if (world().paused()) return;
    setImageAngle(std::fmod(imageAngle() + spd, 360.0));
}

void FireBar::onOverlap(rt::Instance& other) {
    if (!other.is<Hero>()) return;
    auto& hero = static_cast<Hero&>(other);
    if (hero.shielded()) return;
    hero.heartHit();
    playSound(world(), res(world()).snd.sndhit1);
}

}  // namespace vesk
