// What the world draws with. Coordinates reach the renderer in view pixels (the room's
// camera already applied); the backend maps the view onto its window or surface.
#pragma once

#include <string>
#include <vector>

#include "runtime/types.hpp"

namespace rt {

struct SpriteDraw {
    SpriteId sprite;
    int frame = 0;
    double x = 0, y = 0;  // where the sprite's origin lands
    double xscale = 1, yscale = 1;
    double angle = 0;  // degrees counter-clockwise
    Colour colour = colours::white;  // multiplied into the picture
    double alpha = 1;
};

struct TextDraw {
    FontId font;
    std::string text;  // "#" starts a new line
    double x = 0, y = 0;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    Colour colour = colours::white;
    double alpha = 1;
    double xscale = 1, yscale = 1;
    double angle = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Starts a picture of viewW x viewH view pixels filled with the background colour.
    virtual void begin(int viewW, int viewH, Colour background) = 0;
    virtual void sprite(const SpriteDraw& d) = 0;
    virtual void rect(const Box& box, Colour colour, double alpha, bool outline) = 0;
    virtual void text(const TextDraw& d) = 0;
    virtual void end() = 0;
};

// Splits drawn text into lines at "#".
std::vector<std::string> splitTextLines(const std::string& text);

}  // namespace rt
