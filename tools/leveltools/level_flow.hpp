// The level check's rules of play (level_check.hpp), over a level as the game enters it:
//   apex     a held jump from anything the hero can stand on keeps its head inside the view
//   stretch  from the hero's start to the flag, no stretch wider than the view where the
//            player meets nothing: no enemy, hazard, pickup, block, platform or jump
#pragma once

#include <string>
#include <vector>

#include "leveltools/level_check.hpp"
#include "runtime/room.hpp"
#include "runtime/world.hpp"

namespace vtools {

std::vector<Finding> flowFindings(rt::World& w, const rt::RoomDef& room, const std::string& path);

// How high a held jump lifts the hero's feet: the take-off speed, less gravity each frame.
double heldJumpRise();

}  // namespace vtools
