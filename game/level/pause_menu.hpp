// The pause and death menus of a level. opause keeps to the view's top-right corner and
// holds the level-wide pause (the runtime's paused(), published as its `pause`); a press on
// it, the back key, or the game going to the background pauses the level where that is
// allowed: it freezes the hero, the enemies and every kind registered as freezing, dims the
// view and shows four buttons. The death menu is the restart and main-menu buttons over the
// same dimming (oblack), created by the level controller.
#pragma once

#include "level/menu_button.hpp"
#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class PauseButton : public MenuButton {
public:
    static constexpr const char* kKind = "opause";
    static constexpr double kFromRight = 60;  // its left edge, from the view's right edge
    static constexpr double kFromTop = 10;
    // The pause menu: on the view's vertical centre line, these far below its centre.
    static constexpr double kContinueAt = -70, kRestartAt = 0, kLevelsAt = 70, kMenuAt = 140;

    void create() override;
    void step() override;     // keeps to the corner
    void onInput() override;  // the back key; the game in the background
    void draw() override;  // its picture, and the dimming while paused
    void onPointerPressed() override { pauseLevel(true); }
    bool focusable() const override { return false; }  // the menus' keys must not pause a level

    // Pauses, unless the goal flag was touched, the death sequence has begun or the level
    // is paused already. A press on the button clicks; a pause the player did not ask for
    // (the game went to the background) is silent.
    bool pauseLevel(bool click);

private:
    void keepToCorner();
};

class ContinueButton : public MenuButton {
public:
    static constexpr const char* kKind = "ocontinue";
    void create() override;
    void onPointerReleased() override;
    int focusRank() const override { return 0; }
};

// The same in the pause menu and the death menu: one life less, then the level again, or
// the main menu when no life is left.
class RestartButton : public MenuButton {
public:
    static constexpr const char* kKind = "orestart";
    void create() override;
    void onPointerReleased() override;
    int focusRank() const override { return 0; }
};

// olevels2: the pause menu's way to the first level-select page.
class LevelSelectButton : public MenuButton {
public:
    static constexpr const char* kKind = "olevels2";
    void create() override;
    void onPointerReleased() override;
};

// omenu2: to the main menu, from the pause menu and the death menu.
class MainMenuButton : public MenuButton {
public:
    static constexpr const char* kKind = "omenu2";
    void create() override;
    void onPointerReleased() override;
};

// oblack: the dimming under the death menu.
class Dimming : public rt::Instance {
public:
    static constexpr const char* kKind = "oblack";
    void create() override;
    void draw() override;
};

// The death menu, centred on the view: restart and main menu while a life is left, else the
// main menu alone; over the dimming.
void createDeathMenu(rt::Context& world);

void registerPauseKinds(rt::KindRegistry& kinds);

}  // namespace vesk
