/*
 * Runs the main menu and the small front-end buttons, each object from its own step or pointer
 * events. The logo, the play button and the level-select button go through the same `fade` stages:
 * releasing the level-select button sets them to Fading, each lowers its own opacity, and the
 * button opens the level pages when its own fade ends. Play and home act on release, the music,
 * theme, store and cheat buttons already on press. What must outlast the room, such as the music
 * flag and the unlocked levels, is kept in the game state.
 */
#include "menus/main_menu.hpp"

#include <algorithm>
#include <cmath>

#include "ads/theme.hpp"
#include "menus/parade.hpp"
#include "state/context.hpp"
#include "state/progress.hpp"

namespace vesk {

namespace {

// Opacity that has dropped to 0 or below (within the tolerance of reals).
bool faded(double a) { return a <= 0 || rt::approxEqual(a, 0); }

}  // namespace

// ---- the logo and the parade --------------------------------------------------------------

void Logo::create() {
    x = world().roomWidth() / 2.0;
    fade = Fade::Shown;
    paradeWait = kFirstEnemy;
}

void Logo::step() {
    rt::Context& w = world();
    if (fade == Fade::Fading) {
        alpha -= kFadeOut;
        if (faded(alpha)) fade = Fade::Gone;
    }
    // The parade goes on while the logo fades.
    if (paradeWait > 0) {
        // The enemy comes on the step after the wait reaches 0, so a wait of 60 puts 61 steps
        // between two enemies.
        paradeWait -= 1;
        return;
    }
    const int pick = static_cast<int>(w.random().integer(0, kParadeKinds - 1));
    paradeEnemy(w, pick, kEnemyX, kEnemyY);
    paradeWait = static_cast<double>(w.random().integer(kSoonest, kLatest));
}

// ---- play and level select ----------------------------------------------------------------

void GrowingButton::create() {
    frame = 0;
    animSpeed = 0;
    alpha = 0;
    setScale(0, 0);
    fade = Fade::Shown;
}

void GrowingButton::step() {
    if (fade == Fade::Shown) {
        if (alpha < 1) {
            // Ten steps of a tenth make a whole, within the tolerance of reals.
            double grown = xscale() + kGrow;
            // Ten additions of 0.1 end just below 1; without the snap the button would need an
            // eleventh step.
            if (grown > 1 || rt::approxEqual(grown, 1)) grown = 1;
            setScale(grown, grown);
            alpha = grown;
        }
    } else if (fade == Fade::Fading) {
        alpha -= kFadeOut;
        // A button still growing fades from the opacity it has reached. From 1, five steps of 0.2
        // can leave a tiny remainder, which faded() takes for 0.
        if (faded(alpha)) fade = Fade::Gone;
    }
}

void GrowingButton::onPointerPressed() {
    playClick(world());
    frame = 1;
}

void PlayButton::onPointerReleased() {
    frame = 0;
    if (fade == Fade::Shown) world().gotoRoom("rlevel1");
}

void LevelsButton::step() {
    // Read before the base step, so the room is requested once, on the step that turns Fading into
    // Gone, not on each later one.
    const bool wasFading = fade == Fade::Fading;
    GrowingButton::step();
    if (wasFading && fade == Fade::Gone) world().gotoRoom("rmenu1");
}

void LevelsButton::onPointerPressed() {
    GrowingButton::onPointerPressed();
    state(world()).themeHintDismissed = true;  // the theme hint has done its work
}

void LevelsButton::onPointerReleased() {
    rt::Context& w = world();
    frame = 0;
    // Without this check a late release would set Gone back to Fading and request the room again.
    if (fade != Fade::Shown) return;
    fadeOut();
    w.each<PlayButton>([](PlayButton& b) { b.fadeOut(); });
    w.each<Logo>([](Logo& l) { l.fadeOut(); });
}

// ---- home ---------------------------------------------------------------------------------

void HomeButton::create() {
    frame = 0;
    animSpeed = 0;
    alpha = 0;
}

void HomeButton::step() {
    if (alpha < 1) alpha = std::min(1.0, alpha + kFadeIn);
}

void HomeButton::onPointerPressed() {
    playClick(world());
    frame = 1;
}

void HomeButton::onPointerReleased() { world().gotoRoom("rmenu"); }

// ---- music, theme, more games, cheat ------------------------------------------------------

void MusicButton::create() { alpha = state(world()).music == 0 ? kOffAlpha : 1; }

void MusicButton::onPointerPressed() {
    rt::Context& w = world();
    GameState& g = state(w);
    const rt::SoundId theme = res(w).snd.sndost;
    playClick(w);
    if (g.music == 0) {
        g.music = 1;
        alpha = 1;
        // Keeps a second copy of the theme from starting over one already playing.
        if (!soundPlaying(w, theme)) playSound(w, theme, true);
    } else {
        // Only the title theme stops: the sound effects play either way.
        g.music = 0;
        alpha = kOffAlpha;
        stopSound(w, theme);
    }
    saveMusic(w.ini(), g.music);
}

void ThemeButton::onPointerPressed() {
    playClick(world());
    toggleTheme(world());
}

void ThemeHint::create() {
    alpha = kAlpha;
    // The flag is read only on creation, so setting it does not remove a hint already on screen.
    if (state(world()).themeHintDismissed) destroySelf();
}

// The offset is taken from xstart, so it does not add up: x swings up to 4 pixels to either side,
// a full swing in about 63 frames.
void ThemeHint::step() {
    // Nudges towards the toggle about once a second.
    x = xstart + kNudge * std::sin(static_cast<double>(world().frameCount()) * 0.1);
}

void MoreGamesButton::onPointerPressed() {
    rt::Context& w = world();
    w.urls().open(w.config("store_url"));
}

void CheatButton::onPointerPressed() {
    rt::Context& w = world();
    playClick(w);
    GameState& g = state(w);
    // Fills entries 0 to 20, so `levels` must hold at least kUnlocks entries.
    for (int i = 0; i < kUnlocks; ++i) g.levels[static_cast<std::size_t>(i)] = 1;
}

// ---- the back key -------------------------------------------------------------------------

void MenuBackKey::step() {
    rt::Context& w = world();
    if (!w.input().pressed(rt::keys::back)) return;
    if (!advertShown) {
        // Shown whether or not the device is online or an advert is loaded.
        w.ads().showInterstitial();
        // Set whatever became of the advert, so the next press ends the game.
        advertShown = true;
    } else {
        w.endGame();
    }
}

void registerMainMenuKinds(rt::KindRegistry& kinds) {
    kinds.add<Logo>(Logo::kKind).sprite("slogo").field("die", &Logo::fade).field("timerenemy", &Logo::paradeWait);
    kinds.addFamily<GrowingButton>(GrowingButton::kKind, MenuButton::kKind).field("die", &GrowingButton::fade);
    kinds.add<PlayButton>(PlayButton::kKind, GrowingButton::kKind).sprite("sstart");
    kinds.add<LevelsButton>(LevelsButton::kKind, GrowingButton::kKind).sprite("slevels");
    kinds.add<HomeButton>(HomeButton::kKind, MenuButton::kKind).sprite("smenu");
    kinds.add<MusicButton>(MusicButton::kKind, MenuButton::kKind).sprite("smusic");
    kinds.add<ThemeButton>(ThemeButton::kKind, MenuButton::kKind).sprite("shalloween");
    kinds.add<ThemeHint>(ThemeHint::kKind).sprite("shalloclick");
    kinds.add<MoreGamesButton>(MoreGamesButton::kKind, MenuButton::kKind).sprite("smoregames");
    kinds.add<CheatButton>(CheatButton::kKind, MenuButton::kKind).sprite("scheats");
    kinds.add<MenuBackKey>(MenuBackKey::kKind).field("inter", &MenuBackKey::advertShown);
}

}  // namespace vesk
