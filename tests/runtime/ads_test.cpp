// The stand-in advert service: the status story of an interstitial, offline failures, the
// banner, and the threaded mode's promise that no call waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ads.hpp"

namespace {

using namespace std::chrono_literals;

// Options for a fetch measured in calls of tick(), which lets a test stop on the exact frame
// before or after a change of status.
rt::AdOptions frames(int load) {
    rt::AdOptions o;
    o.mode = rt::AdMode::Frames;
    o.loadFrames = load;
    return o;
}

void tickN(rt::SimulatedAdService& ads, int n) {
    for (int i = 0; i < n; ++i) ads.tick();
}

TEST(SimulatedAds, FrameDrivenInterstitialLoadsShowsAndStaysUntilClosed) {
    // A load of 1 is the shortest that still shows "Loading": tickN then gets 0 and does nothing,
    // and the single tick() after it completes the fetch. With 120, the status must hold through
    // 119 ticks and change on the 120th.
    for (const int load : {120, 1, 2}) {
        SCOPED_TRACE("load " + std::to_string(load));
        // The service is given a pointer to the connectivity, so net is declared first and is
        // destroyed after it.
        rt::FixedConnectivity net(true);
        rt::SimulatedAdService ads(&net, frames(load));
        EXPECT_EQ(ads.interstitialStatus(), "Not initialised");
        ads.initialise("unit-1");
        EXPECT_EQ(ads.interstitialStatus(), "Not loaded");

        ads.loadInterstitial();
        EXPECT_EQ(ads.interstitialStatus(), "Loading");
        tickN(ads, load - 1);
        EXPECT_EQ(ads.interstitialStatus(), "Loading");
        ads.tick();
        EXPECT_EQ(ads.interstitialStatus(), "Ready");
        tickN(ads, 1000);
        EXPECT_EQ(ads.interstitialStatus(), "Ready") << "a loaded advert waits to be shown";

        ads.showInterstitial();
        EXPECT_EQ(ads.interstitialStatus(), "Showing");
        EXPECT_TRUE(ads.showing());
        tickN(ads, 1000);
        EXPECT_EQ(ads.interstitialStatus(), "Showing") << "only the player closes an advert";
        ads.closeInterstitial();
        EXPECT_EQ(ads.interstitialStatus(), "Not loaded");
        EXPECT_FALSE(ads.showing());
        ads.closeInterstitial();  // nothing on screen: nothing happens

        // Read after the second close, so closes being 1 also shows that closing with nothing on
        // screen is not counted.
        const rt::AdCounters n = ads.counters();
        EXPECT_EQ(n.unitId, "unit-1");
        EXPECT_EQ(n.loadsRequested, 1);
        EXPECT_EQ(n.loadsStarted, 1);
        EXPECT_EQ(n.loadsCompleted, 1);
        EXPECT_EQ(n.showsRequested, 1);
        EXPECT_EQ(n.showsStarted, 1);
        EXPECT_EQ(n.closes, 1);
    }
}

// Requested counters go up on every call, started counters when a call has an effect. The five
// loads come before initialise, from "Not loaded", while loading, when ready and while showing;
// the second alone starts a fetch. Of the five shows, the fourth alone finds a ready advert.
TEST(SimulatedAds, RequestsThatFindNothingToDoAreCountedButChangeNothing) {
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, frames(10));
    ads.loadInterstitial();  // before initialise
    ads.showInterstitial();
    EXPECT_EQ(ads.interstitialStatus(), "Not initialised");

    ads.initialise("u");
    ads.showInterstitial();  // nothing loaded
    EXPECT_EQ(ads.interstitialStatus(), "Not loaded");

    ads.loadInterstitial();
    tickN(ads, 5);
    // Comes halfway through the 10 frames. Had it restarted the fetch, the advert would be ready
    // after 15 ticks and the check after the next 5 would still find "Loading".
    ads.loadInterstitial();  // already loading: the fetch is not started again
    ads.showInterstitial();  // not ready yet
    EXPECT_EQ(ads.interstitialStatus(), "Loading");
    tickN(ads, 5);
    EXPECT_EQ(ads.interstitialStatus(), "Ready") << "ready 10 frames after the first request";
    ads.loadInterstitial();  // already ready
    ads.initialise("u");     // a second initialise keeps the loaded advert
    EXPECT_EQ(ads.interstitialStatus(), "Ready");
    ads.showInterstitial();
    ads.showInterstitial();  // already showing
    ads.loadInterstitial();  // still on screen
    EXPECT_EQ(ads.interstitialStatus(), "Showing");

