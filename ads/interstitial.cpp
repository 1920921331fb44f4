/*
 * Keeps an advert loaded ahead of need and puts a panel in its place when the device is offline.
 * Two loader instances request interstitials from their step methods, each paced by its own
 * countdown. showOrSubstitute then picks the advert or the panel by connectivity alone.
 */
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
    // The countdown runs to 0 and the test waits for the step after, so checks come kCheckEvery +
    // 1 steps apart.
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
        // interon holds the request to one per online spell; going offline clears it, so a
        // returning connection asks again.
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
    if (!sprite().valid()) {
        // Until the placeholder has its own picture: a 400x240 panel centred on its position.
        setSprite(res(world()).spr.sblock);
        setScale(10, 6);
        // The position moves from the centre to the top-left corner, which draw() counts on: (400,
        // 240) becomes (200, 120).
        x = x - 200;
        y = y - 120;
    }
}

void SInterst::step() {
    if (timer > 0) timer -= 1;
}

void SInterst::draw() {
    rt::World& w = world();
    const Res& r = res(w);
    if (sprite() != r.spr.sblock) {
        w.drawSelf(*this);
        return;
    }
    w.setAlpha(0.9);
    w.setColour(rt::Colour::rgb(30, 30, 40));
    w.drawRect(x, y, x + 400, y + 240);
    w.setAlpha(1);
    w.setColour(rt::colours::white);
    w.setFont(r.font0);
    w.setHAlign(rt::HAlign::Centre);
    w.setVAlign(rt::VAlign::Middle);
    w.drawText(x + 200, y + 120, timer > 0 ? "NO CONNECTION" : "NO CONNECTION#TAP TO CLOSE");
    w.setHAlign(rt::HAlign::Left);
    w.setVAlign(rt::VAlign::Top);
}

void SInterst::onPointerPressed() {
    // step() stops the count at exactly 0, so presses do nothing until then and the next one
    // closes the panel.
    if (timer == 0) destroySelf();
}

void showOrSubstitute(rt::World& w) {
    if (w.connectivity().online())
        w.ads().showInterstitial();
    else
        w.create<SInterst>(w.roomWidth() / 2.0, w.roomHeight() / 2.0);
}

void ensureAdLoaders(rt::World& w) {
    // A loader that already exists is kept, so repeated calls leave its countdown alone.
    if (!w.first<Interst>()) w.create<Interst>(0, 0);
    if (!w.first<Ads>()) w.create<Ads>(0, 0);
}

void registerAdKinds(rt::KindRegistry& kinds) {
    kinds.add<Interst>("ointerst").persistent().field("refresh", &Interst::refresh).field("times", &Interst::times);
    kinds.add<Ads>("oads").persistent().field("refresh", &Ads::refresh).field("interon", &Ads::interon);
    kinds.add<SInterst>("osinterst").sprite("sinterst").field("timer", &SInterst::timer);
}

}  // namespace vesk
