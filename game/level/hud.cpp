/*
 * Draws the level's status line and the death message straight from the game state and the
 * controller on each call, keeping nothing between frames. Its captions go through
 * scrTextStroke(), which fakes an outline by drawing the same text repeatedly.
 */
#include "level/hud.hpp"

#include "level/controller.hpp"
#include "state/context.hpp"

namespace vesk {

// Eight shifted copies and one in place form the outline; the fill must come last or they would
// cover it.
void scrTextStroke(rt::Context& w, const std::string& text, double x, double y, const rt::TextStyle& style,
                   rt::Colour fill) {
    static constexpr double kOutline[8][2] = {{2, 2}, {-2, -2}, {0, 2}, {2, 0}, {0, -2}, {-2, 0}, {-2, 2}, {2, -2}};
    for (const auto& o : kOutline) w.drawText(x + o[0], y + o[1], text, style);
    w.drawText(x, y, text, style);
    rt::TextStyle filled = style;
    filled.colour = fill;
    w.drawText(x, y, text, filled);
}

void drawHud(LevelController& c) {
    rt::Context& w = c.world();
    const Res& r = res(w);
    const GameState& g = state(w);
    const double vw = w.view().w;
    const rt::Colour white = rt::colours::white;

    rt::TextStyle small;
    small.font = r.font0;
    small.colour = rt::colours::black;
    small.xscale = small.yscale = 0.7;
    // Copied from small, so the font and the black outline carry over and only the scale differs.
    rt::TextStyle large = small;
    large.xscale = large.yscale = 1;

    w.drawSprite(r.spr.slives, 0, vw - 830, 10);
    scrTextStroke(w, "x " + rt::formatNumber(g.lives), vw - 780, 5, small, white);

    // The rightmost heart is lost first.
    const double heartX[3] = {vw - 790, vw - 765, vw - 740};
    // With 2 hearts, i = 0 and 1 are drawn opaque and i = 2 fades to 0.2.
    for (int i = 0; i < 3; ++i)
        w.drawSprite(r.spr.sheart, 0, heartX[i], 26, 1, 1, 0, white, g.hearts >= i + 1 ? 1 : 0.2);

    // Taken stars stand 30 apart and missing ones 25, about a shared middle: slot 1 is at vw - 680
    // either way, slot 0 at vw - 710 or vw - 705.
    for (int n = 0; n < 3; ++n) {
        if (c.stars[n] == 0)
            w.drawSprite(r.spr.sstars, 0, vw - 705 + 25 * n, 15, 1, 1, 0, white, 0.3);
        else
            w.drawSprite(r.spr.sstars, 0, vw - 710 + 30 * n, 15, 1, 1, 0, white, 1);
    }

    w.drawSprite(r.spr.scoins, 0, vw - 600, 10);
    scrTextStroke(w, "x " + rt::formatNumber(g.coins), vw - 560, 20, large, white);
    scrTextStroke(w, "LEVEL " + std::to_string(facts(w).level), vw - 683, 0, small, white);

    if (c.death == LevelController::DeathStage::MenuShown) {
        rt::TextStyle centred = large;
        centred.halign = rt::HAlign::Centre;
        scrTextStroke(w, g.lives > 0 ? "YOU LOST ONE LIFE!" : "NO MORE LIVES!", vw / 2, 80, centred, white);
        w.drawSprite(r.spr.s_chardieend, 0, vw * 0.5, 200);
    }
}

}  // namespace vesk
