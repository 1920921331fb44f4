#include "level/sky.hpp"

#include "ads/theme.hpp"
#include "state/context.hpp"

namespace vesk {

void Sky::create() {
    rt::Context& w = world();
    x = 0;
    y = 0;
    bossArena = false;
    depth = kDepth;
    if (halloween(w)) w.setBackground(kNight);
}

void Sky::draw() {
    rt::Context& w = world();
    const Sprites& s = res(w).spr;
    const rt::View& v = w.view();
    // The sky is far off: it stays put while the view shakes, so no edge of it ever shows.
    const rt::DrawOffset shake = effects(w).shake(w.frameCount());
    const double left = v.x - shake.x, top = v.y - shake.y;
    if (bossArena)
        w.drawSprite(s.sbg1, 0, left, top);
    else if (halloween(w))
        w.drawSprite(s.smoon, 0, left + v.w - kMoonFromRight, kMoonY - shake.y);
    else
        w.drawSprite(s.sbg0, 0, left, w.roomHeight() - shake.y);
}

void registerSkyKinds(rt::KindRegistry& kinds) { kinds.add<Sky>(Sky::kKind).field("boss", &Sky::bossArena); }

}  // namespace vesk
