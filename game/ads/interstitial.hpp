// Interstitial adverts: two loaders that live for the whole run and keep an advert loaded,
// the counter of deaths and completions that decides when one is shown, and the offline
// placeholder shown instead while the device has no connection.
#pragma once

#include "runtime/instance.hpp"
#include "runtime/kind.hpp"
#include "runtime/world.hpp"

namespace vesk {

// ointerst: checks every 181 frames that an advert is loaded. `times` counts deaths and
// goal-flag touches since the controller last showed (or substituted) an advert.
class Interst : public rt::Instance {
public:
    static constexpr double kCheckEvery = 180;
    double refresh = 0;
    double times = 0;
    void create() override;
    void step() override;
};

// oads: asks for a load once per online stretch; offline, looks again every 601 frames.
class Ads : public rt::Instance {
public:
    static constexpr double kOfflineWait = 600;
    double refresh = 0;
    double interon = 0;
    void create() override;
    void step() override;
};

// osinterst: the offline placeholder; a press removes it once it has stood 120 frames.
class SInterst : public rt::Instance {
public:
    static constexpr double kWait = 120;
    double timer = kWait;
    void create() override;
    void step() override;
    void onPointerPressed() override;
};

// Shows the interstitial when online, otherwise puts the placeholder at the room's centre.
void showOrSubstitute(rt::World& world);

// Creates the two loaders if they do not exist yet (boot does this once per run).
void ensureAdLoaders(rt::World& world);

void registerAdKinds(rt::KindRegistry& kinds);

}  // namespace vesk
