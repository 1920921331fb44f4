#include "player/fireball.hpp"

#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

void Fireball::step() {
    // Fallen out of the level (past the view, or thrown left over a pit): nothing can meet it
    // down there, and left alone it would fall on for as long as the level lasts.
    if (y > world().roomHeight() + kGoneBelow) {
        destroySelf();
        return;
    }
    if (held || pastTheView) return;
    if (!flying_) {
        flying_ = true;
        hspeed = launchSpeed_;
        vspeed = kRise;
    }
    rt::Context& w = world();
    gravity += kGravityStep;
    if (vspeed > kFastestFall) vspeed = kFastestFall;
    const rt::KindId terrain = w.kinds().of<Terrain>();
    // Terrain ahead, then terrain above (while it rises) or below: the fireball is spent.
    if (overlaps(terrain, x + hspeed, y) || overlaps(terrain, x, y + vspeed)) {
        destroySelf();
        return;
    }
    const rt::View& v = w.view();
    if (x > v.x + v.w) pastTheView = true;
}

void Fireball::freeze(rt::Freeze) {
    if (held) return;
    held = true;
    keptH_ = hspeed;
    keptV_ = vspeed;
    keptGravity_ = gravity;
    hspeed = vspeed = gravity = 0;
}

void Fireball::unfreeze() {
    held = false;
    hspeed = keptH_;
    vspeed = keptV_;
    gravity = keptGravity_;
}

void registerFireballKinds(rt::KindRegistry& kinds) {
    // What it burns says so (`hitBy<Fireball>`): the fireball names none of them.
    kinds.add<Fireball>(Fireball::kKind)
        .sprite("sfire")
        .freezes()
        .field("die", &Fireball::pastTheView)
        .field("pause", &Fireball::held)
        .hits(&Fireball::spend);
}

}  // namespace vesk