    const rt::AdCounters n = ads.counters();
    EXPECT_EQ(n.initialiseCalls, 2);
    EXPECT_EQ(n.loadsRequested, 5);
    EXPECT_EQ(n.loadsStarted, 1);
    EXPECT_EQ(n.showsRequested, 5);
    EXPECT_EQ(n.showsStarted, 1);
}

// Covers three moments of being offline: at the request, during the fetch and after it. The first
// two lose the advert, the third does not.
TEST(SimulatedAds, LoadingFailsWhileOffline) {
    rt::FixedConnectivity net(false);
    rt::SimulatedAdService ads(&net, frames(10));
    ads.initialise("u");
    // Refused on the spot: the status never becomes "Loading", and the request counts as failed
    // without counting as started.
    ads.loadInterstitial();
    EXPECT_EQ(ads.interstitialStatus(), "Not loaded");
    tickN(ads, 20);
    EXPECT_EQ(ads.interstitialStatus(), "Not loaded");

    net.set(true);
    ads.loadInterstitial();
    tickN(ads, 4);
    net.set(false);  // the connection drops during the fetch
    // The fifth of 10 ticks, so the fetch fails on the first frame that finds the connection gone
    // and not when it would have been due.
    ads.tick();
    EXPECT_EQ(ads.interstitialStatus(), "Not loaded");
    net.set(true);
    // Twice the load time, so a fetch that had merely been paused would have finished by now.
    tickN(ads, 20);
    EXPECT_EQ(ads.interstitialStatus(), "Not loaded") << "a failed fetch does not come back by itself";

    ads.loadInterstitial();
    tickN(ads, 10);
    EXPECT_EQ(ads.interstitialStatus(), "Ready");
    net.set(false);
    tickN(ads, 10);
    EXPECT_EQ(ads.interstitialStatus(), "Ready") << "a loaded advert stays loaded offline";
    ads.showInterstitial();
    EXPECT_EQ(ads.interstitialStatus(), "Showing");

    const rt::AdCounters n = ads.counters();
    // Three requests: one refused offline, one dropped midway, one completed. The last two
    // started, the first two failed.
    EXPECT_EQ(n.loadsRequested, 3);
    EXPECT_EQ(n.loadsStarted, 2);
    EXPECT_EQ(n.loadsFailed, 2);
    EXPECT_EQ(n.loadsCompleted, 1);
}

TEST(SimulatedAds, NoConnectivityCountsAsOffline) {
    // A null connectivity is allowed. With a load of 1 frame, the tick below would have made the
    // advert ready had the service taken itself to be online.
    rt::SimulatedAdService ads(nullptr, frames(1));
    ads.initialise("u");
    ads.loadInterstitial();
    ads.tick();
    EXPECT_EQ(ads.interstitialStatus(), "Not loaded");
    EXPECT_EQ(ads.counters().loadsFailed, 1);
}

TEST(SimulatedAds, BannerStaysOnOnceEnabled) {
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, frames(1));
    // Counted in bannerCalls but without showing anything, and not remembered: the banner needs
    // another call after initialise. That is why the total below is 3.
    ads.enableBanner(0, 0, 0);
    EXPECT_FALSE(ads.counters().bannerShown) << "not before the service is initialised";
    ads.initialise("u");
    ads.enableBanner(0, 0, 0);
    ads.enableBanner(0, 0, 0);  // every later level enables it again: harmless
    rt::AdCounters n = ads.counters();
    EXPECT_TRUE(n.bannerShown);
    EXPECT_EQ(n.bannerCalls, 3);
    EXPECT_EQ(n.bannerX, 0);
    EXPECT_EQ(n.bannerY, 0);
    EXPECT_EQ(n.bannerIndex, 0);
    net.set(false);
    // Fails, being offline; neither that nor the lost connection clears bannerShown. The
    // enableBanner call after it still takes effect and replaces the position and index.
    ads.loadInterstitial();
    tickN(ads, 5);
    ads.enableBanner(12, 34, 2);
    n = ads.counters();
    EXPECT_TRUE(n.bannerShown);
    EXPECT_EQ(n.bannerX, 12);
    EXPECT_EQ(n.bannerY, 34);
    EXPECT_EQ(n.bannerIndex, 2);
}

TEST(SimulatedAds, ZeroFramesMeansAtOnce) {
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, frames(0));
    ads.initialise("u");
    ads.loadInterstitial();
    // No tick() has run: with zero load frames the request itself goes all the way to "Ready".
    EXPECT_EQ(ads.interstitialStatus(), "Ready");
    ads.showInterstitial();
    EXPECT_EQ(ads.interstitialStatus(), "Showing");
    EXPECT_EQ(ads.counters().showsStarted, 1);
}

