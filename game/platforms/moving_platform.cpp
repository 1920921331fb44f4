#include "platforms/moving_platform.hpp"

#include <cmath>

#include "player/hero.hpp"

namespace vesk {

void MovingPlatform::create() {
    solid = true;
    animSpeed = 0;
}

bool MovingPlatform::movePlatform(double xx, double yy, bool bypass) {
    rt::Context& w = world();
    auto hero = w.first<Hero>();
    heroRode = false;
    heroStuck = false;
    if (!hero) {
        if (!bypass && !placeFree(x + xx, y + yy)) return true;
        x += xx;
        y += yy;
        return false;
    }
    const rt::KindId heroKind = w.kinds().of<Hero>();
    heroXBefore = hero->x;
    heroYBefore = hero->y;

    // A hero in the pixel band above the platform rides along sideways, whatever its speed.
    if (overlaps(heroKind, x, y - 1)) {
        hero->shift(xx, 0);
        heroRode = true;
    }
    if (overlaps(heroKind, x + xx, y)) pushAside(*hero, xx);
    if (heroRode) hero->shift(0, yy);
    if (overlaps(heroKind, x, y + yy)) pushOff(*hero, yy);

    // Blocked: the platform stays, and what was done to the hero stands.
    if (!bypass && !placeFree(x + xx, y + yy)) return true;

    // A move that would fling the hero along the platform's own axis is not made at all.
    if ((xx != 0 && std::fabs(hero->x - heroXBefore) > kJumpGuard) || (yy != 0 && std::fabs(hero->y - heroYBefore) > kJumpGuard)) {
        hero->placeAt(heroXBefore, heroYBefore);
        return false;
    }

    x += xx;
    y += yy;
    unstick(*hero);
    if (heroStuck && !bypass) {
        x -= xx;
        y -= yy;
        return true;
    }
    return false;
}

void MovingPlatform::reversePlatform(double xx, double yy) {
    rt::Context& w = world();
    auto hero = w.first<Hero>();
    if (!hero) return;
    const rt::KindId heroKind = w.kinds().of<Hero>();
    if (xx != 0 && overlaps(heroKind, x + xx, y)) hero->shift(xx, 0);
    if (yy != 0 && overlaps(heroKind, x, y + yy)) hero->shift(0, yy);
}

void MovingPlatform::pushAside(Hero& hero, double xx) const {
    // The side is where the hero's origin lies, the left one when the two origins meet.
    const rt::Box& me = bounds();
    const rt::Box& him = hero.bounds();
    const double to = hero.x > x ? me.right + xx + (hero.x - him.left) : me.left + xx - (him.right - hero.x);
    hero.placeAt(to, hero.y);
}

void MovingPlatform::pushOff(Hero& hero, double yy) const {
    const rt::Box& me = bounds();
    const rt::Box& him = hero.bounds();
    const double to = hero.y < y ? me.top + yy - (him.bottom - hero.y) : me.bottom + yy + (hero.y - him.top);
    hero.placeAt(hero.x, to);
}

void MovingPlatform::unstick(Hero& hero) {
    if (hero.placeFree(hero.x, hero.y)) return;
    for (int k = 1; k <= kUnstick; ++k) {
        if (hero.placeFree(hero.x, hero.y - k)) {
            hero.shift(0, -k);
            return;
        }
    }
    hero.placeAt(heroXBefore, heroYBefore);
    if (hero.overlaps(world().kinds().of<Terrain>(), hero.x, hero.y)) heroStuck = true;
}

}  // namespace vesk
