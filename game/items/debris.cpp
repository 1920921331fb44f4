/*
 * Throws bursts of pieces, each given one random motion at birth and then only shrinking until it
 * removes itself.
 */
#include "items/debris.hpp"

namespace vesk {

namespace {
constexpr int kPieces = 4;
constexpr double kFanFrom = 200, kFanTo = 320;  // degrees
constexpr double kSlowest = 2, kFastest = 5;    // pixels per frame
}  // namespace

void Debris::step() {
    setScale(xscale() - kShrink, yscale() - kShrink);
    // Repeated subtraction of 0.05 can leave a tiny remainder instead of 0, so a nearly zero scale
    // ends the piece too.
    if (xscale() <= 0 || rt::approxEqual(xscale(), 0)) destroySelf();
}

void debrisBurst(rt::Context& w, double x, double y, rt::SpriteId sprite, rt::KindId kind) {
    if (kind == rt::kNoKind) kind = w.kinds().of<Debris>();
    for (int i = 0; i < kPieces; ++i) {
        auto piece = w.create(kind, x, y).as<Debris>();
        if (sprite.valid()) piece->setSprite(sprite);
        // Drawn on its own line to fix the order of the random numbers: two draws as arguments of
        // one call could run in either order.
        const double direction = w.random().real(kFanFrom, kFanTo);
        piece->setMotion(direction, w.random().real(kSlowest, kFastest));
    }
}

void registerDebrisKinds(rt::KindRegistry& kinds) { kinds.add<Debris>(Debris::kKind).sprite("spiece"); }

}  // namespace vesk