// Options for a fetch that runs in real time on a background thread, so tests wait with
// waitForStatus instead of counting ticks.
rt::AdOptions threaded(std::chrono::milliseconds load) {
    rt::AdOptions o;
    o.mode = rt::AdMode::Threaded;
    o.loadDelay = load;
    return o;
}

TEST(SimulatedAdsThreaded, LoadsInTheBackgroundAndShowsUntilClosed) {
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, threaded(5ms));
    ads.initialise("u");
    ads.loadInterstitial();
    // The 10 seconds are a generous limit for a slow machine, not the expected wait; the fetch
    // takes about 5 ms.
    ASSERT_TRUE(ads.waitForStatus("Ready", 10s));  // no tick() needed
    ads.showInterstitial();
    EXPECT_EQ(ads.interstitialStatus(), "Showing");
    // Here the wait is meant to run out: false means the status did not turn to "Not loaded"
    // within 50 ms, so no timer closes the advert.
    EXPECT_FALSE(ads.waitForStatus("Not loaded", 50ms)) << "only the player closes an advert";
    ads.closeInterstitial();
    EXPECT_EQ(ads.interstitialStatus(), "Not loaded");
    ads.loadInterstitial();  // and again
    ASSERT_TRUE(ads.waitForStatus("Ready", 10s));
    const rt::AdCounters n = ads.counters();
    EXPECT_EQ(n.loadsStarted, 2);
    EXPECT_EQ(n.loadsCompleted, 2);
    EXPECT_EQ(n.showsStarted, 1);
}

TEST(SimulatedAdsThreaded, CallsNeverWaitForTheFetchAndDestructionStopsIt) {
    // An hour-long fetch: every call comes back while it is under way, and the service is
    // destroyed without waiting for it, or for an advert on screen.
    rt::FixedConnectivity net(true);
    {
        // The block's end destroys the service with the fetch still pending. If the destructor sat
        // out the delay, the test would hang for an hour.
        rt::SimulatedAdService ads(&net, threaded(1h));
        ads.initialise("u");
        ads.loadInterstitial();
        EXPECT_EQ(ads.interstitialStatus(), "Loading");
        // Not ready yet, so this is ignored: the status checked below is still "Loading".
        ads.showInterstitial();
        ads.enableBanner(0, 0, 0);
        ads.tick();
        EXPECT_EQ(ads.interstitialStatus(), "Loading");
    }
    {
        rt::SimulatedAdService ads(&net, threaded(0ms));
        ads.initialise("u");
        ads.loadInterstitial();
        ASSERT_TRUE(ads.waitForStatus("Ready", 10s));
        ads.showInterstitial();
        EXPECT_EQ(ads.interstitialStatus(), "Showing");
    }
    rt::SimulatedAdService neverLoaded(&net, threaded(1h));  // no thread was ever started
}

// The connection is looked at in tick() in threaded mode too. The fetch has an hour to go, so the
// failure seen after one tick can come from that look alone.
TEST(SimulatedAdsThreaded, GoingOfflineFailsAFetchAtTheNextFrame) {
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, threaded(1h));
    ads.initialise("u");
    ads.loadInterstitial();
    net.set(false);
    ads.tick();
    EXPECT_EQ(ads.interstitialStatus(), "Not loaded");
    EXPECT_EQ(ads.counters().loadsFailed, 1);
}

TEST(SimulatedAdsThreaded, StatusCanBeReadFromOtherThreadsWhileItChanges) {
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, threaded(0ms));
    // Done before the readers start, so "Not initialised" is not among the statuses they accept.
    ads.initialise("u");
    // The flag and the counter are declared before the threads that use them by reference, so they
    // are still alive while the vector joins those threads.
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::vector<std::jthread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const std::string s = ads.interstitialStatus();
                // A failed assertion returns from the lambda, ending this reader's loop but not
                // the test's main loop.
                ASSERT_TRUE(s == "Not loaded" || s == "Loading" || s == "Ready" || s == "Showing") << s;
                (void)ads.counters();
                reads.fetch_add(1);
            }
        });
    }
    // Closing brings the status back to "Not loaded", which lets the next cycle's request start a
    // new fetch. A request ignored in any cycle would leave the totals below 200.
    for (int cycle = 0; cycle < 200; ++cycle) {
        ads.loadInterstitial();
        ASSERT_TRUE(ads.waitForStatus("Ready", 10s));
        ads.showInterstitial();
        ads.closeInterstitial();
        ads.tick();
    }
    done.store(true);
    // Destroying a jthread joins it, so done must be set first or the readers would loop on and
    // this would not return. Once it returns, the counts are final.
    readers.clear();
    const rt::AdCounters n = ads.counters();
    EXPECT_EQ(n.loadsCompleted, 200);
    EXPECT_EQ(n.showsStarted, 200);
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
