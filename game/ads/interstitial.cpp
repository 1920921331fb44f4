/*
 * Keeps an interstitial loaded and decides when one is shown. The scheduler and the loader each
 * count refresh down in step and look at the connection once it reaches 0. The scheduler's adverts
 * go through showOrSubstitute, which picks the real one or the offline placeholder, while
 * completionAdvert asks for the real one directly and keeps its count in the game state.
 */
#include "ads/interstitial.hpp"

#include "runtime/ads.hpp"
#include "state/context.hpp"

namespace vesk {

void InterstitialScheduler::create() {
    world().ads().initialise(world().config("ad_unit"));
    refresh = 0;
    eventsCounted = 0;
}

void InterstitialScheduler::step() {
    if (refresh > 0) {
        refresh -= 1;
        return;
    }
    rt::Context& w = world();
    // The wait restarts whatever the outcome, so a connection that returns just after a check is
    // noticed up to 180 steps later.
    if (w.ads().interstitialStatus() != rt::adstatus::ready && w.connectivity().online()) w.ads().loadInterstitial();
    refresh = kCheckEvery;
}

void InterstitialScheduler::showIfDue() {
    if (eventsCounted < kDue) return;
    showOrSubstitute(world());
    eventsCounted = 0;
}

void AdvertLoader::create() {
    world().ads().initialise(world().config("ad_unit"));
    refresh = 0;
    loadAsked = false;
}

void AdvertLoader::step() {
    if (refresh > 0) {
        refresh -= 1;
        return;
    }
    rt::Context& w = world();
    if (w.connectivity().online()) {
        // Online, refresh stays 0 and this runs every step; the flag alone holds it to one
        // request.
        if (!loadAsked) {
            w.ads().loadInterstitial();
            loadAsked = true;
        }
    } else {
        loadAsked = false;
        refresh = kOfflineWait;
    }
}

void OfflineAdvert::create() {
    timer = kWait;
    depth = -100000;
    animSpeed = 0;
    frame = 0;
}

void OfflineAdvert::step() {
    if (timer > 0) timer -= 1;
    // Tested after the countdown, so the 120th step both reaches 0 and switches the picture.
    frame = timer == 0 ? 1 : 0;  // the close button shows once a press removes it
}

void OfflineAdvert::drawGui() {
    // Where it stands in the room, through the camera.
    rt::Context& w = world();
    const rt::View& v = w.view();
    // With a GUI twice as wide as the view, sx is 2 and an instance 100 right of the view's left
    // edge is drawn at 200.
    const double sx = w.guiWidth() / v.w, sy = w.guiHeight() / v.h;
    w.drawSprite(sprite(), frame, (x - v.x) * sx, (y - v.y) * sy, sx, sy);
}

void OfflineAdvert::onPointerPressed() {
    if (timer == 0) destroySelf();
}

void showOrSubstitute(rt::Context& w) {
    if (w.connectivity().online())
        w.ads().showInterstitial();
    else
        w.create<OfflineAdvert>(w.roomWidth() / 2.0, w.roomHeight() / 2.0);
}

void ensureAdLoaders(rt::Context& w) {
    // The loaders are persistent, so without these checks a second call would add duplicates.
    if (!w.first<InterstitialScheduler>()) w.create<InterstitialScheduler>(0, 0);
    if (!w.first<AdvertLoader>()) w.create<AdvertLoader>(0, 0);
}

void completionAdvert(rt::Context& w) {
    GameState& g = state(w);
    if (g.completionsSinceAdvert >= 2) {
        w.ads().showInterstitial();
        g.completionsSinceAdvert = 0;
    }
}

void registerAdKinds(rt::KindRegistry& kinds) {
    kinds.add<InterstitialScheduler>(InterstitialScheduler::kKind)
        .persistent()
        .field("refresh", &InterstitialScheduler::refresh)
        .field("times", &InterstitialScheduler::eventsCounted);
    kinds.add<AdvertLoader>(AdvertLoader::kKind)
        .persistent()
        .field("refresh", &AdvertLoader::refresh)
        .field("interon", &AdvertLoader::loadAsked);
    kinds.add<OfflineAdvert>(OfflineAdvert::kKind).sprite("ssinterst").field("timer", &OfflineAdvert::timer);
}

}  // namespace vesk
