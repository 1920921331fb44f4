/*
 * Binds the platform, rock, spring and fire bar classes to the kind names that levels use, and
 * checks that a room has the paths its platforms follow. Registration gives a kind its parent,
 * sprite, published fields, freeze behaviour and hero contact. The path check reads a room
 * definition, not live instances, so a missing path shows up as a map error instead of a platform
 * that stands still.
 */
#include "platforms/platforms.hpp"

#include <algorithm>

#include "platforms/fixtures.hpp"
#include "platforms/platform_kinds.hpp"
#include "platforms/rocks.hpp"
#include "player/hero.hpp"
#include "runtime/tiled.hpp"

namespace vesk {

void registerPlatformKinds(rt::KindRegistry& kinds) {
    kinds.add<StopMarker>(StopMarker::kKind).sprite("scollision");

    auto lr = kinds.add<LeftRightPlatform>(LeftRightPlatform::kKind, Terrain::kKind).sprite("s_platform_lr").freezes();
    movingPlatformFields(lr).field("spd", &LeftRightPlatform::spd).field("pause", &LeftRightPlatform::frozen);
    auto start = kinds.add<StartPlatform>(StartPlatform::kKind, Terrain::kKind).sprite("s_platform_lr_start");
    movingPlatformFields(start).field("spd", &StartPlatform::spd).field("start", &StartPlatform::onItsWay);
    auto ud = kinds.add<UpDownPlatform>(UpDownPlatform::kKind, Terrain::kKind).sprite("s_platform_ud").freezes();
    movingPlatformFields(ud).field("spd", &UpDownPlatform::spd).field("pause", &UpDownPlatform::frozen);
    auto fall = kinds.add<CrumblingPlatform>(CrumblingPlatform::kKind, Terrain::kKind).sprite("s_platform_fall");
    movingPlatformFields(fall).field("falling", &CrumblingPlatform::falling).field("grav", &CrumblingPlatform::grav);
    kinds.add<PlatformDebris>(PlatformDebris::kKind).sprite("spiece2");
    // The two path kinds differ only in their type, so the argument is a null pointer that carries
    // T and is never dereferenced.
    auto onPath = [&kinds]<class T>(T*) {
        auto kind = kinds.add<T>(T::kKind, Terrain::kKind).sprite("s_platform_path");
        movingPlatformFields(kind).field("dist", &T::pathLength).field("ind", &T::along).field("spd", &T::spd);
    };
    onPath(static_cast<PathPlatform1*>(nullptr));
    onPath(static_cast<PathPlatform2*>(nullptr));

    // These three fields live in the shared base, so they are published once for the family; each
    // rock below adds its own.
    kinds.addFamily<FallingRock>(FallingRock::kKind, Terrain::kKind)
        .field("start", &FallingRock::stage)
        .field("timer", &FallingRock::timer)
        .field("angle", &FallingRock::angle);
    // Without freezes() the pause does not hold this rock's motion; its own step() zeroes vspeed
    // instead. The field i comes from ScanningRock, which is no kind, so both scanning rocks
    // publish it themselves.
    kinds.add<ShatteringRock>(ShatteringRock::kKind, FallingRock::kKind).sprite("sfall1").field("i", &ShatteringRock::i);
    kinds.add<SettlingRock>(SettlingRock::kKind, FallingRock::kKind)
        .sprite("sfall2")
        .freezes()
        .field("i", &SettlingRock::i);
    // Only this rock hurts by contact, in whatever stage it is; the other two test for the hero
    // while falling.
    kinds.add<Boulder>(Boulder::kKind, FallingRock::kKind)
        .sprite("sfall3")
        .freezes()
        .field("timerbegin", &Boulder::timerbegin)
        .touches<Hero>(&Boulder::touchHero);

    kinds.add<Spring>(Spring::kKind).sprite("sjumper").touches<Hero>(&Spring::touchHero);
    kinds.add<FireBar>(FireBar::kKind)
        .sprite("sfirecastle0")
        .field("len", &FireBar::len)
        .field("start", &FireBar::started)
        .field("spd", &FireBar::spd)
        .touches<Hero>(&FireBar::touchHero);
}

void checkPlatformPaths(const rt::RoomDef& room) {
    auto hasPath = [&](const char* name) {
        return std::any_of(room.paths.begin(), room.paths.end(), [&](const rt::Path& p) { return p.name() == name; });
    };
    struct Need {
        const char* kind;
        const char* path;
    };
    for (const Need& n : {Need{PathPlatform1::kKind, PathPlatform1::kPath}, Need{PathPlatform2::kKind, PathPlatform2::kPath}}) {
        auto placed = std::find_if(room.instances.begin(), room.instances.end(),
                                   [&](const rt::PlacedInstance& p) { return p.kind == n.kind; });
        // A path is required only if its platform is placed: a room with just o_platform_path2
        // passes without "path1". This test also guards the use of placed below.
        if (placed == room.instances.end() || hasPath(n.path)) continue;
        // The first missing path ends the check, so a map lacking both reports "path1" only.
        throw rt::MapError(placed->where + ": " + n.kind + " follows the path \"" + n.path +
                           "\", and the map has no polyline of that name");
    }
}

}  // namespace vesk
