// A stand-in advert service with the behaviour of a real one: an interstitial is requested,
// loads for a while in the background, is ready, is shown over the game and stays there
// until the player closes it; loading fails while offline. The banner, once enabled, shows
// while the device is online. What is shown is the game's own house advertising, drawn by
// AdScreen, the world's overlay (runtime/overlay.hpp).
//
// Two ways to run it:
// - Threaded (the desktop game): loading runs on a background thread against the clock.
//   Every call returns at once, the status can be read from any thread, and the destructor
//   stops and joins the thread.
// - Frames (tests, the headless simulator): loading completes after loadFrames calls of
//   tick(); same calls, same story, always.
//
//   rt::FixedConnectivity net(true);
//   rt::SimulatedAdService ads(&net, rt::SimulatedAdService::Mode::Frames);  // default timings
//   rt::SimulatedAdService quick(&net, {.mode = rt::AdMode::Frames, .loadFrames = 10});
//   ads.initialise("unit");
//   ads.loadInterstitial();            // "Loading"
//   for (int i = 0; i < 120; ++i) ads.tick();
//   ads.interstitialStatus();          // "Ready"
//   ads.showInterstitial();            // "Showing", until the player closes it:
//   ads.closeInterstitial();           // "Not loaded"
//
// A platform without threads (the browser build) runs every service in Frames mode.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "runtime/assets.hpp"
#include "runtime/overlay.hpp"
#include "runtime/services.hpp"

#if defined(__EMSCRIPTEN__)
#define RT_THREADED_ADS 0
#else
#define RT_THREADED_ADS 1
#endif

namespace rt {

// The status texts of the interstitial.
namespace adstatus {
inline constexpr const char* notInitialised = "Not initialised";
inline constexpr const char* notLoaded = "Not loaded";
inline constexpr const char* loading = "Loading";
inline constexpr const char* ready = "Ready";
inline constexpr const char* showing = "Showing";
}  // namespace adstatus

// Connectivity fixed by hand (tests, the simulator, desktop builds). Safe to read from any thread.
class FixedConnectivity : public Connectivity {
public:
    explicit FixedConnectivity(bool isOnline = true) : online_(isOnline) {}
    bool online() const override { return online_.load(); }
    void set(bool isOnline) { online_.store(isOnline); }

private:
    std::atomic<bool> online_;
};

enum class AdMode { Threaded, Frames };

struct AdOptions {
    AdMode mode = AdMode::Frames;
    int loadFrames = 120;  // Frames: tick() calls from a load request to "Ready"
    std::chrono::milliseconds loadDelay{1500};  // Threaded: time from a load request to "Ready"
};

// What the game has asked of the service, for tests and the simulator's report.
struct AdCounters {
    int initialiseCalls = 0;
    std::string unitId;      // the identifier of the last initialise
    int loadsRequested = 0;  // every loadInterstitial call
    int loadsStarted = 0;    // requests that started a fetch
    int loadsFailed = 0;     // fetches that failed because the device was offline
    int loadsCompleted = 0;  // fetches that reached "Ready"
    int showsRequested = 0;  // every showInterstitial call
    int showsStarted = 0;    // requests that found an advert ready and showed it
    int closes = 0;          // adverts the player closed
    int bannerCalls = 0;     // every enableBanner call
    bool bannerShown = false;
    double bannerX = 0, bannerY = 0;
    int bannerIndex = -1;
};

class SimulatedAdService : public AdService {
public:
    using Mode = AdMode;
    using Options = AdOptions;

    // net may be null, which counts as always offline.
    explicit SimulatedAdService(const Connectivity* net, AdOptions options = {});
    // The default timings of the mode.
    SimulatedAdService(const Connectivity* net, Mode mode);
    ~SimulatedAdService() override;
    SimulatedAdService(const SimulatedAdService&) = delete;
    SimulatedAdService& operator=(const SimulatedAdService&) = delete;

    void initialise(const std::string& unitId) override;
    void loadInterstitial() override;
    std::string interstitialStatus() const override;
    void showInterstitial() override;
    void enableBanner(double x, double y, int index) override;
    // Frames: advances loading by one frame. Both modes: a fetch still under way when the
    // device has gone offline fails here.
    void tick() override;

    // The player closed the advert on screen (nothing when none is).
    void closeInterstitial();
    bool showing() const;
    // The banner is enabled and the device online, so it is on screen (where it was enabled).
    bool bannerVisible() const {
        double x, y;
        return bannerOnScreen(x, y);
    }
    bool bannerOnScreen(double& x, double& y) const;

    AdCounters counters() const;
    AdMode mode() const { return options_.mode; }
    // Threaded: waits (on a condition, not a sleep) until the status is the given text or the
    // timeout passes; true when it was reached. Frames: just compares.
    bool waitForStatus(const std::string& status, std::chrono::milliseconds timeout) const;

private:
    enum class State { NotInitialised, NotLoaded, Loading, Ready, Showing };
    using Clock = std::chrono::steady_clock;

    bool online() const { return net_ != nullptr && net_->online(); }
    void setState(State s);  // caller holds mutex_
#if RT_THREADED_ADS
    void worker(std::stop_token stop);
#endif
    static const char* text(State s);

    const Connectivity* net_;
    AdOptions options_;
    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    State state_ = State::NotInitialised;
    unsigned generation_ = 0;      // counts state changes, so the worker sees every one
    int framesLeft_ = 0;           // Frames: frames until the current load ends
    Clock::time_point deadline_;   // Threaded: when the current load ends
    AdCounters counters_;
#if RT_THREADED_ADS
    std::jthread thread_;  // Threaded only; declared last so it stops before the rest goes
#endif
};

// The simulated adverts as the player sees them, over the game: set it as the world's
// overlay (World::setOverlay). The banner is a strip at the position it was enabled at,
// while it is visible. A shown interstitial is the game's own full-screen house advert,
// which covers the game until the player closes it: a tap on its close button at the
// view's top-right corner (pressed and released there) or the back key.
class AdScreen : public Overlay {
public:
    static constexpr const char* kAdvertSprite = "sadvert";  // stretched over the whole view
    static constexpr const char* kBannerSprite = "sadbanner";
    static constexpr const char* kCloseSprite = "sadclose";  // drawn about its centre
    static constexpr double kCloseFromEdge = 34;  // the button's centre, from the top and right edges
    static constexpr double kCloseReach = 32;     // half the side of the square a tap closes it in

    // Throws AssetError when the manifest lacks one of the pictures.
    AdScreen(SimulatedAdService& ads, const Manifest& assets);

    bool covers() const override { return ads_.showing(); }
    void input(const Input& in, const OverlayView& view) override;
    void draw(Renderer& r, const OverlayView& view) override;

    // Where a tap closes the advert, in view pixels.
    static Box closeButton(const OverlayView& view);

private:
    SimulatedAdService& ads_;
    SpriteId advert_, banner_, close_;
    int advertW_ = 1, advertH_ = 1;
    int bannerW_ = 0, bannerH_ = 0;
    bool pressedOnClose_ = false;
};

// The simulator's trace items of the advert service: "ads.status" (the interstitial's status
// text), "ads.loads" and "ads.shows" (load and show requests so far), "ads.shown" (adverts
// put on screen so far), "ads.banner" (1 while the banner is visible, else 0). Nothing for
// any other item.
std::optional<std::variant<double, std::string>> adTraceItem(const SimulatedAdService& ads, const std::string& item);

}  // namespace rt
