// The four touch buttons: screen regions that act as the left, right, jump and fire keys,
// each drawing its button at the bottom of the view.
#pragma once

#include "runtime/input.hpp"
#include "runtime/instance.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class TouchButton : public rt::Instance {
public:
    void create() override;
    // Before drawing, the button moves to its place at the bottom of the view.
    void step() override;
    // Drawn only while the player uses touch (hidden after keys or a gamepad).
    void draw() override;

    // Where a button's region and picture go, for a view of w x h.
    struct Layout {
        int key;
        double rx, ry, rw, rh;  // region, screen-space layer
        double dx, dy;          // picture, from the camera's left edge and the view's top
    };
    virtual Layout layout(double w, double h) const = 0;
};

class LeftButton : public TouchButton {
public:
    static constexpr const char* kKind = "oleft";
    Layout layout(double w, double h) const override;
};
class RightButton : public TouchButton {
public:
    static constexpr const char* kKind = "oright";
    Layout layout(double w, double h) const override;
};
class JumpButton : public TouchButton {
public:
    static constexpr const char* kKind = "ojump";
    Layout layout(double w, double h) const override;
};
// Shown only while the hero has the fire power; its region stays registered.
class FireButton : public TouchButton {
public:
    static constexpr const char* kKind = "ofiretouch";
    void create() override;
    void step() override;
    Layout layout(double w, double h) const override;
};

void registerTouchKinds(rt::KindRegistry& kinds);

}  // namespace vesk
