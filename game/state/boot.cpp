#include "state/boot.hpp"

#include "ads/interstitial.hpp"
#include "state/progress.hpp"
#include "state/vesk.hpp"

namespace vesk {

void boot(rt::World& w) {
    GameState& g = state(w);
    w.device().setPowerSaving(false);
    w.device().setDoubleTapEmulation(false);
    w.audio().setMasterGain(0.5);
    loadProgress(w.ini(), g);
    g.holiday.clear();
    g.levelpass = 0;
    g.halloclick = 0;
    // The advert loaders live for the whole run; a restart from boot makes them anew.
    ensureAdLoaders(w);
    w.gotoNextRoom();
}

void titleMusicRule(rt::World& w, bool stopBoss) {
    const Sounds& s = res(w).snd;
    if (state(w).music == 1 && !soundPlaying(w, s.sndost)) {
        playSound(w, s.sndost, true);
        if (stopBoss && soundPlaying(w, s.sndost2)) stopSound(w, s.sndost2);
    }
}

void frontEndReset(rt::World& w, const std::string& room) {
    GameState& g = state(w);
    if (room == "rtrevolan") {
        g.lifes = 3;
        g.fire = 0;
        g.hidden = 0;
        titleMusicRule(w, false);
    } else if (room == "rmenu" || room == "rmenu1" || room == "rmenu4") {
        g.lifes = 3;
        g.fire = 0;
        g.hidden = 0;
        g.coins = 0;
        g.colpi = 3;
        titleMusicRule(w, true);
    }
}

}  // namespace vesk
