/*
 * Does the geometry between output, view and layer. The view is scaled by one factor and centred
 * in the output, and points go back through that box into view and then layer coordinates. A point
 * over the bars lands outside the layer until clampToLayer() pulls it in.
 */
#include "runtime/sdl/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

Letterbox fitLetterbox(double outW, double outH, double viewW, double viewH) {
    Letterbox box;
    // The negated test also catches NaN.
    if (!(outW > 0 && outH > 0 && viewW > 0 && viewH > 0)) return box;
    // An 800 x 600 view in 1920 x 1080 gets min(2.4, 1.8) = 1.8, so 1440 x 1080 at x = 240.
    box.scale = std::min(outW / viewW, outH / viewH);
    box.w = viewW * box.scale;
    box.h = viewH * box.scale;
    box.x = (outW - box.w) / 2;
    box.y = (outH - box.h) / 2;
    return box;
}

Point2 outputToView(const Letterbox& box, double ox, double oy) {
    if (!(box.scale > 0)) return {ox, oy};
    return {(ox - box.x) / box.scale, (oy - box.y) / box.scale};
}

Point2 viewToLayer(double vx, double vy, double viewW, double viewH, double layerW, double layerH) {
    double sx = viewW > 0 && layerW > 0 ? layerW / viewW : 1;
    double sy = viewH > 0 && layerH > 0 ? layerH / viewH : 1;
    return {vx * sx, vy * sy};
}

Point2 clampToLayer(Point2 p, double layerW, double layerH) {
    // Half-open: the last point inside is just short of the far edge.
    auto inside = [](double v, double size) { return size > 0 ? std::clamp(v, 0.0, std::nextafter(size, 0.0)) : v; };
    return {inside(p.x, layerW), inside(p.y, layerH)};
}

Point2 windowToLayer(double wx, double wy, double windowW, double windowH, double viewW, double viewH,
                     double layerW, double layerH) {
    Point2 v = outputToView(fitLetterbox(windowW, windowH, viewW, viewH), wx, wy);
    return viewToLayer(v.x, v.y, viewW, viewH, layerW, layerH);
}

WindowSize fitWindow(int wantW, int wantH, int usableW, int usableH, int frameW, int frameH, int minW, int minH) {
    WindowSize out{std::max(wantW, minW), std::max(wantH, minH)};
    const int roomW = usableW - std::max(0, frameW), roomH = usableH - std::max(0, frameH);
    if (roomW <= 0 || roomH <= 0 || wantW <= 0 || wantH <= 0) return out;
    // Only ever shrinks: 1280 x 960 with room for 1000 x 720 gives 0.75, so 960 x 720. The minimum
    // size wins over the room.
    const double k = std::min({1.0, static_cast<double>(roomW) / wantW, static_cast<double>(roomH) / wantH});
    out.w = std::max(minW, static_cast<int>(std::floor(wantW * k)));
    out.h = std::max(minH, static_cast<int>(std::floor(wantH * k)));
    return out;
}

}  // namespace rt
