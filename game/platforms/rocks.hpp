// The falling rocks, family ofall: they hang above the hero's way, notice the hero below
// them, shake for a second and drop. ofall1 shatters on the ground, ofall2 settles and stays
// as an obstacle (and breaks if it lands on the hero), ofall3 stops where it meets the
// ground. The first two knock out the enemies they fall on.
//
// Rocks are solid members of the terrain family: the hero and the enemies stand on a
// resting rock and walk into it, and a rock falls onto another rock as onto the ground.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

class Hero;

class FallingRock : public Terrain {
public:
    static constexpr const char* kKind = "ofall";
    static constexpr int kShakeFrames = 60;
    static constexpr double kGravity = 0.4;

    enum class Stage { Waiting = 0, Shaking = 1, Falling = 2 };  // published as `start`
    Stage stage = Stage::Waiting;
    int timer = kShakeFrames;  // shake frames left
    int angle = 1;             // shake phase: the rock stands angle mod 4 pixels right of its place

    void create() override;
    // Waits for the hero, shakes, falls: each kind says how it waits and how it falls.
    // Nothing of it runs while the level is paused.
    void step() override;
    // The kinds registered as freezing (ofall2, ofall3) hang where the pause finds them,
    // their fall held, and go on from there; the death freeze leaves them falling.
    void freeze(rt::Freeze why) override;
    void unfreeze() override;

protected:
    virtual void watch() {}
    virtual void fall() {}
    // Another rock of the family right under this one: a stacked rock waits for it.
    bool onAnotherRock() const;
    // One frame of the shake; after the last the rock is back in its place and falls.
    void shake();
    // Terrain where automatic motion takes the rock next.
    bool groundAhead() const;
    // The first enemy the rock's next move reaches is knocked out.
    void knockOutEnemyBelow();
    // Shatters into four pieces with a crash, and is gone.
    void shatter(rt::SpriteId pieces = {});
    rt::Ref<Hero> hero() const;
    bool heroAt(double px, double py) const;

private:
    PausedMotion held_;
};

// The trigger of ofall1 and ofall2 (a C++ base, not a kind): with the hero below and less
// than kReach to the side, the rock looks for it every kScanStep pixels down, as long as
// the place above is free, down to the first position below room y kScanBottom.
class ScanningRock : public FallingRock {
public:
    static constexpr double kReach = 20;
    static constexpr double kScanStep = 40;
    static constexpr double kScanBottom = 600;
    double i = 0;  // the room y the scan has reached

protected:
    void watch() override;
};

// ofall1: hurts the hero it falls through (a heart), knocks out enemies, and shatters on
// the terrain. Waits, shakes and falls only while the level is not paused; its gravity is
// not held, so a falling one sinks a little in every paused frame.
class ShatteringRock : public ScanningRock {
public:
    static constexpr const char* kKind = "ofall1";
    void step() override;

private:
    void fall() override;
};

// ofall2: costs the hero a life when it falls on it, knocks out enemies, and settles onto
// the terrain; landing where the hero stands it breaks. The pause holds it.
class SettlingRock : public ScanningRock {
public:
    static constexpr const char* kKind = "ofall2";
    void create() override;

private:
    void fall() override;
    void land();
};

// ofall3, the big rock: starts to shake once the hero has spent kWatchFrames frames in all
// below it and less than kReach to the side, stops where it meets terrain, and costs a life
// to a hero more than kHeadroom pixels below its top that it touches, in every state; the
// hero then ends up on top of it. The pause holds it, and it hurts nobody meanwhile.
class Boulder : public FallingRock {
public:
    static constexpr const char* kKind = "ofall3";
    static constexpr int kWatchFrames = 40;
    static constexpr double kReach = 40;
    static constexpr double kHeadroom = 25;
    int timerbegin = kWatchFrames;

    void touchHero(Hero& hero);

private:
    void watch() override;
    void fall() override;
};

}  // namespace vesk
