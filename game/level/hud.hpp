// The level HUD along the top of the screen, and the game's outlined text.
#pragma once

#include <string>

#include "runtime/world.hpp"

namespace vesk {

class Controller;

// Outlined text: the outline in the current drawing colour, 2 pixels wide whatever the
// scale, then the fill. Leaves the drawing colour set to the fill.
void scrTextStroke(rt::World& world, const std::string& text, double x, double y, rt::Colour fill, double scale);

// Lives, hearts, stars, coins and the level number, and the death message once the death
// menu is shown. Positions are offsets from the view's right edge.
void drawHud(Controller& controller);

}  // namespace vesk
