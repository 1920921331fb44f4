// The camera: which instance the view follows, the left edge it has reached (the view never
// scrolls back past it), and what holds it still or stops it. It moves once a frame, after
// the overlap handlers and before the BeforeDraw phase, so every Draw sees where it ended.
#pragma once

#include <optional>

#include "runtime/types.hpp"

namespace rt {

class Context;

class Camera {
public:
    explicit Camera(Context& world) : world_(world) {}
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Follows the first instance of the kind: the view scrolls right to keep it at the
    // view's centre or left of it, and never goes back. kNoKind: the camera stands still.
    void follow(KindId kind) { follow_ = kind; }
    KindId followed() const { return follow_; }
    // The left edge the view has reached so far; it only grows.
    double leftEdge() const { return leftEdge_; }
    // While held, the view stays exactly where it is.
    void hold(bool on) { held_ = on; }
    bool held() const { return held_; }
    // The view's left edge goes no further right than x.
    void stopAt(double x) { stop_ = x; }
    void clearStop() { stop_.reset(); }
    std::optional<double> stop() const { return stop_; }

private:
    friend class Context;
    friend class World;
    friend class WorldImpl;
    friend class Snapshot;
    void reset();   // entering a room: nothing followed, edge 0, not held, no stop
    void update();  // once a frame, run by the frame

    Context& world_;
    KindId follow_ = kNoKind;
    double leftEdge_ = 0;
    bool held_ = false;
    std::optional<double> stop_;
};

}  // namespace rt
