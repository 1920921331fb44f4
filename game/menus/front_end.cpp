/*
 * Sets up the front-end rooms and draws the backdrop their menus share. MenuBackdrop sets the
 * night colour once, on creation, then places its pictures from the view at each draw.
 * frontEndSetup runs a reset chosen by the room's role, adds the icons in level-select rooms and
 * lastly autotiles every GroundTile.
 */
#include "menus/front_end.hpp"

#include "ads/theme.hpp"
#include "level/level_setup.hpp"
#include "menus/level_select.hpp"
#include "menus/main_menu.hpp"
#include "menus/splash.hpp"
#include "state/boot.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

void MenuBackdrop::create() {
    depth = 100000;
    if (halloween(world())) world().setBackground(kHalloweenNight);
}

void MenuBackdrop::draw() {
    rt::Context& w = world();
    const Sprites& s = res(w).spr;
    const rt::View& v = w.view();
    const bool night = halloween(w);
    // The sky or the moon goes first, so that the mountains lie over it.
    if (night)
        w.drawSprite(s.smoon, 0, v.x + moonx, v.y + moony);
    else
        w.drawSprite(s.sbg0, 0, v.x, v.y + v.h);
    // The mountains stand in the moonlight at night.
    w.drawSprite(s.smountains, 0, v.x, v.y + v.h, 1, 1, 0, sceneryTint(w), 0.9);
}

void frontEndSetup(rt::Context& w) {
    const RoomFacts& f = facts(w);
    if (f.role == RoomRole::Splash)
        splashSetup(w);
    else
        frontEndReset(w);
    if (f.role == RoomRole::LevelSelect) buildLevelIcons(w);
    w.each<GroundTile>([&](GroundTile& t) { autotile(w, t); });
}

void registerMenuKinds(rt::KindRegistry& kinds) {
    registerSplashKinds(kinds);
    registerMainMenuKinds(kinds);
    registerLevelSelectKinds(kinds);
    kinds.add<MenuBackdrop>(MenuBackdrop::kKind).field("moonx", &MenuBackdrop::moonx).field("moony", &MenuBackdrop::moony);
}

}  // namespace vesk
