/*
 * Turns keyboard, touch and mouse events into one steady snapshot per frame. The event methods
 * update the live state at once and gather edges and pointer events in the pending fields;
 * beginFrame then moves these into the frame fields and starts a new collection. Fingers press
 * keys through the touch regions they rest on, and the pointer follows either one finger or the
 * mouse, whichever went down first. Call withholdFrame after beginFrame, since it blanks the
 * snapshot that beginFrame has just filled.
 */
#include "runtime/input.hpp"

#include <algorithm>

namespace rt {

namespace {
// Where regions overlap, distinct keys past the eighth under one finger are ignored.
constexpr int kMaxKeysPerPoint = 8;
}

// A key's state is the union of the keyboard and the fingers in its regions. Every event
// recomputes the union for the keys it touches and records each edge, so a key that goes
// down and up between two frames is still reported as pressed and released.

void Input::keyDown(int code) {
    if (!valid(code)) return;
    auto k = static_cast<std::size_t>(code);
    bool before = keyboard_[k] || touchCount_[k] > 0;
    bool repeat = keyboard_[k];
    keyboard_[k] = true;
    if (!before) keyboardPressedSince_[k] = true;
    // A repeated down event ends here, so holding enter gives a single tap, and a held key cannot
    // clear touchShownPending_ again after a touch has set it.
    if (repeat) return;
    if (code == keys::enter || code == keys::space) tapPending_ = true;
    if (code != keys::back) touchShownPending_ = false;
}

void Input::keyUp(int code) {
    if (!valid(code)) return;
    auto k = static_cast<std::size_t>(code);
    bool wasDown = keyboard_[k];
    keyboard_[k] = false;
    // While a finger still holds the key the union stays down, so no release is recorded;
    // recomputeTouchKeys records it when the finger leaves.
    if (wasDown && touchCount_[k] == 0) keyboardReleasedSince_[k] = true;
}

int Input::regionKeyAt(double px, double py, int* keysOut, int maxKeys) const {
    int n = 0;
    if (px < 0 || py < 0 || px >= layerW_ || py >= layerH_) return 0;
    for (const TouchRegion& r : regions_) {
        if (px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h) {
            bool dup = false;
            for (int i = 0; i < n; ++i) dup = dup || keysOut[i] == r.key;
            if (!dup && n < maxKeys) keysOut[n++] = r.key;
        }
    }
    return n;
}

void Input::recomputeTouchKeys() {
    std::array<int, kKeyCount> counts{};
    int ks[kMaxKeysPerPoint];
    for (const auto& [id, f] : fingers_) {
        int n = regionKeyAt(f.x, f.y, ks, kMaxKeysPerPoint);
        for (int i = 0; i < n; ++i)
            if (valid(ks[i])) counts[static_cast<std::size_t>(ks[i])]++;
    }
    // Edges come from comparing the old union with the new one. A finger sliding from one key's
    // region to another's releases the first and presses the second, unless the keyboard or
    // another finger holds either of them.
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        bool before = keyboard_[k] || touchCount_[k] > 0;
        bool after = keyboard_[k] || counts[k] > 0;
        if (!before && after) touchPressedSince_[k] = true;
        if (before && !after) touchReleasedSince_[k] = true;
        touchCount_[k] = counts[k];
    }
}

void Input::touchDown(std::int64_t id, double px, double py) {
    fingers_[id] = Finger{px, py};
    touchShownPending_ = true;
    recomputeTouchKeys();
    // A negative pointerFinger_ means no finger leads, so finger ids must not be negative. Later
    // fingers never take over the pointer, even once the leading one lifts; their presses and
    // releases carry the otherFinger mark.
    if (pointerFinger_ < 0 && !mousePointer_) {
        pointerFinger_ = id;
        pointerDown_ = true;
        pointerX_ = px;
        pointerY_ = py;
        pointerPending_.push_back({PointerEvent::Pressed, px, py});
    } else {
        pointerPending_.push_back({PointerEvent::Pressed, px, py, true});
    }
}

void Input::touchMove(std::int64_t id, double px, double py) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    it->second = Finger{px, py};
    recomputeTouchKeys();
    if (id == pointerFinger_) {
        pointerX_ = px;
        pointerY_ = py;
        pointerPending_.push_back({PointerEvent::Moved, px, py});
    }
}

