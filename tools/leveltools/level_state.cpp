/*
 * Copies plain values out of a running level into a snapshot that holds no pointers into the
 * world, so it can be kept and compared after later frames.
 */
#include "leveltools/level_state.hpp"

#include "items/star.hpp"
#include "level/goal_flag.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vtools {

// Without a hero or pole the coordinates stay 0, so check hasHero and hasFlag first.
LevelState levelState(rt::Context& w) {
    LevelState s;
    if (auto h = w.first<vesk::Hero>()) {
        s.hasHero = true;
        s.x = h->x;
        s.y = h->y;
        s.dead = h->dead();
        s.completed = h->completedLevel();
    }
    const vesk::GameState& g = vesk::state(w);
    s.hearts = g.hearts;
    s.lives = g.lives;
    w.each<vesk::Star>([&](vesk::Star& star) {
        s.starsLeft.push_back({static_cast<int>(star.number), star.x, star.y});
    });
    if (auto pole = w.first<vesk::GoalPole>()) {
        s.hasFlag = true;
        s.flagX = pole->x;
        s.flagY = pole->y;
    }
    return s;
}

}  // namespace vtools
