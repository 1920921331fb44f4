#include "level/terrain.hpp"

#include <cmath>

#include "state/vesk.hpp"

namespace vesk {

void PlatformParent::create() {
    rt::World& w = world();
    const rt::View& v = w.view();
    if (!isFrontEndRoom(w.roomName()) && (x < v.x || x > v.x + v.w)) alpha = 0;
    animSpeed = 0;
    if (state(w).holiday == kHalloween) frame = 2;
}

void PlatformParent::step() {
    rt::World& w = world();
    const rt::View& v = w.view();
    if (x < v.x - spriteWidth() - kCullBehind && x < w.roomWidth() - kKeepAtEnd) {
        destroySelf();
        return;
    }
    if (rt::approxEqual(alpha, 0) && v.x <= x && x <= v.x + v.w) alpha = 1;
}

void Platform::create() {
    PlatformParent::create();
    solid = true;
}

void Slope::draw() {
    if (!sprite().valid()) return;
    world().drawSprite(sprite(), frame, x, tileY(), 1, 1, 0, blend, alpha);
}

void SlantL::create() {
    PlatformParent::create();
    solid = true;
    // The surface runs from the tile's bottom-left corner up to its top-right corner: the
    // mask's anchor is the bottom-left corner, its width the diagonal.
    y = y + 40;
    setImageAngle(45);
    setScale(std::sqrt(2.0), kDepth / 40);
}

void SlantR::create() {
    PlatformParent::create();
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
    kinds.addFamily<PlatformParent>("o_platform_parent");
    kinds.add<Platform>("o_platform", "o_platform_parent").sprite("s_platform");
    kinds.add<SlantL>("o_platform_slantl", "o_platform_parent").sprite("s_slantl");
    kinds.add<SlantR>("o_platform_slantr", "o_platform_parent").sprite("s_slantr");
    kinds.add<OneWay>("o_platform_oneway", "o_platform_parent").sprite("s_oneway");
    kinds.add<Tube>("otube").sprite("stube");
}

}  // namespace vesk
