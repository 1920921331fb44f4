// The platforms that carry the hero: left-right, the one that starts when stepped on,
// up-down, the two that follow a path drawn in the level map, and the crumbling platform
// that shakes when stepped on and breaks into debris. All of them move only through
// MovingPlatform::movePlatform and reversePlatform.
#pragma once

#include "items/debris.hpp"
#include "platforms/moving_platform.hpp"
#include "runtime/path.hpp"

namespace vesk {

// o_platform_lr: goes right first, and turns back at a stop marker one step ahead (without
// moving in that frame) or when it is blocked. Stands still while the level is paused; the
// death sequence does not stop it.
class LeftRightPlatform : public MovingPlatform {
public:
    static constexpr const char* kKind = "o_platform_lr";
    double spd = 1;
    bool frozen = false;  // published as `pause`: set by the pause and the death freeze, read by nothing

    void create() override;
    void step() override;
    void freeze(rt::Freeze) override { frozen = true; }
    void unfreeze() override { frozen = false; }
};

// o_platform_lr_start: waits until the hero stands on it, then goes right until a stop
// marker lies one step ahead, and stays there for good. Stands still while paused.
class StartPlatform : public MovingPlatform {
public:
    static constexpr const char* kKind = "o_platform_lr_start";
    double spd = 1;
    bool onItsWay = false;  // published as `start`: the hero has stood on it

    void step() override;
};

// o_platform_ud: goes down first, and turns back at a stop marker one step ahead or when it
// is blocked. Its own pause flag stops it: the pause sets it, and so does the death freeze.
// A hero found inside it bounces off.
class UpDownPlatform : public MovingPlatform {
public:
    static constexpr const char* kKind = "o_platform_ud";
    double spd = 1;
    bool frozen = false;

    void create() override;
    void step() override;
    void freeze(rt::Freeze) override { frozen = true; }
    void unfreeze() override { frozen = false; }
    bool bouncesHero() const override { return true; }
};

// o_platform_fall: stepped on, it lifts the hero a little, shakes for kShake frames (two
// pixels each way, back to its place at the end) and then breaks where it stands, as soon
// as its place is free of anything solid. Nothing stops it: it shakes and breaks while the
// level is paused too.
class CrumblingPlatform : public MovingPlatform {
public:
    static constexpr const char* kKind = "o_platform_fall";
    static constexpr int kShake = 29;
    static constexpr double kShakeStep = 2;
    int falling = -1;  // -1 waiting, kShake down to 1 shaking, 0 breaking
    double grav = 0.4;  // twice this is the lift the hero gets when the shake starts

    void step() override;
    void destroy() override;  // four pieces of debris and a crash each
};

// opiece2: a piece of a crumbling platform, flying and shrinking away as debris does.
class PlatformDebris : public Debris {
public:
    static constexpr const char* kKind = "opiece2";
};

// The path platforms: along the path at spd pixels of its length per frame, starting over
// at its beginning after its end. A blocked platform waits at the same place on the path.
// Nothing stops them, neither the pause nor the death sequence. A room without the path
// leaves them where they stand (a level map is checked for it when it is read).
class PathPlatform : public MovingPlatform {
public:
    double pathLength = 0;  // [dist] the path's length in pixels
    double along = 0;       // [ind] the position along the path, 0 to 1
    double spd = 1;

    void step() override;

protected:
    void follow(const char* pathName);

private:
    // The path is found by its name in every Step: the room's paths are read again when a
    // snapshot is restored, so a pointer to one would not outlive it.
    const char* pathName_ = nullptr;
};

// o_platform_path1 follows the level's path named "path1".
class PathPlatform1 : public PathPlatform {
public:
    static constexpr const char* kKind = "o_platform_path1";
    static constexpr const char* kPath = "path1";
    void create() override;
};

// o_platform_path2 follows the path named "path2".
class PathPlatform2 : public PathPlatform {
public:
    static constexpr const char* kKind = "o_platform_path2";
    static constexpr const char* kPath = "path2";
    void create() override;
};

}  // namespace vesk
