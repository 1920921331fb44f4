// The holiday theme: the look of the whole game for this run, Halloween or none (`holiday`
// of the game state; never saved). Only the toggle changes it, and it restarts the room it
// stands in, so every kind picks its look when it is created, from the theme at that
// moment. The boss levels' set-up puts the boss look over the terrain's afterwards.
//
// What each kind does with it:
//   terrain family (Terrain::create)          frame 2
//   o_platform_lr, o_platform_ud              frame 2
//   oenemy1, oenemy2                          senemy1hall, senemy2hall
//   oturtle                                   sturtlelhall; at a turn marker lhall <-> rhall
//   oshell                                    frame 1
//   ohill0, o_cloud0                          frame 1
//   omountains, the menus' mountains          the moonlight's tint (sceneryTint)
//   obackground                               the night colour at creation; the moon, unless boss
//   rtrevolan, the menus' backdrop            the night colour (and the menus' moon)
// Everything else (the hero, the boss, fish, coins, blocks, potions, rocks, springs, fire
// bars, the other platforms, the HUD, the buttons) looks the same in both themes.
#pragma once

#include "runtime/context.hpp"

namespace vesk {

// The night sky behind the Halloween moon.
inline constexpr rt::Colour kHalloweenNight = rt::Colour::rgb(40, 20, 110);

// The mountains in the moonlight.
inline constexpr rt::Colour kMoonlit = rt::Colour::rgb(120, 100, 190);

// True while the Halloween theme is on.
bool halloween(rt::Context& world);

// The look of the moment: the Halloween one while the theme is on, else the normal one.
rt::SpriteId themed(rt::Context& world, rt::SpriteId normal, rt::SpriteId halloweenLook);
double themedFrame(rt::Context& world, double normal, double halloweenLook);
// The colour the far scenery (the mountains of the levels and of the menus) is drawn in:
// the moonlight on Halloween, else its own.
rt::Colour sceneryTint(rt::Context& world);

// The theme toggle, after its click: the hint has done its work, the theme goes on or off
// and the room starts again, each kind in its new look.
void toggleTheme(rt::Context& world);

}  // namespace vesk
