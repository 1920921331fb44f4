/*
 * Chooses the sky's look afresh at each draw, the boss flag before the theme, so a flag set after
 * create takes effect at the next draw.
 */
#include "level/sky.hpp"

#include "ads/theme.hpp"
#include "state/context.hpp"

namespace vesk {

void Sky::create() {
    rt::Context& w = world();
    x = 0;
    y = 0;
    boss = 0;
    depth = kDepth;
    // Set once at creation, whereas draw tests the theme again.
    if (halloween(w)) w.setBackground(kNight);
}

void Sky::draw() {
    rt::Context& w = world();
    const Sprites& s = res(w).spr;
    const rt::View& v = w.view();
    if (boss != 0)
        w.drawSprite(s.sbg1, 0, v.x, v.y);
    else if (halloween(w))
        w.drawSprite(s.smoon, 0, v.x + v.w - kMoonFromRight, kMoonY);
    else
        w.drawSprite(s.sbg0, 0, v.x, w.roomHeight());
}

void registerSkyKinds(rt::KindRegistry& kinds) { kinds.add<Sky>(Sky::kKind).field("boss", &Sky::boss); }

}  // namespace vesk
