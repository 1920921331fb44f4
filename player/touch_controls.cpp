/*
 * Shows on-screen buttons that act as keys. Each button supplies one Layout: create() registers
 * its touch rectangle under a key code once, and draw() moves its picture along with the view
 * every frame, so Hero needs no touch code of its own.
 */
#include "player/touch_controls.hpp"

#include "level/controller.hpp"
#include "player/hero.hpp"
#include "state/vesk.hpp"

namespace vesk {

namespace {
constexpr double kAlpha = 0.5;
constexpr int kOnTop = -10000;
}  // namespace

void TouchControl::create() {
    rt::World& w = world();
    alpha = kAlpha;
    depth = kOnTop;
    const rt::View& v = w.view();
    w.setGuiSize(v.w, v.h);
    Layout l = layout(v.w, v.h);
    w.input().addTouchRegion({l.key, l.rx, l.ry, l.rw, l.rh});
}

void TouchControl::draw() {
    rt::World& w = world();
    const rt::View& v = w.view();
    const Controller* c = w.first<Controller>();
    double xv = c ? c->xview : v.x;
    Layout l = layout(v.w, v.h);
    x = xv + l.dx;
    y = v.y + l.dy;
    if (w.input().touchControlsShown()) w.drawSelf(*this);
}

TouchControl::Layout OLeft::layout(double, double h) const { return {rt::keys::left, 0, h - 150, 140, 240, 0, h - 85}; }

TouchControl::Layout ORight::layout(double, double h) const {
    return {rt::keys::right, 140, h - 150, 170, 240, 160, h - 85};
}

TouchControl::Layout OJump::layout(double w, double h) const {
    return {rt::keys::up, w - 200, h - 100, w, h, w - 160, h - 100};
}

// With h = 480 this region covers y 280 to 370 and the jump region starts at 380, so one touch
// cannot press both.
TouchControl::Layout OFireTouch::layout(double w, double h) const {
    return {rt::keys::space, w - 200, h - 200, w, 90, w - 120, h - 180};
}

void OFireTouch::create() {
    TouchControl::create();
    alpha = 0;
}

// The touch region stays registered without the fire power; only the picture is hidden, and
// Hero::throwFire() ignores the key.
void OFireTouch::draw() {
    const Hero* hero = world().first<Hero>();
    alpha = hero && hero->fire != 0 ? kAlpha : 0;
    TouchControl::draw();
}

void registerTouchKinds(rt::KindRegistry& kinds) {
    kinds.add<OLeft>("oleft").sprite("sleft");
    kinds.add<ORight>("oright").sprite("sright");
    kinds.add<OJump>("ojump").sprite("sjump");
    kinds.add<OFireTouch>("ofiretouch").sprite("sfiretouch");
}

}  // namespace vesk
