#include "ads/interstitial.hpp"

#include "runtime/ads.hpp"
#include "state/vesk.hpp"

namespace vesk {

void Interst::create() {
    world().ads().initialise(world().config("ad_unit"));
    refresh = 0;
    times = 0;
}

void Interst::step() {
    if (refresh > 0) {
        refresh -= 1;
        return;
    }
    rt::World& w = world();
    if (w.ads().interstitialStatus() != rt::adstatus::ready && w.connectivity().online()) w.ads().loadInterstitial();
    refresh = kCheckEvery;
}

void Ads::create() {
    world().ads().initialise(world().config("ad_unit"));
    refresh = 0;
    interon = 0;
}

void Ads::step() {
    if (refresh > 0) {
        refresh -= 1;
        return;
    }
    rt::World& w = world();
    if (w.connectivity().online()) {
        if (interon == 0) {
            w.ads().loadInterstitial();
            interon = 1;
        }
    } else {
        interon = 0;
        refresh = kOfflineWait;
    }
}

void SInterst::create() {
    timer = kWait;
    depth = -100000;
}

void SInterst::step() {
    if (timer > 0) timer -= 1;
}

void SInterst::onPointerPressed() {
    if (timer == 0) destroySelf();
}

void showOrSubstitute(rt::World& w) {
    if (w.connectivity().online())
        w.ads().showInterstitial();
    else
        w.create<SInterst>(w.roomWidth() / 2.0, w.roomHeight() / 2.0);
}

void ensureAdLoaders(rt::World& w) {
    if (!w.first<Interst>()) w.create<Interst>(0, 0);
    if (!w.first<Ads>()) w.create<Ads>(0, 0);
}

void registerAdKinds(rt::KindRegistry& kinds) {
    kinds.add<Interst>("ointerst").persistent().field("refresh", &Interst::refresh).field("times", &Interst::times);
    kinds.add<Ads>("oads").persistent().field("refresh", &Ads::refresh).field("interon", &Ads::interon);
    kinds.add<SInterst>("osinterst").sprite("ssinterst").field("timer", &SInterst::timer);
}

}  // namespace vesk
