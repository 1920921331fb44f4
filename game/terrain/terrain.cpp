#include "terrain/terrain.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ads/theme.hpp"
#include "state/context.hpp"

namespace vesk {

void Terrain::create() {
    rt::Context& w = world();
    const rt::View& v = w.view();
    if (facts(w).isLevel() && (x < v.x || x > v.x + v.w)) alpha = 0;
    animSpeed = 0;
    if (halloween(w)) frame = 2;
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

void fallOrStand(rt::Instance& i, double gravity) {
    const rt::KindId terrain = i.world().kinds().of<Terrain>();
    if (!i.overlaps(terrain, i.x, i.y + 1) && !i.overlaps(terrain, i.x, i.y + i.vspeed)) {
        i.gravity = gravity;
    } else {
        i.vspeed = 0;
        i.gravity = 0;
    }
}

void PausedMotion::hold(rt::Instance& i) {
    if (held_) return;
    held_ = true;
    hspeed_ = i.hspeed;
    vspeed_ = i.vspeed;
    gravity_ = i.gravity;
    animSpeed_ = i.animSpeed;
    i.hspeed = i.vspeed = i.gravity = i.animSpeed = 0;
}

void PausedMotion::giveBack(rt::Instance& i) {
    if (!held_) return;
    held_ = false;
    i.hspeed = hspeed_;
    i.vspeed = vspeed_;
    i.gravity = gravity_;
    i.animSpeed = animSpeed_;
}

double slopeSink(const rt::Instance& feet) {
    const rt::Context& w = feet.world();
    const rt::Box& m = feet.bounds();
    const double px = (m.left + m.right) / 2, halfWidth = (m.right - m.left) / 2, feetY = m.bottom;
    const rt::KindId slantl = w.kinds().of<SlopeUp>(), slantr = w.kinds().of<SlopeDown>();
    bool onSlope = feet.overlaps(slantl, feet.x, feet.y + 1) || feet.overlaps(slantr, feet.x, feet.y + 1);
    // The nearest surface under the centre: the top of a tile or a tube, or a slope's diagonal.
    rt::Shape column;
    column.aabb = rt::Box{px, feetY - 1, px + 1e-6, feetY + 2 * halfWidth + 4};
    double nearest = feetY + 2 * halfWidth + 4;
    auto surface = [&](const rt::Instance& i) {
        double top = i.bounds().top;
        bool slope = i.kind() == slantl || i.kind() == slantr;
        if (slope) {
            if (px < i.x || px >= i.x + 40) return;  // its mask reaches past its tile
            top = static_cast<const Slope&>(i).surfaceY(px);
        }
        if (top >= feetY - 1 && top < nearest) {
            nearest = top;
            onSlope = onSlope || slope;
        }
    };
    w.eachOverlap(column, w.kinds().of<Terrain>(), feet, surface);
    w.eachOverlap(column, w.kinds().of<Tube>(), feet, surface);
    // A walk up a slope climbs in whole pixels, so the corner may stand up to a pixel clear.
    const double full = halfWidth + 2;
    double gap = nearest - feetY;
    if (!onSlope || gap <= 0) return 0;
    return gap <= full ? gap : std::max(0.0, 2 * full - gap);
}

void Tube::create() {
    solid = true;
    animSpeed = 0;
}

void registerTerrainKinds(rt::KindRegistry& kinds) {
    // The reveal has work where either side of the view reaches a tile's x; the cull where
    // the line kCullBehind left of the view passes the tile's right edge.
    using Line = rt::ViewLine;
    kinds.addFamily<Terrain>(Terrain::kKind)
        .stepsWhereTheViewPasses({{Line::LeftSide, 0, 0},
                                  {Line::RightSide, 0, 0},
                                  {Line::LeftSide, -Terrain::kCullBehind, Terrain::kWidestPicture}});
    kinds.add<GroundTile>(GroundTile::kKind, Terrain::kKind).sprite("s_platform");
    // A slope draws its tile unturned, up to a tile above its mask's anchor.
    kinds.add<SlopeUp>(SlopeUp::kKind, Terrain::kKind).sprite("s_slantl").drawsWithin(40);
    kinds.add<SlopeDown>(SlopeDown::kKind, Terrain::kKind).sprite("s_slantr").drawsWithin(40);
    kinds.add<OneWayPlatform>(OneWayPlatform::kKind, Terrain::kKind).sprite("s_oneway");
    kinds.add<Tube>(Tube::kKind).sprite("stube");
}

}  // namespace vesk
