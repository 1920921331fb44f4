/*
 * Gives enemies their shared behaviour: a base step that removes one left far behind the camera, a
 * freeze that parks its speeds until unfreeze restores them, and the test that wakes it.
 */
#include "enemies/enemy.hpp"

#include "items/pop_coin.hpp"

namespace vesk {

void Enemy::create() {
    hspd = 0;
    vspd = 0;
}

void Enemy::step() {
    rt::Context& w = world();
    if (x < w.camera().leftEdge() - spriteWidth() - kCullBehind) {
        destroySelf();
        return;
    }
    if (frozen) animSpeed = 0;
}

void Enemy::freeze(rt::Freeze) {
    frozen = true;
    // Saved before the zeroing below, or unfreeze would give back zeros.
    imagespeed = animSpeed;
    animSpeed = 0;
    hspd = hspeed;
    vspd = vspeed;
    gravity = 0;
    hspeed = 0;
    vspeed = 0;
}

void Enemy::burn() {
    // A second fireball before the enemy's next step pays no second coin.
    if (fate == State::KnockedOut) return;
    world().create<PopCoin>(x, y);
    knockOut();
}

void Enemy::unfreeze() {
    // Gravity is not given back: each kind sets its own again in its next Step.
    frozen = false;
    animSpeed = imagespeed;
    hspeed = hspd;
    vspeed = vspd;
}

bool inWakeWindow(const rt::Instance& enemy) {
    const rt::View& v = enemy.world().view();
    // Both ends are exclusive: a view at 100, 400 wide, wakes a 32-wide sprite between 100 and
    // 516.
    return v.x < enemy.x && enemy.x < v.x + v.w + enemy.spriteWidth() / 2.0;
}

void registerEnemyKinds(rt::KindRegistry& kinds) {
    kinds.addFamily<Enemy>(Enemy::kKind)
        .freezes()
        .field("die", &Enemy::fate)
        .field("start", &Enemy::activity)
        .field("pause", &Enemy::frozen)
        .field("hspd", &Enemy::hspd)
        .field("vspd", &Enemy::vspd)
        .field("imagespeed", &Enemy::imagespeed);
}

}  // namespace vesk
