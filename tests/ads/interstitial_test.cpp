// The two advert loaders that live for the whole run.
#include <gtest/gtest.h>

#include <chrono>

#include "../game/game_world.hpp"
#include "ads/interstitial.hpp"
#include "level/pause_menu.hpp"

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
    EXPECT_EQ(ads->loadAsked, 1);
    EXPECT_EQ(g.ads.counters().loadsRequested, asked + 1);  // asked once, at its first frame
    g.net.set(false);
    g.frames(1);
    EXPECT_EQ(ads->loadAsked, 0);
    EXPECT_EQ(ads->refresh, 600);
    g.net.set(true);
    g.frames(600);
    EXPECT_EQ(g.ads.counters().loadsRequested, asked + 1);
    g.frames(1);
    EXPECT_EQ(g.ads.counters().loadsRequested, asked + 2);
}

}  // namespace

namespace {

// The desktop's service, with a fetch that would take an hour: the deaths and restarts of a
// level run frame after frame while it is under way, every request returning at once (were
// one to wait for the fetch, this test would not end).
TEST(AdLoaders, AnHourLongLoadOnTheBackgroundThreadDelaysNoFrame) {
    rt::AdOptions slow;
    slow.mode = rt::AdMode::Threaded;
    slow.loadDelay = std::chrono::hours(1);
    GameWorld g;
    rt::SimulatedAdService threaded(&g.net, slow);
    g.adService = &threaded;
    vtest::RoomBuilder b("rlevel3");
    b.level(100, 200);  // no ground: every attempt falls out of the room
    g.start(b);
    int frames = 0;
    for (int death = 1; death <= 4; ++death) {
        frames += g.framesUntil([&] { return g.controller().death == vesk::LevelController::DeathStage::MenuShown; });
        ASSERT_EQ(g.controller().death, vesk::LevelController::DeathStage::MenuShown) << "death " << death;
        EXPECT_EQ(threaded.interstitialStatus(), rt::adstatus::loading);
        if (death < 4) {
            g.world->first<vesk::RestartButton>()->onPointerReleased();
            g.frames(1);
        }
    }
    const rt::AdCounters n = threaded.counters();
    EXPECT_EQ(n.showsRequested, 2) << "the second and the fourth death";
    EXPECT_EQ(n.showsStarted, 0);
    EXPECT_EQ(n.loadsStarted, 1) << "one fetch, still under way";
    EXPECT_GE(n.loadsRequested, 8);
    EXPECT_GT(frames, 100);
    EXPECT_EQ(g.world->count<vesk::OfflineAdvert>(), 0u) << "online: no placeholder";
}

}  // namespace
