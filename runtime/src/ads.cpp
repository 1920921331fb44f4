// The stand-in advert service. One mutex guards the state; in threaded mode one background
// thread waits for the deadline of the current load and moves the state on.
#include "runtime/ads.hpp"

#include <algorithm>

namespace rt {

// Without thread support no worker could end a timed load, so both constructors then fall back to
// counting frames.
SimulatedAdService::SimulatedAdService(const Connectivity* net, AdOptions options) : net_(net), options_(options) {
    if (!RT_THREADED_ADS) options_.mode = AdMode::Frames;
}

SimulatedAdService::SimulatedAdService(const Connectivity* net, Mode mode) : net_(net) {
    options_.mode = RT_THREADED_ADS ? mode : AdMode::Frames;
}

SimulatedAdService::~SimulatedAdService() {
#if RT_THREADED_ADS
    // Stops the worker before any member is destroyed, since it uses the mutex, the state and the
    // counters. The stop request also wakes it from its waits.
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
#endif
}

const char* SimulatedAdService::text(State s) {
    switch (s) {
        case State::NotInitialised: return adstatus::notInitialised;
        case State::NotLoaded: return adstatus::notLoaded;
        case State::Loading: return adstatus::loading;
        case State::Ready: return adstatus::ready;
        case State::Showing: return adstatus::showing;
    }
    return adstatus::notLoaded;
}

// The caller must hold mutex_. The new generation tells the worker that the load it was timing is
// over, and the notification wakes both the worker and waitForStatus.
void SimulatedAdService::setState(State s) {
    state_ = s;
    ++generation_;
    changed_.notify_all();
}

// The unit id is replaced on each call, even when the state stays as it is.
void SimulatedAdService::initialise(const std::string& unitId) {
    std::lock_guard lock(mutex_);
    ++counters_.initialiseCalls;
    counters_.unitId = unitId;
    // A second initialise keeps whatever is loaded or showing.
    if (state_ == State::NotInitialised) setState(State::NotLoaded);
}

void SimulatedAdService::loadInterstitial() {
    // Asked before locking, so the mutex is not held during the connectivity check.
    const bool isOnline = online();
    std::lock_guard lock(mutex_);
    ++counters_.loadsRequested;
    // Not initialised, or an advert is already on its way, waiting or on screen.
    if (state_ != State::NotLoaded) return;
    // An offline request fails without passing through Loading; the state stays NotLoaded, so a
    // later request can try again.
    if (!isOnline) {
        ++counters_.loadsFailed;
        return;
    }
    ++counters_.loadsStarted;
    if (options_.mode == AdMode::Frames) {
        // With no frames to wait for, the advert is ready within this call and no tick is needed.
        if (options_.loadFrames <= 0) {
            ++counters_.loadsCompleted;
            setState(State::Ready);
            return;
        }
        framesLeft_ = options_.loadFrames;
        setState(State::Loading);
        return;
    }
    // The deadline is set under the same lock as the state, so a worker that sees Loading also
    // sees the deadline that belongs to it.
    deadline_ = Clock::now() + options_.loadDelay;
    setState(State::Loading);
#if RT_THREADED_ADS
    // The first timed load starts the thread, and later loads reuse it. It cannot look at the
    // state until this call releases the mutex.
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { worker(stop); });
#endif
}

std::string SimulatedAdService::interstitialStatus() const {
    std::lock_guard lock(mutex_);
    return text(state_);
}

void SimulatedAdService::showInterstitial() {
    std::lock_guard lock(mutex_);
    ++counters_.showsRequested;
    if (state_ != State::Ready) return;  // nothing loaded: the request comes to nothing
    ++counters_.showsStarted;
    setState(State::Showing);
}

// Does nothing unless an advert is showing, so callers need not check first. Closing uses the
// advert up: another needs a new load.
void SimulatedAdService::closeInterstitial() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Showing) return;
    ++counters_.closes;
    setState(State::NotLoaded);
}

bool SimulatedAdService::showing() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Showing;
}

// The position is written even when the result is false. Being offline only hides the banner; it
// returns with the connection because bannerShown stays set.
bool SimulatedAdService::bannerOnScreen(double& x, double& y) const {
    const bool isOnline = online();
    std::lock_guard lock(mutex_);
    x = counters_.bannerX;
    y = counters_.bannerY;
    return counters_.bannerShown && isOnline;
}

// Before initialise only the position and index are recorded. Initialising does not show the
// banner afterwards, so it must be enabled again.
void SimulatedAdService::enableBanner(double x, double y, int index) {
    std::lock_guard lock(mutex_);
    ++counters_.bannerCalls;
    counters_.bannerX = x;
    counters_.bannerY = y;
    counters_.bannerIndex = index;
    // Enabling an enabled banner changes nothing; the banner is never hidden again.
    if (state_ != State::NotInitialised) counters_.bannerShown = true;
}

void SimulatedAdService::tick() {
    const bool isOnline = online();
    std::lock_guard lock(mutex_);
    // Applies in both modes: losing the connection ends a load, and in threaded mode the change of
    // state wakes the worker. An advert that is already ready or showing is kept.
    if (state_ == State::Loading && !isOnline) {
        ++counters_.loadsFailed;
        setState(State::NotLoaded);
        return;
    }
    if (options_.mode != AdMode::Frames || state_ != State::Loading) return;
    // With loadFrames at 3 the count goes 2, 1, 0, and the advert is ready on the third tick.
    if (--framesLeft_ <= 0) {
        ++counters_.loadsCompleted;
        setState(State::Ready);
    }
}

AdCounters SimulatedAdService::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