void Input::touchUp(std::int64_t id) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    double px = it->second.x, py = it->second.y;
    fingers_.erase(it);
    recomputeTouchKeys();
    if (id == pointerFinger_) {
        pointerFinger_ = -1;
        pointerDown_ = false;
        pointerPending_.push_back({PointerEvent::Released, px, py});
    } else {
        pointerPending_.push_back({PointerEvent::Released, px, py, true});
    }
}

void Input::releaseAllTouches() {
    // The ids are copied first because touchUp erases from fingers_, which would break a loop over
    // it.
    std::vector<std::int64_t> ids;
    for (const auto& f : fingers_) ids.push_back(f.first);
    for (auto id : ids) touchUp(id);
}

void Input::mouseDown(double px, double py) {
    if (pointerFinger_ >= 0) return;
    mousePointer_ = true;
    pointerDown_ = true;
    pointerX_ = px;
    pointerY_ = py;
    pointerPending_.push_back({PointerEvent::Pressed, px, py});
}

void Input::mouseMove(double px, double py) {
    if (pointerFinger_ >= 0) return;
    pointerX_ = px;
    pointerY_ = py;
    pointerPending_.push_back({PointerEvent::Moved, px, py});
}

void Input::mouseUp(double px, double py) {
    if (!mousePointer_) return;
    mousePointer_ = false;
    pointerDown_ = false;
    pointerX_ = px;
    pointerY_ = py;
    pointerPending_.push_back({PointerEvent::Released, px, py});
}

void Input::releaseAll() {
    releaseAllTouches();
    for (int k = 0; k < kKeyCount; ++k)
        if (keyboard_[static_cast<std::size_t>(k)]) keyUp(k);
    if (mousePointer_) mouseUp(pointerX_, pointerY_);
}

void Input::loseFocus() {
    // Everything held is let go, but a finger or button lifted this way taps nothing: the
    // pointer leaves whatever it was on instead of being released over it.
    const std::size_t before = pointerPending_.size();
    const bool wasDown = pointerDown_;
    releaseAll();
    // Drops only the pointer events that releaseAll added; those queued earlier stay, and so do
    // the key releases.
    pointerPending_.resize(before);
    if (wasDown) {
        pointerX_ = pointerY_ = kNowhere;
        pointerPending_.push_back({PointerEvent::Moved, pointerX_, pointerY_});
    }
    if (focused_) lostFocusPending_ = true;
    focused_ = false;
}

void Input::addTouchRegion(const TouchRegion& r) {
    if (std::find(regions_.begin(), regions_.end(), r) == regions_.end()) regions_.push_back(r);
    // A finger already resting inside the new region presses its key right away.
    recomputeTouchKeys();
}

// A key tapped between two calls shows as pressed and released but not held. touchShownPending_ is
// not reset like the others, because it is a lasting state and not an event.
void Input::beginFrame() {
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        held_[k] = keyboard_[k] || touchCount_[k] > 0;
        pressed_[k] = keyboardPressedSince_[k] || touchPressedSince_[k];
        released_[k] = keyboardReleasedSince_[k] || touchReleasedSince_[k];
        keyboardPressedSince_[k] = keyboardReleasedSince_[k] = false;
        touchPressedSince_[k] = touchReleasedSince_[k] = false;
    }
    pointerFrame_.swap(pointerPending_);
    pointerPending_.clear();
    tapFrame_ = tapPending_;
    tapPending_ = false;
    touchShown_ = touchShownPending_;
    lostFocus_ = lostFocusPending_;
    lostFocusPending_ = false;
}

// Events still pending are untouched. A key that stays down is held again in the next frame, but
// its press is not repeated.
void Input::withholdFrame() {
    held_.fill(false);
    pressed_.fill(false);
    released_.fill(false);
    pointerFrame_.clear();
    tapFrame_ = false;
}

bool Input::pointerReleasedThisFrame() const {
    return tapFrame_ || std::any_of(pointerFrame_.begin(), pointerFrame_.end(),
                       [](const PointerEvent& e) { return e.type == PointerEvent::Released && !e.otherFinger; });
}

}  // namespace rt
