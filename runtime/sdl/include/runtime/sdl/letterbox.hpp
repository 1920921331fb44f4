// Fitting the game's view into a window of any size, and mapping window points back.
//
// The view is scaled by one uniform factor, as large as fits (fractional: a phone-shaped
// window and a desktop one both fill edge to edge on one axis, with thin bars on the
// other), and centred. Nothing is ever stretched, so circles stay round.
#pragma once

namespace rt {

struct Letterbox {
    double x = 0, y = 0;  // top-left corner of the view, in output pixels
    double w = 0, h = 0;  // size of the view, in output pixels
    double scale = 1;  // output pixels per view pixel
};

struct Point2 {
    double x = 0, y = 0;
};

// Where a viewW x viewH view lands in an outW x outH output (window or surface).
// A degenerate size (zero or negative) gives an empty box with scale 1 at the origin.
Letterbox fitLetterbox(double outW, double outH, double viewW, double viewH);

// An output point (window pixel) in view pixels. Points on the bars land outside
// [0, viewW) x [0, viewH); the input layer ignores what falls beyond its edges.
Point2 outputToView(const Letterbox& box, double ox, double oy);

// A view point in the screen-space layer, whose size may differ from the view's.
Point2 viewToLayer(double vx, double vy, double viewW, double viewH, double layerW, double layerH);

// The nearest point of the layer [0, layerW) x [0, layerH): where a finger on a bar counts.
Point2 clampToLayer(Point2 p, double layerW, double layerH);

// Both steps: a window pixel straight into the screen-space layer.
Point2 windowToLayer(double wx, double wy, double windowW, double windowH, double viewW, double viewH,
                     double layerW, double layerH);

// The size a window opens at: the asked size, shrunk in its own proportions until it and
// its frame (frameW, frameH: the borders and the title bar around it) fit the display's
// usable area, but never below the minimum size. A degenerate usable area keeps the asked size.
struct WindowSize {
    int w = 0, h = 0;
    bool operator==(const WindowSize&) const = default;
};
WindowSize fitWindow(int wantW, int wantH, int usableW, int usableH, int frameW, int frameH, int minW, int minH);

}  // namespace rt
