// Interstitial adverts: two loaders that live for the whole run and keep an advert loaded,
// the counter of deaths and completions that decides when one is shown, and the offline
// placeholder shown instead while the device has no connection.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// ointerst: checks every 181 frames that an advert is loaded. `times` counts deaths and
// goal-flag touches since the controller last showed (or substituted) an advert.
class InterstitialScheduler : public rt::Instance {
public:
    static constexpr const char* kKind = "ointerst";
    static constexpr double kCheckEvery = 180;
    static constexpr double kDue = 2;  // deaths and completions between two adverts
    double refresh = 0;
    double eventsCounted = 0;  // published as `times`
    void create() override;
    void step() override;

    // A death or a completion happened.
    void count() { eventsCounted += 1; }
    // When enough have happened: the advert (or the offline placeholder), and the count
    // starts again.
    void showIfDue();
};

// oads: asks for a load once per online stretch; offline, looks again every 601 frames.
class AdvertLoader : public rt::Instance {
public:
    static constexpr const char* kKind = "oads";
    static constexpr double kOfflineWait = 600;
    double refresh = 0;
    bool loadAsked = false;  // published as `interon`: a load was asked for in this online stretch
    void create() override;
    void step() override;

    // A level restarted: a fresh advert is asked for in the next frame when online.
    void requestAgain() {
        refresh = 0;
        loadAsked = false;
    }
};

// osinterst: the offline placeholder; a press removes it once it has stood 120 frames, when
// its picture shows its close button. It stands where it was made, in front of everything
// the level draws, the HUD included, and neither pauses nor blocks play.
class OfflineAdvert : public rt::Instance {
public:
    static constexpr const char* kKind = "osinterst";
    static constexpr double kWait = 120;
    double timer = kWait;
    void create() override;
    void step() override;
    void draw() override {}  // drawn in the screen-space layer
    void drawGui() override;
    void onPointerPressed() override;
};

// Shows the interstitial when online, otherwise puts the placeholder at the room's centre.
void showOrSubstitute(rt::Context& world);

// Creates the two loaders if they do not exist yet (boot does this once per run).
void ensureAdLoaders(rt::Context& world);

// Every second completion shows an interstitial as the level is left.
void completionAdvert(rt::Context& world);

void registerAdKinds(rt::KindRegistry& kinds);

}  // namespace vesk
