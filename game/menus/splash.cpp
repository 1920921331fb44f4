/*
 * Counts the splash down to the main menu while the bricks run timers of their own. A tap sets
 * every brick's timer to 0, and each brick then bursts and removes itself in its own step(); with
 * no bricks left, a tap opens the menu.
 */
#include "menus/splash.hpp"

#include "ads/theme.hpp"
#include "items/debris.hpp"
#include "state/boot.hpp"
#include "state/context.hpp"

namespace vesk {

void SplashTimer::step() {
    rt::Context& w = world();
    if (w.input().pointerReleasedThisFrame()) {
        if (w.count<SplashBrick>() > 0)
            w.each<SplashBrick>([](SplashBrick& b) { b.breakNow(); });
        else
            w.gotoRoom("rmenu");
    }
    if (timer > 0)
        timer -= 1;
    else
        w.gotoRoom("rmenu");
    // The countdown passes 90 once, 210 steps after starting at 300, so the jingle starts a single
    // time.
    if (timer == kJingleAt) playSound(w, res(w).snd.sndtrevolan);
}

void SplashBrick::create() { timer = static_cast<double>(world().random().integer(kSoonest, kLatest)); }

void SplashBrick::step() {
    if (timer > 0) timer -= 1;
    // Tested after the countdown, so a brick breaks in the very step that reaches 0, and one set
    // to 0 by breakNow() breaks at its next step.
    if (timer > 0) return;
    // The brick's picture hangs from its bottom-left corner: the pieces fly from its centre.
    debrisBurst(world(), x + 20, y - 20);
    destroySelf();
}

void SplashBrick::destroy() {
    rt::Context& w = world();
    const rt::SoundId s = res(w).snd.sndbrick;
    if (!soundPlaying(w, s)) playSound(w, s);
}

void splashSetup(rt::Context& w) {
    splashReset(w);
    if (halloween(w)) w.setBackground(kHalloweenNight);
}

void registerSplashKinds(rt::KindRegistry& kinds) {
    kinds.add<SplashTimer>(SplashTimer::kKind).sprite("strevolan").field("timer", &SplashTimer::timer);
    kinds.add<SplashBrick>(SplashBrick::kKind).sprite("sbricktrevolan").field("timer", &SplashBrick::timer);
}

}  // namespace vesk
