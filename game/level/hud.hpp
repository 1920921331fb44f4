// The level HUD along the top of the screen, and the game's outlined text.
#pragma once

#include <string>

#include "runtime/context.hpp"

namespace vesk {

class LevelController;

// Outlined text: the outline in `style`'s colour, 2 pixels wide whatever the scale, then the
// text again in the fill colour.
void scrTextStroke(rt::Context& world, const std::string& text, double x, double y, const rt::TextStyle& style,
                   rt::Colour fill);

// Lives, hearts, stars, coins and the level number, and the death message once the death
// menu is shown. Positions are offsets from the view's right edge.
void drawHud(LevelController& controller);

}  // namespace vesk
