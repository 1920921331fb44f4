// What the host program needs from the game: its kinds, its rooms in order and its hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/context.hpp"
#include "runtime/kind.hpp"
#include "runtime/room.hpp"

namespace vesk {

class GameSetup {
public:
    virtual ~GameSetup() = default;
    virtual void registerKinds(rt::KindRegistry& kinds) = 0;
    // The fixed room order. Maps are read from levelsDir; errors name the file (rt::MapError).
    virtual std::vector<rt::RoomDef> rooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                           const std::string& levelsDir) = 0;
    virtual rt::GameHooks& hooks() = 0;
    // Makes the room a --map file describes a level room of the game; rt::MapError when the
    // map lacks what a level needs, or when it would take the place of a front-end room.
    virtual rt::RoomDef mapRoom(rt::RoomDef fromMap) = 0;
    // Checks the final room order (with a --map room in it): what the maps say of the rooms
    // they lead to. rt::MapError naming the file.
    virtual void checkRooms(const std::vector<rt::RoomDef>& rooms) = 0;
};

std::unique_ptr<GameSetup> makeGame();

}  // namespace vesk
