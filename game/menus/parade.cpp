/*
 * Turns a pick number into an enemy of the matching class and activates it before the caller gets
 * it.
 */
#include "menus/parade.hpp"

#include "enemies/turtles.hpp"
#include "enemies/walkers.hpp"

namespace vesk {

rt::Ref<Enemy> paradeEnemy(rt::Context& w, int pick, double x, double y) {
    auto make = [&]() -> rt::Ref<Enemy> {
        switch (pick) {
            case 0: return w.create<Beetle>(x, y).as<Enemy>();
            case 1: return w.create<SpikyBall>(x, y).as<Enemy>();
            case 2: return w.create<GreenTurtle>(x, y).as<Enemy>();
            default: return nullptr;
        }
    };
    auto e = make();
    // An unknown pick leaves `e` null, and null is what the caller gets.
    if (e) e->activate();
    return e.as<Enemy>();
}

}  // namespace vesk
