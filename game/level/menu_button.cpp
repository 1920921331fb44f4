/*
 * Lets the keyboard work menus made for the pointer. MenuFocus remembers one button by handle,
 * moves that choice with the direction keys, and presses it by calling the button's own pointer
 * handlers. The handle is checked again at each use, since a button may vanish or become hidden
 * between frames. The mark shows only after a key is used and goes away at the next pointer press.
 */
#include "level/menu_button.hpp"

#include <cmath>
#include <limits>

#include "state/context.hpp"

namespace vesk {

namespace {

struct Point {
    double x, y;
};

Point centreOf(const rt::Instance& i) {
    const rt::Box& b = i.bounds();
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

// The direction keys of this frame, as a step on the screen (y grows downward).
bool moveKey(const rt::Input& in, double& dx, double& dy) {
    // Opposite keys pressed together cancel out to 0.
    dx = (in.pressed(rt::keys::right) ? 1.0 : 0.0) - (in.pressed(rt::keys::left) ? 1.0 : 0.0);
    dy = (in.pressed(rt::keys::down) ? 1.0 : 0.0) - (in.pressed(rt::keys::up) ? 1.0 : 0.0);
    if (dx != 0 && dy != 0) dy = 0;  // two at once: the horizontal one
    return dx != 0 || dy != 0;
}

bool pressKey(const rt::Input& in) { return in.pressed(rt::keys::enter) || in.pressed(rt::keys::space); }

}  // namespace

bool MenuButton::focusable() const { return alive() && visible && alpha > 0 && hasMask() && !bounds().empty(); }

// Press and release follow within one call. The button is looked up again in between because its
// press handler may destroy it.
void MenuButton::pressByKey() {
    rt::Context& w = world();
    const rt::Handle self = handle();
    onPointerPressed();
    if (auto still = w.get(self)) still->onPointerReleased();
}

void MenuFocus::create() { depth = kFocusDepth; }

// Gives an empty handle when the remembered button is gone or cannot be focused now; step() then
// falls back to firstButton().
rt::Handle MenuFocus::focused() const {
    auto b = world().get<MenuButton>(current_);
    return b && b->focusable() ? current_ : rt::Handle{};
}

// The lowest rank wins; among equals the first one visited stays, as the comparison is strict.
rt::Handle MenuFocus::firstButton() const {
    rt::Handle best;
    int bestRank = 0;
    world().each<MenuButton>([&](MenuButton& b) {
        if (b.focusable() && (best.empty() || b.focusRank() < bestRank)) {
            best = b.handle();
            bestRank = b.focusRank();
        }
    });
    return best;
}

rt::Handle MenuFocus::nearest(const MenuButton& from, double dx, double dy) const {
    // The button ahead in that direction whose centre lies closest, a sideways offset
    // counting twice as much as the distance ahead.
    const Point c = centreOf(from);
    rt::Handle best;
    double bestScore = std::numeric_limits<double>::infinity();
    world().each<MenuButton>([&](MenuButton& b) {
        if (b.handle() == from.handle() || !b.focusable()) return;
        const Point p = centreOf(b);
        // The step is one unit along one axis, so these are plain pixel distances. Going right, a
        // button 100 ahead and 30 lower scores 100 + 2 * 30 = 160 and loses to one 150 straight
        // ahead.
        const double ahead = (p.x - c.x) * dx + (p.y - c.y) * dy;
        const double aside = std::fabs((p.x - c.x) * dy - (p.y - c.y) * dx);
        // Buttons level with this one or behind it are no candidates, so a move with nothing ahead
        // leaves the focus where it is.
        if (ahead <= 1) return;
        const double score = ahead + 2 * aside;
        if (score < bestScore) {
            bestScore = score;
            best = b.handle();
        }
    });
    return best;
}

void MenuFocus::step() {
    rt::Context& w = world();
    const rt::Input& in = w.input();
    for (const rt::Input::PointerEvent& e : in.pointerEvents())
        if (e.type == rt::Input::PointerEvent::Pressed) shown = false;
    if (in.pressed(rt::keys::back)) return;

    rt::Handle at = focused();
    double dx = 0, dy = 0;
    // A press wins over a direction key in the same frame.
    const bool press = pressKey(in), move = !press && moveKey(in, dx, dy);
    if (!press && !move) return;
    if (at.empty()) at = firstButton();
    if (at.empty()) return;  // no menu on the screen
    // While the mark is hidden, the first direction key only reveals it on the current button; the
    // next one moves it. A press key acts at once, even from hidden.
    if (move && shown) {
        if (rt::Handle next = nearest(*w.get<MenuButton>(at), dx, dy); !next.empty()) at = next;
    }
    current_ = at;
    shown = true;
    if (press) w.get<MenuButton>(at)->pressByKey();
}

void MenuFocus::draw() {
    if (!shown) return;
    // Asked again at drawing time, because the press in step() may have removed the button or the
    // whole menu.
    auto b = world().get<MenuButton>(focused());
    if (!b) return;
    rt::Context& w = world();
    const rt::Box& box = b->bounds();
    // Four corners around the button, breathing in and out about twice a second.
    const double out = kGap + kPulse * (1 + std::sin(static_cast<double>(w.frameCount()) * 0.2)) / 2;
    // The sprite's frames 0 to 3 are the corners: top left, top right, bottom left, bottom right.
    const rt::SpriteId s = res(w).spr.sfocus;
    w.drawSprite(s, 0, box.left - out, box.top - out);
    w.drawSprite(s, 1, box.right + out, box.top - out);
    w.drawSprite(s, 2, box.left - out, box.bottom + out);
    w.drawSprite(s, 3, box.right + out, box.bottom + out);
}

void playClick(rt::Context& w) { playSound(w, res(w).snd.sndclick2); }

// Covers the view rather than the room, so it fits wherever the camera stands.
void drawDimming(rt::Context& w) {
    const rt::View& v = w.view();
    w.drawRect(v.x, v.y, v.x + v.w, v.y + v.h, rt::colours::black, 0.5);
}

void registerMenuButtonKinds(rt::KindRegistry& kinds) {
    kinds.addFamily<MenuButton>(MenuButton::kKind);
    kinds.add<MenuFocus>(MenuFocus::kKind).phase(rt::Phase::BeforeDraw).field("shown", &MenuFocus::shown);
}

}  // namespace vesk