bool SimulatedAdService::waitForStatus(const std::string& status, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // In this mode time passing changes nothing, only calls such as tick do, so the answer is
    // given at once and the timeout is ignored.
    if (options_.mode == AdMode::Frames) return status == text(state_);
    return changed_.wait_for(lock, timeout, [&] { return status == text(state_); });
}

#if RT_THREADED_ADS
// Holds the mutex except inside the waits, which release it.
void SimulatedAdService::worker(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (state_ != State::Loading) {
            // Returns on a stop as well as on a load, so the loop tests both again.
            changed_.wait(lock, stop, [&] { return state_ == State::Loading; });
            continue;
        }
        // If a tick cancels this load and a new one begins before the worker runs, the state is
        // Loading again but the generation has moved on by two. The comparison below then sends
        // the worker round to pick up the new deadline.
        const unsigned generation = generation_;
        const Clock::time_point deadline = deadline_;
        // Wakes early when the state changes (an offline tick) or on stop.
        changed_.wait_until(lock, stop, deadline, [&] { return generation_ != generation; });
        // Only a wait that reached its deadline with the same load still running may complete it.
        if (stop.stop_requested() || generation_ != generation || Clock::now() < deadline) continue;
        ++counters_.loadsCompleted;
        setState(State::Ready);
    }
}
#endif

// ---- the adverts on screen -------------------------------------------------------------

namespace {

// Throws from AdScreen's constructor, so a screen never exists with a picture missing.
SpriteId needSprite(const Manifest& assets, const char* name) {
    SpriteId id = assets.sprite(name);
    if (!id.valid()) throw AssetError(std::string("the manifest has no sprite \"") + name + "\" (the adverts' pictures)");
    return id;
}

}  // namespace

AdScreen::AdScreen(SimulatedAdService& ads, const Manifest& assets)
    : ads_(ads),
      advert_(needSprite(assets, kAdvertSprite)),
      banner_(needSprite(assets, kBannerSprite)),
      close_(needSprite(assets, kCloseSprite)) {
    // draw divides by these sizes, so they are kept at 1 or more; the banner's are not used as
    // divisors.
    advertW_ = std::max(1, assets.info(advert_).width);
    advertH_ = std::max(1, assets.info(advert_).height);
    bannerW_ = assets.info(banner_).width;
    bannerH_ = assets.info(banner_).height;
}

// Centred on the point where draw puts the close picture, so the two must change together. In a
// view 800 wide, a distance of 40 and a reach of 30 give x from 730 to 790 and y from 10 to 70.
Box AdScreen::closeButton(const OverlayView& v) {
    const double cx = v.w - kCloseFromEdge, cy = kCloseFromEdge;
    return Box{cx - kCloseReach, cy - kCloseReach, cx + kCloseReach, cy + kCloseReach};
}

void AdScreen::input(const Input& in, const OverlayView& v) {
    // The back key closes an advert, as on a phone.
    if (in.pressed(keys::back)) {
        // Forgets a press made before the back key, so that its release cannot count as a click.
        pressedOnClose_ = false;
        ads_.closeInterstitial();
        return;
    }
    const Box button = closeButton(v);
    for (const Input::PointerEvent& e : in.pointerEvents()) {
        const bool on = button.contains(v.toViewX(e.x), v.toViewY(e.y));
        if (e.type == Input::PointerEvent::Pressed) {
            pressedOnClose_ = on;
        } else if (e.type == Input::PointerEvent::Released) {
            // Closing takes a press and a release both on the button; sliding off before letting
            // go cancels it. The rest of this frame's pointer events are then left alone.
            if (on && pressedOnClose_) {
                pressedOnClose_ = false;
                ads_.closeInterstitial();
                return;
            }
            pressedOnClose_ = false;
        }
    }
}

void AdScreen::draw(Renderer& r, const OverlayView& v) {
    // The banner's position is an offset from the middle of the screen's bottom edge: there it
    // covers neither the HUD along the top nor the touch buttons in the bottom corners.
    SpriteDraw banner;
    banner.sprite = banner_;
    double bx = 0, by = 0;
    if (ads_.bannerOnScreen(bx, by)) {
        // Centred before the offset is added: a banner 320 wide in a view 800 wide starts at 240 +
        // bx.
        banner.x = (v.w - bannerW_) / 2 + bx;
        banner.y = v.h - bannerH_ + by;
        r.sprite(banner);
    }
    // The advert is drawn after the banner and so covers it, and the close picture goes on top of
    // both.
    if (!ads_.showing()) return;
    SpriteDraw advert;
    advert.sprite = advert_;
    // Each direction is scaled on its own, so the picture fits the view's width and height even if
    // its proportions change.
    advert.xscale = v.w / advertW_;
    advert.yscale = v.h / advertH_;
    r.sprite(advert);
    SpriteDraw close;
    close.sprite = close_;
    close.x = v.w - kCloseFromEdge;
    close.y = kCloseFromEdge;
    r.sprite(close);
}

// Gives nullopt for a name it does not know. The loads and shows items count requests, including
// refused ones, while shown counts the adverts that really appeared.
std::optional<std::variant<double, std::string>> adTraceItem(const SimulatedAdService& ads, const std::string& item) {
    if (item == "ads.status") return ads.interstitialStatus();
    if (item == "ads.banner") return ads.bannerVisible() ? 1.0 : 0.0;
    const AdCounters c = ads.counters();
    if (item == "ads.loads") return static_cast<double>(c.loadsRequested);
    if (item == "ads.shows") return static_cast<double>(c.showsRequested);
    if (item == "ads.shown") return static_cast<double>(c.showsStarted);
    return std::nullopt;
}

}  // namespace rt
