// The two advert loaders that live for the whole run.
#include <gtest/gtest.h>

#include "../game/game_world.hpp"
#include "ads/interstitial.hpp"

namespace {

using vtest::GameWorld;

TEST(AdLoaders, OinterstChecksInTheFirstFrameAndEvery181stAfter) {
    GameWorld g;
    g.net.set(false);  // offline: oads asks nothing, so every request is ointerst's
    g.start();
    g.frames(1);
    EXPECT_EQ(g.ads.counters().loadsRequested, 0);
    g.net.set(true);
    auto* loader = g.world->first<vesk::InterstitialScheduler>();
    loader->refresh = 0;
    g.world->first<vesk::AdvertLoader>()->refresh = 100000;  // keep oads waiting
    g.frames(1);
    EXPECT_EQ(g.ads.counters().loadsRequested, 1);
    g.frames(180);
    EXPECT_EQ(g.ads.counters().loadsRequested, 1);
    // Loaded by now, so the next check asks for nothing.
    ASSERT_EQ(g.ads.interstitialStatus(), rt::adstatus::ready);
    g.frames(1);
    EXPECT_EQ(g.ads.counters().loadsRequested, 1);
    EXPECT_EQ(loader->refresh, 180);
}

TEST(AdLoaders, OadsAsksOncePerOnlineStretchAndLooksAgainEvery601FramesOffline) {
    GameWorld g;
    g.start();
    g.world->first<vesk::InterstitialScheduler>()->refresh = 100000;  // keep ointerst quiet
    auto* ads = g.world->first<vesk::AdvertLoader>();
    int asked = g.ads.counters().loadsRequested;
    g.frames(50);
    EXPECT_EQ(ads->interon, 1);
    EXPECT_EQ(g.ads.counters().loadsRequested, asked + 1);  // asked once, at its first frame
    g.net.set(false);
    g.frames(1);
    EXPECT_EQ(ads->interon, 0);
    EXPECT_EQ(ads->refresh, 600);
    g.net.set(true);
    g.frames(600);
    EXPECT_EQ(g.ads.counters().loadsRequested, asked + 1);
    g.frames(1);
    EXPECT_EQ(g.ads.counters().loadsRequested, asked + 2);
}

}  // namespace
