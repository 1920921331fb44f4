// Boot and the resets that the splash and menu rooms perform when they are entered.
#pragma once

#include "runtime/world.hpp"

namespace vesk {

// The set-up of rinit: device settings, the master gain, the progress file, the run-only
// fields, the advert loaders; then on to the next room.
void boot(rt::World& world);

// The resets of rtrevolan, rmenu, rmenu1 and rmenu4 (rmenu2 and rmenu3 reset nothing).
void frontEndReset(rt::World& world, const std::string& room);

// If music is on and the title theme is not playing: play it looped and, when stopBoss,
// stop the boss theme.
void titleMusicRule(rt::World& world, bool stopBoss);

}  // namespace vesk
