#include "level/arena.hpp"

#include <algorithm>
#include <cmath>

namespace vesk {

void Gate::create() {
    solid = true;
    depth = kDepth;
    animSpeed = 0;
    setScale(1, kPieces);
}

void Gate::draw() {
    // The pieces are stacked, not stretched; a part of a piece is drawn squeezed.
    rt::Context& w = world();
    const double piece = spriteHeight();
    const double length = piece * std::fabs(yscale());
    for (double top = 0; top < length; top += piece) {
        const double part = std::min(1.0, (length - top) / piece);
        w.drawSprite(sprite(), frame, x, y + top, xscale(), part, 0, blend, alpha);
    }
}

void BossView::create() {
    visible = false;
    // With several markers, the camera stops at the first it reaches.
    rt::Camera& cam = world().camera();
    cam.stopAt(cam.stop() ? std::min(*cam.stop(), static_cast<double>(x)) : static_cast<double>(x));
}

void registerArenaKinds(rt::KindRegistry& kinds) {
    kinds.add<Gate>(Gate::kKind).sprite("schain");
    kinds.add<BossView>(BossView::kKind).sprite("sbossview");
}

}  // namespace vesk
