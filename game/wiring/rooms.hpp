// The room order: the front-end rooms, then the level maps.
#pragma once

#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/kind.hpp"
#include "runtime/room.hpp"

namespace vesk {

// rinit, rtrevolan, rmenu, rmenu1 to rmenu4, then rlevel1 to rlevel30 from levelsDir/rlevelN.tmj.
// A level whose map does not exist yet is left out of the order; a map that lacks what a
// level needs is an rt::MapError naming the file. Every map is read and checked here, but a
// level room holds its instances only while it is entered (rt::RoomDef::loadContents reads
// the map again; kinds and assets must outlive the rooms).
std::vector<rt::RoomDef> gameRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                   const std::string& levelsDir);

// The boot, splash and menu rooms, in order.
std::vector<rt::RoomDef> frontEndRooms();

// Places the level's hero at (x, y) instead of where its map has it, for trying a part of a
// level (`vesk --start X,Y`): also each time the room reads its contents again, so a restart
// after a death starts there too. A point outside the room, or a room without a hero, is an
// rt::MapError.
void startHeroAt(rt::RoomDef& room, double x, double y);

// The levels the game has no map for yet in levelsDir ("rlevel3 to rlevel30"); empty when
// every level has one.
std::string absentLevels(const std::string& levelsDir);

}  // namespace vesk
