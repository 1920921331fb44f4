#include "menus/parade.hpp"

namespace vesk {

Enemy* paradeEnemy(rt::Context& /*w*/, int /*pick*/, double /*x*/, double /*y*/) {
    // The walkers and the turtle join here, each created and then made active at once:
    //     Enemy* e = pick == 0 ? w.create<Walker>(x, y) : pick == 1 ? ... : w.create<Turtle>(x, y);
    //     e->start = Enemy::Activity::Active;
    return nullptr;
}

}  // namespace vesk
