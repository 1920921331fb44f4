// Boot and the resets that the splash and menu rooms perform when they are entered.
#pragma once

#include "runtime/context.hpp"

namespace vesk {

// The set-up of rinit: device settings, the master gain, the progress file, the run-only
// fields; then on to the next room. (The wiring adds the advert loaders.)
void boot(rt::Context& world);

// The resets of the splash, the main menu, the first level-select page and the closing
// page, as their room is entered (the other level-select pages reset nothing).
void frontEndReset(rt::Context& world);
// The splash's reset: lives and powers; and the menus' reset, the coins and hearts as well.
void splashReset(rt::Context& world);
void menuReset(rt::Context& world);

// If music is on and the title theme is not playing: play it looped and, when stopBoss,
// stop the boss theme.
void titleMusicRule(rt::Context& world, bool stopBoss);

}  // namespace vesk
