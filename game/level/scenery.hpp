// The scenery in front of the sky and behind the play: the mountains' parallax row, the
// swelling sea, hills and clouds. None of it takes part in play: nothing meets it or tests
// for it, except the controller, which leaves the mountains out of a room with a sea.
//
//   omountains  made by the controller: seven stretches 1000 apart along the room's bottom
//               edge, shifted left by a twentieth of the camera's travel
//   osea        placed by a level: swells up and down; `xscale` copies side by side
//   ohill0      placed by a level: a hill, its Halloween look on Halloween
//   o_cloud0    placed by a level: a see-through cloud, its Halloween look on Halloween
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// Drawing order, back to front: the sky (level/sky.hpp), clouds, mountains, hills, the sea.
inline constexpr int kCloudDepth = 90000;
inline constexpr int kMountainsDepth = 80000;
inline constexpr int kHillDepth = 70000;
inline constexpr int kSeaDepth = 60000;

class Mountains : public rt::Instance {
public:
    static constexpr const char* kKind = "omountains";
    static constexpr int kStretches = 7;
    static constexpr double kStretch = 1000;   // pixels between two stretches
    static constexpr double kParallax = 0.05;  // of the camera's travel, to the left

    void create() override;
    void draw() override;
    // Where stretch k stands in the room with the camera's left edge at xview.
    double stretchX(int k, double xview) const { return x + kStretch * k - kParallax * xview; }
};

class Sea : public rt::Instance {
public:
    static constexpr const char* kKind = "osea";
    static constexpr double kSwell = 0.005;  // vertical scale added per frame at the sine's peak
    static constexpr double kPhaseStep = 0.1;

    double angle = 0;

    void create() override;
    void step() override;
    void draw() override;
};

class Hill : public rt::Instance {
public:
    static constexpr const char* kKind = "ohill0";
    void create() override;
};

class Cloud : public rt::Instance {
public:
    static constexpr const char* kKind = "o_cloud0";
    static constexpr double kOpacity = 0.7;
    void create() override;
};

// Whether the room holds a sea: placed in its map (whatever the order of the map) or made since.
bool roomHasSea(rt::Context& world);

void registerSceneryKinds(rt::KindRegistry& kinds);

}  // namespace vesk
