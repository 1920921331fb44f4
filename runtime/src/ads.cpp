// The stand-in advert service. One mutex guards the state; in threaded mode one background
// thread waits for the deadline of the current load or show and moves the state on.
#include "runtime/ads.hpp"

namespace rt {

SimulatedAdService::SimulatedAdService(const Connectivity* net, AdOptions options) : net_(net), options_(options) {
    if (!RT_THREADED_ADS) options_.mode = AdMode::Frames;
}

SimulatedAdService::SimulatedAdService(const Connectivity* net, Mode mode) : net_(net) {
    options_.mode = RT_THREADED_ADS ? mode : AdMode::Frames;
}

SimulatedAdService::~SimulatedAdService() {
#if RT_THREADED_ADS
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

void SimulatedAdService::setState(State s) {
    state_ = s;
    ++generation_;
    changed_.notify_all();
}

void SimulatedAdService::initialise(const std::string& unitId) {
    std::lock_guard lock(mutex_);
    ++counters_.initialiseCalls;
    counters_.unitId = unitId;
    // A second initialise keeps whatever is loaded or showing.
    if (state_ == State::NotInitialised) setState(State::NotLoaded);
}

void SimulatedAdService::loadInterstitial() {
    const bool isOnline = online();
    std::lock_guard lock(mutex_);
    ++counters_.loadsRequested;
    // Not initialised, or an advert is already on its way, waiting or on screen.
    if (state_ != State::NotLoaded) return;
    if (!isOnline) {
        ++counters_.loadsFailed;
        return;
    }
    ++counters_.loadsStarted;
    if (options_.mode == AdMode::Frames) {
        if (options_.loadFrames <= 0) {
            ++counters_.loadsCompleted;
            setState(State::Ready);
            return;
        }
        framesLeft_ = options_.loadFrames;
        setState(State::Loading);
        return;
    }
    deadline_ = Clock::now() + options_.loadDelay;
    setState(State::Loading);
#if RT_THREADED_ADS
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
    if (options_.mode == AdMode::Frames) {
        if (options_.showFrames <= 0) {
            setState(State::NotLoaded);
            return;
        }
        framesLeft_ = options_.showFrames;
        setState(State::Showing);
        return;
    }
    deadline_ = Clock::now() + options_.showDuration;
    setState(State::Showing);
}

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
    if (state_ == State::Loading && !isOnline) {
        ++counters_.loadsFailed;
        setState(State::NotLoaded);
        return;
    }
    if (options_.mode != AdMode::Frames) return;
    if (state_ == State::Loading) {
        if (--framesLeft_ <= 0) {
            ++counters_.loadsCompleted;
            setState(State::Ready);
        }
    } else if (state_ == State::Showing) {
        if (--framesLeft_ <= 0) setState(State::NotLoaded);
    }
}

AdCounters SimulatedAdService::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

bool SimulatedAdService::waitForStatus(const std::string& status, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    if (options_.mode == AdMode::Frames) return status == text(state_);
    return changed_.wait_for(lock, timeout, [&] { return status == text(state_); });
}

#if RT_THREADED_ADS
void SimulatedAdService::worker(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (state_ != State::Loading && state_ != State::Showing) {
            changed_.wait(lock, stop, [&] { return state_ == State::Loading || state_ == State::Showing; });
            continue;
        }
        const unsigned generation = generation_;
        const Clock::time_point deadline = deadline_;
        // Wakes early when the state changes (an offline tick, a new request) or on stop.
        changed_.wait_until(lock, stop, deadline, [&] { return generation_ != generation; });
        if (stop.stop_requested() || generation_ != generation || Clock::now() < deadline) continue;
        if (state_ == State::Loading) {
            ++counters_.loadsCompleted;
            setState(State::Ready);
        } else {
            setState(State::NotLoaded);  // the advert has closed
        }
    }
}
#endif

}  // namespace rt
