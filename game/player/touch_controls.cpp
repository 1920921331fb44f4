/*
 * Each button registers a screen region for one key when it is created, then moves its picture
 * along with the view at every step. Region and picture both come from the subclass's layout for
 * the view's size, but the region is set once while the picture's place is worked out again each
 * step. The fire button adds an alpha that follows the hero's fire power.
 */
#include "player/touch_controls.hpp"

#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {
constexpr double kAlpha = 0.5;
constexpr int kOnTop = -10000;
}  // namespace

void TouchButton::create() {
    rt::Context& w = world();
    alpha = kAlpha;
    depth = kOnTop;
    const rt::View& v = w.view();
    w.setGuiSize(v.w, v.h);
    Layout l = layout(v.w, v.h);
    w.input().addTouchRegion({l.key, l.rx, l.ry, l.rw, l.rh});
}

void TouchButton::step() {
    rt::Context& w = world();
    const rt::View& v = w.view();
    // In a level the camera follows the hero and the buttons keep to its left edge.
    const double left = w.camera().followed() != rt::kNoKind ? w.camera().leftEdge() : v.x;
    Layout l = layout(v.w, v.h);
    x = left + l.dx;
    y = v.y + l.dy;
}

void TouchButton::draw() {
    if (world().input().touchControlsShown()) world().drawSelf(*this);
}

TouchButton::Layout LeftButton::layout(double, double h) const {
    return {rt::keys::left, 0, h - 150, 140, 240, 0, h - 85};
}

TouchButton::Layout RightButton::layout(double, double h) const {
    return {rt::keys::right, 140, h - 150, 170, 240, 160, h - 85};
}

TouchButton::Layout JumpButton::layout(double w, double h) const {
    return {rt::keys::up, w - 200, h - 100, w, h, w - 160, h - 100};
}

TouchButton::Layout FireButton::layout(double w, double h) const {
    // The region spans h - 200 to h - 110 and so ends 10 above the jump region, which keeps one
    // touch from pressing both.
    return {rt::keys::space, w - 200, h - 200, w, 90, w - 120, h - 180};
}

void FireButton::create() {
    TouchButton::create();
    alpha = 0;
}

void FireButton::step() {
    auto hero = world().first<Hero>();
    // Without a hero in the room the button is invisible too, just as without the power.
    alpha = hero && hero->firePower ? kAlpha : 0;
    TouchButton::step();
}

void registerTouchKinds(rt::KindRegistry& kinds) {
    kinds.add<LeftButton>(LeftButton::kKind).sprite("sleft").phase(rt::Phase::BeforeDraw);
    kinds.add<RightButton>(RightButton::kKind).sprite("sright").phase(rt::Phase::BeforeDraw);
    kinds.add<JumpButton>(JumpButton::kKind).sprite("sjump").phase(rt::Phase::BeforeDraw);
    kinds.add<FireButton>(FireButton::kKind).sprite("sfiretouch").phase(rt::Phase::BeforeDraw);
}

}  // namespace vesk
