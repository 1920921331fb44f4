// The simulator's --overview: one picture of a whole level room at a chosen scale, drawn as
// the room is when entered (every tile shown, none waiting for the camera), with the route
// the followed instance (the hero) took in the run traced over it: a line through every
// frame, a dot every second, a ring where it started and a cross where its route in the
// room ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/world.hpp"

namespace rt {
class ScreenshotRenderer;
}

namespace vesk {

class Overview {
public:
    // Follows the run of `world` in `room` (the room the simulator starts in).
    Overview(rt::World& world, std::string room) : world_(world), room_(std::move(room)) {}

    // After each frame: where the followed instance stands, while the run is in the room.
    void record();

    // Draws the picture and writes it as a PNG file (std::runtime_error naming it on failure).
    void write(const std::string& file, double scale) const;

    // The picture's size in pixels at the scale.
    int width(double scale) const;
    int height(double scale) const;
    // Draws the picture into a begun picture with its top-left corner at (left, top), so that
    // several rooms can share one picture.
    void drawInto(rt::ScreenshotRenderer& out, double scale, double left, double top) const;

private:
    std::size_t roomIndex() const;  // of room_ in the world's rooms; throws when unknown

    struct Point {
        double x, y;
    };
    rt::World& world_;
    std::string room_;
    std::vector<Point> route_;
    bool left_ = false;
};

}  // namespace vesk
