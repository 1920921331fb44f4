#include "platforms/rocks.hpp"

#include <cmath>

#include "enemies/enemy.hpp"
#include "enemies/turn_marker.hpp"
#include "items/debris.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {
constexpr double kPiecesRight = 20, kPiecesAbove = 20;  // where the pieces leave from
}  // namespace

// ---- what every rock does ---------------------------------------------------------------

void FallingRock::create() { solid = true; }

void FallingRock::step() {
    if (world().paused()) return;
    switch (stage) {
        case Stage::Waiting: watch(); break;
        case Stage::Shaking: shake(); break;
        case Stage::Falling: fall(); break;
    }
}

void FallingRock::freeze(rt::Freeze why) {
    if (why == rt::Freeze::Pause) held_.hold(*this);
}

void FallingRock::unfreeze() { held_.giveBack(*this); }

bool FallingRock::onAnotherRock() const { return overlaps(world().kinds().of<FallingRock>(), x, y + 1); }

void FallingRock::shake() {
    x = xstart + angle % 4;
    angle += 1;
    timer -= 1;
    if (timer == 0) {
        x = xstart;
        gravity = kGravity;
        stage = Stage::Falling;
    }
}

bool FallingRock::groundAhead() const { return overlaps(world().kinds().of<Terrain>(), x, y + vspeed); }

void FallingRock::knockOutEnemyBelow() {
    if (auto e = firstOverlap(world().kinds().of<Enemy>(), x, y + vspeed).as<Enemy>()) e->knockOut();
}

void FallingRock::shatter(rt::SpriteId pieces) {
    rt::Context& w = world();
    debrisBurst(w, x + kPiecesRight, y - kPiecesAbove, pieces);
    playSound(w, res(w).snd.sndbrick);
    destroySelf();
}

rt::Ref<Hero> FallingRock::hero() const { return world().first<Hero>(); }

bool FallingRock::heroAt(double px, double py) const { return overlaps(world().kinds().of<Hero>(), px, py); }

void ScanningRock::watch() {
    auto h = hero();
    if (!h || onAnotherRock() || !(y < h->y) || std::fabs(x - h->x) >= kReach) return;
    // The first place that is not free is still looked at.
    i = y;
    while (placeFree(x, i)) {
        i += kScanStep;
        if (heroAt(x, i)) stage = Stage::Shaking;
        if (i > kScanBottom) break;
    }
}

// ---- ofall1 -----------------------------------------------------------------------------

void ShatteringRock::step() {
    if (world().paused()) {
        // Gravity stays: a falling rock still sinks a little in every paused frame.
        vspeed = 0;
        return;
    }
    FallingRock::step();
}

void ShatteringRock::fall() {
    if (vspeed > 0) {
        auto h = hero();
        if (h && heroAt(x, y + vspeed)) h->hurt(Hazard::ShatteringRock);  // it falls on through the hero
        knockOutEnemyBelow();
    }
    if (groundAhead()) shatter(res(world()).spr.sprite94);
}

// ---- ofall2 -----------------------------------------------------------------------------

void SettlingRock::create() {
    FallingRock::create();
    setSprite(res(world()).spr.ssasso);
}

void SettlingRock::fall() {
    if (gravity == 0 && vspeed == 0) return;  // landed: it stays as it is
    if (groundAhead()) {
        land();
        return;
    }
    if (vspeed > 0) {
        auto h = hero();
        if (h && heroAt(x, y + vspeed)) h->hurt(Hazard::SettlingRockFalling);
        knockOutEnemyBelow();
    }
}

void SettlingRock::land() {
    const rt::KindId terrain = world().kinds().of<Terrain>();
    // Down onto the terrain a pixel at a time (never further than it was going to fall).
    for (double n = 0; n <= vspeed && !overlaps(terrain, x, y + 1); n += 1) y += 1;
    gravity = 0;
    vspeed = 0;
    // The landed rock turns walking enemies back.
    if (!overlaps(world().kinds().of<TurnMarker>(), x, y)) world().create<TurnMarker>(x, y);
    auto h = hero();
    if (!h || !heroAt(x, y)) return;
    // Landed where the hero stands: a life, unless the hero is blinking, and the rock breaks.
    h->hurt(Hazard::SettlingRockLanding);
    shatter();
}

// ---- ofall3 -----------------------------------------------------------------------------

void Boulder::watch() {
    // The hero's time below it adds up, also when it goes away and comes back.
    auto h = hero();
    if (!h || onAnotherRock() || !(y < h->y)) return;
    if (std::fabs(x - h->x) < kReach) timerbegin -= 1;
    if (timerbegin <= 0) stage = Stage::Shaking;
}

void Boulder::fall() {
    // It stops where it meets terrain, up to one step above it, without settling.
    if (groundAhead()) {
        gravity = 0;
        vspeed = 0;
    }
}

void Boulder::touchHero(Hero& h) {
    if (!(y + kHeadroom < h.y) || !h.hurt(Hazard::Boulder)) return;
    // The hero comes out on top of the rock.
    const rt::KindId heroKind = world().kinds().of<Hero>();
    const double most = bounds().bottom - bounds().top + h.bounds().bottom - h.bounds().top + 1;
    for (double n = 0; n < most && overlaps(heroKind, x, y); n += 1) h.shift(0, -1);
}

}  // namespace vesk
