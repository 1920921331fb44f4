/*
 * Creates the picked enemy and activates it at once, for Logo::step() to send across the main
 * menu.
 */
#include "menus/parade.hpp"

#include "enemies/turtles.hpp"
#include "enemies/walkers.hpp"

namespace vesk {

Enemy* paradeEnemy(rt::Context& w, int pick, double x, double y) {
    Enemy* e = nullptr;
    switch (pick) {
        case 0: e = w.create<Beetle>(x, y); break;
        case 1: e = w.create<SpikyBall>(x, y); break;
        case 2: e = w.create<GreenTurtle>(x, y); break;
        // Leaves before activate(), which would otherwise be called on a null pointer.
        default: return nullptr;
    }
    e->activate();
    return e;
}

}  // namespace vesk
