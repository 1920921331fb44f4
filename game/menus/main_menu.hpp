// The main menu rmenu: the logo with the enemy parade, the play and level-select buttons,
// the back key (an advert, then the end of the game), and the small front-end buttons:
// home, music, theme with its hint, more games and the cheat.
#pragma once

#include "level/menu_button.hpp"
#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// What a fading item of the menu is doing, published as `die`.
enum class Fade { Shown = 0, Fading = 1, Gone = 2 };

// ologo: centres itself, fades out with the buttons, and sends the parade across the ground.
class Logo : public rt::Instance {
public:
    static constexpr const char* kKind = "ologo";
    static constexpr double kFirstEnemy = 40;           // frames before the first one
    static constexpr int kSoonest = 60, kLatest = 150;  // frames between two
    static constexpr double kEnemyX = -30, kEnemyY = 340;
    static constexpr double kFadeOut = 0.1;  // opacity per frame
    Fade fade = Fade::Shown;
    double paradeWait = kFirstEnemy;  // published as `timerenemy`: frames until the next enemy of the parade
    void create() override;
    void step() override;
    void fadeOut() { fade = Fade::Fading; }
};

// ostart and olevels: grow in over 10 frames, show their pressed look while pressed, and
// fade out together with the logo when the level select is chosen.
class GrowingButton : public MenuButton {
public:
    static constexpr const char* kKind = "ogrowingbutton";
    static constexpr double kGrow = 0.1;     // scale and opacity per frame
    static constexpr double kFadeOut = 0.2;  // opacity per frame
    Fade fade = Fade::Shown;
    void create() override;
    void step() override;
    void onPointerPressed() override;
    void onPointerLeft() override { frame = 0; }
    void fadeOut() { fade = Fade::Fading; }
    bool focusable() const override { return fade == Fade::Shown && MenuButton::focusable(); }
};

// ostart: level 1, whatever has been unlocked.
class PlayButton : public GrowingButton {
public:
    static constexpr const char* kKind = "ostart";
    void onPointerReleased() override;
    int focusRank() const override { return 0; }
};

// olevels: the level select, once it, the play button and the logo have faded out.
class LevelsButton : public GrowingButton {
public:
    static constexpr const char* kKind = "olevels";
    void step() override;
    void onPointerPressed() override;
    void onPointerReleased() override;
};

// omenu: back to the main menu, from the pages that hold it.
class HomeButton : public MenuButton {
public:
    static constexpr const char* kKind = "omenu";
    static constexpr double kFadeIn = 0.5;
    void create() override;
    void step() override;
    void onPointerPressed() override;
    void onPointerLeft() override { frame = 0; }
    void onPointerReleased() override;
};

// omusic: the music on or off, saved at once; dimmed while off.
class MusicButton : public MenuButton {
public:
    static constexpr const char* kKind = "omusic";
    static constexpr double kOffAlpha = 0.5;
    void create() override;
    void onPointerPressed() override;
};

// ohalloween: the Halloween theme on or off; the room starts again in the new look.
class ThemeButton : public MenuButton {
public:
    static constexpr const char* kKind = "ohalloween";
    void onPointerPressed() override;
};

// ohalloclick: the hint beside the theme toggle, until the player has touched the toggle or
// the level-select button in this run. It points at the toggle, nudging towards it.
class ThemeHint : public rt::Instance {
public:
    static constexpr const char* kKind = "ohalloclick";
    static constexpr double kAlpha = 0.7;
    static constexpr double kNudge = 4;  // pixels
    void create() override;
    void step() override;
};

// omoregames: the maker's store page (the `store_url` setting) in the system's browser.
class MoreGamesButton : public MenuButton {
public:
    static constexpr const char* kKind = "omoregames";
    void onPointerPressed() override;
};

// ocheats: unlocks levels 1 to 21 for this run; nothing is saved.
class CheatButton : public MenuButton {
public:
    static constexpr const char* kKind = "ocheats";
    static constexpr int kUnlocks = 21;
    void onPointerPressed() override;
};

// controllermenu: the back key on the main menu shows an advert the first time and ends the
// game the second time.
class MenuBackKey : public rt::Instance {
public:
    static constexpr const char* kKind = "controllermenu";
    bool advertShown = false;  // published as `inter`: the first press has shown the advert
    void step() override;
};

void registerMainMenuKinds(rt::KindRegistry& kinds);

}  // namespace vesk
