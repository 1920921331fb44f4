/*
 * Boot loads the saved progress into the game state before it leaves for the next room, because
 * the front-end resets read the music setting from there. On entry to such a room, its role picks
 * the reset. Both resets end in the title music rule.
 */
#include "state/boot.hpp"

#include "state/context.hpp"
#include "state/progress.hpp"

namespace vesk {

void boot(rt::Context& w) {
    GameState& g = state(w);
    w.device().setPowerSaving(false);
    w.device().setDoubleTapEmulation(false);
    w.audio().setMasterGain(0.5);
    loadProgress(w.ini(), g);
    g.holiday.clear();
    g.completionsSinceAdvert = 0;
    g.themeHintDismissed = false;
    w.gotoNextRoom();
}

void titleMusicRule(rt::Context& w, bool stopBoss) {
    const Sounds& s = res(w).snd;
    // The playing test lets the theme run on from one menu room to the next instead of starting
    // over.
    if (state(w).music == 1 && !soundPlaying(w, s.sndost)) {
        playSound(w, s.sndost, true);
        // Reached only when the title theme has just been started here.
        if (stopBoss && soundPlaying(w, s.sndost2)) stopSound(w, s.sndost2);
    }
}

void splashReset(rt::Context& w) {
    GameState& g = state(w);
    g.lives = 3;
    g.firePower = false;
    g.hiddenBlockFound = false;
    titleMusicRule(w, false);
}

void menuReset(rt::Context& w) {
    GameState& g = state(w);
    g.lives = 3;
    g.firePower = false;
    g.hiddenBlockFound = false;
    g.coins = 0;
    g.hearts = GameState::kHearts;
    titleMusicRule(w, true);
}

void frontEndReset(rt::Context& w) {
    const RoomFacts& f = facts(w);
    if (f.role == RoomRole::Splash)
        splashReset(w);
    else if (f.role == RoomRole::Menu || f.role == RoomRole::Closing || (f.role == RoomRole::LevelSelect && f.world == 1))
        menuReset(w);
}

}  // namespace vesk
