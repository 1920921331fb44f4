// What every level room has around the hero: the set-up that runs when the room is
// entered, the autotiling of the terrain, and the check of what a level map must hold.
#pragma once

#include <string>
#include <vector>

#include "level/level_contents.hpp"
#include "runtime/room.hpp"
#include "runtime/context.hpp"
#include "state/room_facts.hpp"

namespace vesk {

// The level set-up: touch controls, the banner advert, the boss backdrop, autotiling, slope
// feet, and in the boss levels the boss look and the boss music.
void levelSetup(rt::Context& world);

// Gives one o_platform tile the picture that fits the terrain around it.
void autotile(rt::Context& world, rt::Instance& tile);

// What a level room lacks of the instances the game relies on (requiredKinds() and the star
// numbers of level_contents.hpp), one line each; empty when complete.
std::vector<std::string> missingContents(const rt::RoomDef& room, const RoomFacts& facts);

// Checks a level room read from a map, its map properties among it (`rooms` is the room
// order, empty while it is not known yet); throws rt::MapError naming its source.
void checkLevelRoom(const rt::RoomDef& room, const std::vector<rt::RoomDef>& rooms = {});

}  // namespace vesk
