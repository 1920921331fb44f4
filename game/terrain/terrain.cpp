#include "terrain/terrain.hpp"

#include <cmath>

#include "state/context.hpp"

namespace vesk {

void Terrain::create() {
    rt::Context& w = world();
    const rt::View& v = w.view();
    if (facts(w).isLevel() && (x < v.x || x > v.x + v.w)) alpha = 0;
    animSpeed = 0;
    if (state(w).holiday == kHalloween) frame = 2;
}

void Terrain::step() {
    rt::Context& w = world();
    const rt::View& v = w.view();
    if (x < v.x - spriteWidth() - kCullBehind && x < w.roomWidth() - kKeepAtEnd) {
        destroySelf();
        return;
    }
    if (rt::approxEqual(alpha, 0) && v.x <= x && x <= v.x + v.w) alpha = 1;
}

void GroundTile::create() {
    Terrain::create();
    solid = true;
}

void Slope::draw() {
    if (!sprite().valid()) return;
    world().drawSprite(sprite(), frame, x, tileY(), 1, 1, 0, blend, alpha);
}

void SlopeUp::create() {
    Terrain::create();
    solid = true;
    // The surface runs from the tile's bottom-left corner up to its top-right corner: the
    // mask's anchor is the bottom-left corner, its width the diagonal.
    y = y + 40;
    setImageAngle(45);
    setScale(std::sqrt(2.0), kDepth / 40);
}

void SlopeDown::create() {
    Terrain::create();
    solid = true;
    // The surface runs from the top-left corner down to the bottom-right corner.
    setImageAngle(-45);
    setScale(std::sqrt(2.0), kDepth / 40);
}

void Tube::create() {
    solid = true;
    animSpeed = 0;
}

void registerTerrainKinds(rt::KindRegistry& kinds) {
    kinds.addFamily<Terrain>(Terrain::kKind);
    kinds.add<GroundTile>(GroundTile::kKind, Terrain::kKind).sprite("s_platform");
    kinds.add<SlopeUp>(SlopeUp::kKind, Terrain::kKind).sprite("s_slantl");
    kinds.add<SlopeDown>(SlopeDown::kKind, Terrain::kKind).sprite("s_slantr");
    kinds.add<OneWayPlatform>(OneWayPlatform::kKind, Terrain::kKind).sprite("s_oneway");
    kinds.add<Tube>(Tube::kKind).sprite("stube");
}

}  // namespace vesk
