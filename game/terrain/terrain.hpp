// Terrain: the family o_platform_parent (everything the hero and the enemies stand on),
// the plain tile, the two slopes, the one-way platform, and the tube beside the family.
// The moving and crumbling platforms and the falling rocks are members too (platforms/).
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// Base of the terrain family. Terrain outside the camera at the start stays hidden until
// the camera reaches it; terrain far behind the camera is destroyed. Both rules look only at
// the tile's x and the view, so the frame runs them where the view's sides pass a tile
// (and a line kCullBehind behind its left side), not for every tile in every frame.
class Terrain : public rt::Instance {
public:
    static constexpr const char* kKind = "o_platform_parent";
    static constexpr double kCullBehind = 425;  // pixels behind the camera's left edge, plus the width
    static constexpr double kKeepAtEnd = 900;   // the room's last pixels are never culled
    // The widest terrain picture: the cull compares the line behind the view with the
    // tile's right edge.
    static constexpr double kWidestPicture = 80;

    void create() override;
    void step() override;
    // The top-left corner of the tile as placed in the map (slopes move their mask's anchor).
    virtual double tileY() const { return y; }
    // Whether a hero found inside this member bounces off it (its vertical speed turns
    // round): the up-down platform, which can come down onto the hero.
    virtual bool bouncesHero() const { return false; }
};

// o_platform: the plain 40x40 tile, autotiled by the level set-up.
class GroundTile : public Terrain {
public:
    static constexpr const char* kKind = "o_platform";
    void create() override;
};

// A slope's mask is a box turned by 45 degrees whose top edge is the slope's surface and
// which reaches kDepth pixels below it. The box pokes out of the tile below the surface on
// the low side and on the high side, where a slope always has terrain (its foot below, the
// plateau beside), so a slope must stand on terrain and lean against terrain.
// Slope is a C++ base only, not a kind: test for SlopeUp or SlopeDown, not is<Slope>().
class Slope : public Terrain {
public:
    static constexpr double kDepth = 30;
    void draw() override;
    // The drawn surface above column px of the tile.
    virtual double surfaceY(double px) const = 0;
};

// o_platform_slantl: the left side of a hill, "/", rising to the right.
class SlopeUp : public Slope {
public:
    static constexpr const char* kKind = "o_platform_slantl";
    void create() override;
    double tileY() const override { return y - 40; }
    double surfaceY(double px) const override { return tileY() + 40 - (px - x); }
};

// o_platform_slantr: the right side of a hill, "\", falling to the right.
class SlopeDown : public Slope {
public:
    static constexpr const char* kKind = "o_platform_slantr";
    void create() override;
    double surfaceY(double px) const override { return tileY() + (px - x); }
};

// How far down to draw an instance standing on a slope so that its feet meet the surface: a
// box on a slope rests on one bottom corner, half its width above the surface under its
// centre. The gap to the nearest surface under the centre, while a slope carries the box or
// lies under its centre (so nothing jumps where a slope meets flat ground); nothing on flat
// ground alone, and fading out as the surface lies farther than half the width below.
double slopeSink(const rt::Instance& feet);

// The footing of what falls onto terrain: with no terrain directly below it, nor where its
// vertical speed would take it, it falls with `gravity`; otherwise it stands (vertical speed
// and gravity 0; a sideways speed goes on).
void fallOrStand(rt::Instance& i, double gravity);

// The motion a hazard holds while the level is paused: its speeds, its gravity and its
// animation, kept at the pause and given back exactly at its end. Giving back what was never
// held (an instance made during the pause) leaves the instance as it is.
class PausedMotion {
public:
    void hold(rt::Instance& i);
    void giveBack(rt::Instance& i);

private:
    bool held_ = false;
    double hspeed_ = 0, vspeed_ = 0, gravity_ = 0, animSpeed_ = 0;
};

// o_platform_oneway: landed on from above, passed through from below. Not solid, so the
// hero can walk sideways while it passes through one.
class OneWayPlatform : public Terrain {
public:
    static constexpr const char* kKind = "o_platform_oneway";
};

// otube: the hero stands on it and jumps from it; solid, so it stops the hero sideways.
// Not a member of the terrain family: the hero and the pickups test it by its own name.
class Tube : public rt::Instance {
public:
    static constexpr const char* kKind = "otube";
    void create() override;
};

void registerTerrainKinds(rt::KindRegistry& kinds);

}  // namespace vesk
