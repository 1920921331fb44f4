// obackground: the sky behind a level, the backmost picture, following the camera. It has
// three looks: the day sky hanging from the room's bottom edge; on Halloween the night
// colour with the moon near the view's top right; and in the boss levels (whose set-up sets
// `boss`) the castle hall at the view's top-left, with either theme.
#pragma once

#include "ads/theme.hpp"
#include "runtime/instance.hpp"
#include "runtime/kind.hpp"
#include "runtime/types.hpp"

namespace vesk {

class Sky : public rt::Instance {
public:
    static constexpr const char* kKind = "obackground";
    static constexpr int kDepth = 100000;
    static constexpr rt::Colour kNight = kHalloweenNight;
    static constexpr double kMoonFromRight = 80;  // the moon's centre, left of the view's right edge
    static constexpr double kMoonY = 100;         // and its height in the room

    bool bossArena = false;  // published as `boss`: the boss arena's sky
    void create() override;
    void draw() override;
};

void registerSkyKinds(rt::KindRegistry& kinds);

}  // namespace vesk
