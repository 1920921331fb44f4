#include "platforms/platform_kinds.hpp"

#include "ads/theme.hpp"
#include "enemies/shell.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {

// The Halloween look of the two platforms that have one.
void halloweenLook(rt::Instance& platform) {
    if (halloween(platform.world())) platform.frame = 2;
}

}  // namespace

void LeftRightPlatform::create() {
    MovingPlatform::create();
    halloweenLook(*this);
}

void LeftRightPlatform::step() {
    rt::Context& w = world();
    if (w.paused()) return;
    // At a marker one step ahead it turns without moving in this frame; after a move, a
    // shell one step ahead turns it too (the shell stays where it is).
    const bool turn = overlaps(w.kinds().of<StopMarker>(), x + spd, y) || movePlatform(spd, 0) ||
                      overlaps(w.kinds().of<Shell>(), x + spd, y);
    if (!turn) return;
    spd = -spd;
    reversePlatform(spd, 0);
}

void StartPlatform::step() {
    rt::Context& w = world();
    if (w.paused()) return;
    if (!onItsWay) {
        if (overlaps(w.kinds().of<Hero>(), x, y - 1)) onItsWay = true;
        return;
    }
    // Stopped for good, it still pushes a hero out of its way and lifts a stuck one.
    if (overlaps(w.kinds().of<StopMarker>(), x + spd, y))
        spd = 0;
    else
        movePlatform(spd, 0);
}

void UpDownPlatform::create() {
    MovingPlatform::create();
    halloweenLook(*this);
}

void UpDownPlatform::step() {
    if (frozen) return;
    const bool turn = overlaps(world().kinds().of<StopMarker>(), x, y + spd) || movePlatform(0, spd);
    if (!turn) return;
    spd = -spd;
    reversePlatform(0, spd);
}

void CrumblingPlatform::step() {
    rt::Context& w = world();
    if (falling == -1) {
        if (overlaps(w.kinds().of<Hero>(), x, y - 1)) {
            falling = kShake;
            reversePlatform(0, -2 * grav);
        }
    } else if (falling != 0) {
        movePlatform(falling % 2 == 0 ? kShakeStep : -kShakeStep, 0, true);
    } else if (placeFree(x, y)) {
        destroySelf();
        return;
    }
    if (falling > 0) falling -= 1;
}

void CrumblingPlatform::destroy() {
    rt::Context& w = world();
    const Res& r = res(w);
    // The pieces leave from a quarter of the way along the board, at its middle height.
    const double px = bounds().left + 20, py = bounds().top + 10;
    debrisBurst(w, px, py, {}, w.kinds().of<PlatformDebris>());
    for (int i = 0; i < 4; ++i) playSound(w, r.snd.sndfall);
}

void PathPlatform::follow(const char* pathName) {
    MovingPlatform::create();
    pathName_ = pathName;
    const rt::Path* path = world().path(pathName);
    pathLength = path ? path->length() : 0;
}

void PathPlatform1::create() { follow(kPath); }
void PathPlatform2::create() { follow(kPath); }

void PathPlatform::step() {
    const rt::Path* path = pathName_ ? world().path(pathName_) : nullptr;
    if (!path || pathLength <= 0) return;
    const double step = spd / pathLength;
    const rt::PathPoint to = path->pointAt(along + step);
    if (!movePlatform(to.x - x, to.y - y)) along += step;
    if (along >= 1) along = 0;
}

}  // namespace vesk
