// The buttons of the game's menus (the pause and death menus, the front end), and the focus
// that the keyboard and a gamepad move among them.
//
// A tap reaches a button through its pointer handlers. The focus reaches the very same
// handlers: a press of Enter, Space or a gamepad's A on the focused button is a tap on it
// (pressed, then released), so every button keeps one set of rules for both.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// Drawing order of what a menu puts over a level: the dimming above everything of the
// level (the touch buttons too), the menu's buttons above the dimming, the focus on top.
inline constexpr int kDimmingDepth = -20000;
inline constexpr int kMenuDepth = -20001;
inline constexpr int kFocusDepth = -20002;

// The family of every menu button, so the focus finds them all.
class MenuButton : public rt::Instance {
public:
    static constexpr const char* kKind = "omenubutton";
    // Whether the focus may stand on it now: shown, with a mask to press, and able to act.
    virtual bool focusable() const;
    // Where the focus starts on a screen: the lowest rank, then the first created.
    virtual int focusRank() const { return 1; }
    // A tap on it, from the keyboard or a gamepad.
    void pressByKey();
};

// omenufocus: one in every room with menus. The arrows (or the d-pad) move the focus to the
// nearest button in their direction; Enter, Space or A press the focused one. In a frame
// with the back key the focus does nothing (the screen's own back rule acts), and a press
// wins over a move (a gamepad's A is both up and Enter). The focus shows from the first key
// that moves or presses it until the next tap on the screen. It acts after every Step of the
// frame, so a key that continues a paused level is not also a jump or a throw.
class MenuFocus : public rt::Instance {
public:
    static constexpr const char* kKind = "omenufocus";
    static constexpr double kGap = 4;     // pixels between a button's mask and the corners
    static constexpr double kPulse = 2;   // pixels the corners breathe in and out

    bool shown = false;

    void create() override;
    void step() override;
    void draw() override;

    // The button that has the focus, if it can still take it.
    rt::Handle focused() const;

private:
    rt::Handle firstButton() const;
    rt::Handle nearest(const MenuButton& from, double dx, double dy) const;

    rt::Handle current_;
};

void playClick(rt::Context& world);  // sndclick2, the sound of a menu button

// The dimming of a paused or lost level: black at half opacity over the whole view.
void drawDimming(rt::Context& world);

void registerMenuButtonKinds(rt::KindRegistry& kinds);

}  // namespace vesk
