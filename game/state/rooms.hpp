// The room order and the front-end rooms, and the reading of the level maps.
#pragma once

#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/kind.hpp"
#include "runtime/room.hpp"

namespace vesk {

// rinit, rtrevolan, rmenu, rmenu1 to rmenu4, then rlevel1 to rlevel30 from levelsDir/rlevelN.tmj.
// A level whose map does not exist yet is left out of the order (one line on stderr says
// which); a map that lacks what a level needs is an rt::MapError naming the file.
std::vector<rt::RoomDef> gameRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                   const std::string& levelsDir);

// Checks a level room read from a map; throws rt::MapError naming its source.
void checkLevelRoom(const rt::RoomDef& room);

// The boot, splash and menu rooms, in order.
std::vector<rt::RoomDef> frontEndRooms();

}  // namespace vesk
