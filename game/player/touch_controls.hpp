// The four touch controls: screen regions that act as the left, right, jump and fire keys,
// each drawing its button at the bottom of the view.
#pragma once

#include "runtime/input.hpp"
#include "runtime/instance.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class TouchControl : public rt::Instance {
public:
    void create() override;
    void draw() override;

    // Where a button's region and picture go, for a view of w x h.
    struct Layout {
        int key;
        double rx, ry, rw, rh;  // region, screen-space layer
        double dx, dy;          // picture, from the camera's left edge (xview) and top
    };
    virtual Layout layout(double w, double h) const = 0;
};

class OLeft : public TouchControl {
public:
    Layout layout(double w, double h) const override;
};
class ORight : public TouchControl {
public:
    Layout layout(double w, double h) const override;
};
class OJump : public TouchControl {
public:
    Layout layout(double w, double h) const override;
};
// Shown only while the hero has the fire power; its region stays registered.
class OFireTouch : public TouchControl {
public:
    void create() override;
    void draw() override;
    Layout layout(double w, double h) const override;
};

void registerTouchKinds(rt::KindRegistry& kinds);

}  // namespace vesk
