// Input as the game sees it: keys held, pressed and released in a frame, touch regions that
// act as keys (several fingers at once), and one pointer (the mouse, or the first finger).
//
// Backends push raw events at any time; beginFrame() turns them into this frame's state.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace rt {

namespace keys {
inline constexpr int back = 8;  // the device back key (Escape / Backspace / Android back on desktop)
inline constexpr int enter = 13;  // Enter, and a gamepad's A: presses what a menu has in focus
inline constexpr int space = 32;
inline constexpr int left = 37;
inline constexpr int up = 38;
inline constexpr int right = 39;
inline constexpr int down = 40;
}  // namespace keys

struct TouchRegion {
    int key = 0;
    double x = 0, y = 0, w = 0, h = 0;  // screen-space layer coordinates
    bool operator==(const TouchRegion&) const = default;
};

class Input {
public:
    static constexpr int kKeyCount = 256;

    // --- raw events (from a backend or a script) --------------------------------------
    void keyDown(int code);
    void keyUp(int code);
    // Fingers, by id, in screen-space layer coordinates. A finger sliding from one region
    // into another releases the first key and presses the second.
    void touchDown(std::int64_t id, double x, double y);
    void touchMove(std::int64_t id, double x, double y);
    void touchUp(std::int64_t id);
    void releaseAllTouches();  // the window lost focus
    // The mouse, in screen-space layer coordinates. Counts as a pointer, not as a finger.
    void mouseDown(double x, double y);
    void mouseMove(double x, double y);
    void mouseUp(double x, double y);
    void releaseAll();  // focus lost: every key and finger up
    // The window lost the focus or the app went to the background: every key, finger and
    // the pointer are let go (the pointer leaves what it was on, as if slid off it: no
    // release there), and the next frame reports lostFocus(). regainFocus: it is back.
    void loseFocus();
    void regainFocus() { focused_ = true; }

    // --- per frame ------------------------------------------------------------------------
    // Folds the events since the last call into this frame's held/pressed/released state.
    void beginFrame();
    // Something in front of the game (an advert) had this frame's input: the game sees no
    // key held, pressed or released, no pointer event and no tap. A lost focus is still told.
    void withholdFrame();

    bool held(int code) const { return valid(code) && held_[static_cast<std::size_t>(code)]; }
    bool pressed(int code) const { return valid(code) && pressed_[static_cast<std::size_t>(code)]; }
    bool released(int code) const { return valid(code) && released_[static_cast<std::size_t>(code)]; }
    // The game went behind another window or to the background since the last frame.
    bool lostFocus() const { return lostFocus_; }
    bool focused() const { return focused_; }

    // Regions stay registered for the whole run; registering the same region again is harmless.
    void addTouchRegion(const TouchRegion& r);
    const std::vector<TouchRegion>& touchRegions() const { return regions_; }
    void clearTouchRegions() { regions_.clear(); }
    // Parts of regions beyond the layer's edges get no touches.
    void setLayerSize(double w, double h) { layerW_ = w; layerH_ = h; }

    // The pointer: the mouse, or the finger that went down first while no other was down.
    struct PointerEvent {
        enum Type { Pressed, Released, Moved } type;
        double x, y;  // screen-space layer coordinates
        // A finger other than the pointer's: it presses and releases what lies under it (a
        // second finger pauses while the first holds a direction), but it does not move the
        // pointer and its release is no tap of the pointer.
        bool otherFinger = false;
    };
    // Pointer events of this frame, in order.
    const std::vector<PointerEvent>& pointerEvents() const { return pointerFrame_; }
    bool pointerDown() const { return pointerDown_; }
    double pointerX() const { return pointerX_; }
    double pointerY() const { return pointerY_; }
    // A tap this frame: the pointer let go, or Enter or Space pressed (a keyboard's tap of
    // the screen, for what a tap anywhere does, such as skipping the splash). Pointer
    // handlers see only the pointer's own events.
    bool pointerReleasedThisFrame() const;

    // The touch buttons show while the player plays by touch: from the first finger on, until
    // a key or a gamepad button is pressed (the back key, which phones have too, excepted),
    // and again from the next finger. Where they start depends on the device: shown on a
    // touch-only one (the default, and the headless simulator's), hidden on a desktop.
    bool touchControlsShown() const { return touchShown_; }
    void setTouchControlsShown(bool shown) { touchShown_ = touchShownPending_ = shown; }

private:
    static constexpr double kNowhere = -1e9;  // where a cancelled pointer goes
    static bool valid(int c) { return c >= 0 && c < kKeyCount; }
    int regionKeyAt(double x, double y, int* keysOut, int maxKeys) const;
    void recomputeTouchKeys();

    struct Finger {
        double x, y;
    };
    std::array<bool, kKeyCount> keyboard_{};  // keyboard state, as of the latest event
    std::array<bool, kKeyCount> keyboardPressedSince_{};  // went down (and maybe up) since last frame
    std::array<bool, kKeyCount> keyboardReleasedSince_{};
    std::array<int, kKeyCount> touchCount_{};  // fingers currently inside a region of the key
    std::array<bool, kKeyCount> touchPressedSince_{};
    std::array<bool, kKeyCount> touchReleasedSince_{};
    std::array<bool, kKeyCount> held_{}, pressed_{}, released_{};
    std::map<std::int64_t, Finger> fingers_;
    std::vector<TouchRegion> regions_;
    double layerW_ = 1e9, layerH_ = 1e9;

    bool tapPending_ = false, tapFrame_ = false;  // Enter or Space pressed
    bool touchShownPending_ = true, touchShown_ = true;

    std::int64_t pointerFinger_ = -1;
    bool mousePointer_ = false;
    bool pointerDown_ = false;
    double pointerX_ = 0, pointerY_ = 0;
    std::vector<PointerEvent> pointerPending_, pointerFrame_;
    bool focused_ = true;
    bool lostFocusPending_ = false, lostFocus_ = false;
};

}  // namespace rt
