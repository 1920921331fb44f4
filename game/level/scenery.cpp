#include "level/scenery.hpp"

#include <algorithm>
#include <cmath>

#include "ads/theme.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {

// Whether a picture placed with its left edge at px and this wide meets the view.
bool meetsView(const rt::View& v, double px, double width) { return px + width > v.x && px < v.x + v.w; }

}  // namespace

void Mountains::create() {
    depth = kMountainsDepth;
    animSpeed = 0;
}

void Mountains::draw() {
    rt::Context& w = world();
    const rt::SpriteId s = res(w).spr.smountains;
    const double xview = w.camera().leftEdge();
    // In the moonlight on Halloween, as on the menus.
    const rt::Colour tint = sceneryTint(w);
    for (int k = 0; k < kStretches; ++k) {
        const double px = stretchX(k, xview);
        if (meetsView(w.view(), px, kStretch)) w.drawSprite(s, 0, px, w.roomHeight(), 1, 1, 0, tint);
    }
}

void Sea::create() {
    angle = 0;
    depth = kSeaDepth;
    animSpeed = 0;
}

void Sea::step() {
    // The swell: the height grows and shrinks with the sine of half the phase, about 0.2 of
    // the placed height at most, over 2 pi / 0.05 frames (about 126).
    setScale(xscale(), yscale() + std::sin(angle * 0.5) * kSwell);
    angle += kPhaseStep;
}

void Sea::draw() {
    // Side by side, one copy per unit of `xscale`, each at the swollen height: the waves keep
    // their width.
    rt::Context& w = world();
    const double width = spriteWidth();
    const int copies = std::max(1, static_cast<int>(std::ceil(std::fabs(xscale()))));
    for (int i = 0; i < copies; ++i) {
        const double px = x + width * i;
        if (meetsView(w.view(), px, width)) w.drawSprite(sprite(), frame, px, y, 1, yscale(), 0, blend, alpha);
    }
}

void Hill::create() {
    depth = kHillDepth;
    animSpeed = 0;
    frame = themedFrame(world(), 0, 1);
}

void Cloud::create() {
    depth = kCloudDepth;
    alpha = kOpacity;
    animSpeed = 0;
    frame = themedFrame(world(), 0, 1);
}

bool roomHasSea(rt::Context& w) {
    const rt::KindRegistry& kinds = w.kinds();
    const rt::KindId sea = kinds.of<Sea>();
    if (w.count(sea) > 0) return true;
    for (const rt::PlacedInstance& p : w.room().instances) {
        const rt::KindId k = kinds.find(p.kind);
        if (k != rt::kNoKind && kinds.isA(k, sea)) return true;
    }
    return false;
}

void registerSceneryKinds(rt::KindRegistry& kinds) {
    kinds.add<Mountains>(Mountains::kKind);
    kinds.add<Sea>(Sea::kKind).sprite("ssea").field("angle", &Sea::angle);
    kinds.add<Hill>(Hill::kKind).sprite("shill0");
    kinds.add<Cloud>(Cloud::kKind).sprite("s_cloud0");
}

}  // namespace vesk
