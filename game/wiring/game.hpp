// What the shell needs from a game: its kinds, its rooms in order and its hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/kind.hpp"
#include "runtime/room.hpp"
#include "runtime/world.hpp"

namespace vesk {

class GameSetup {
public:
    virtual ~GameSetup() = default;
    virtual void registerKinds(rt::KindRegistry& kinds) = 0;
    // The fixed room order. Maps are read from levelsDir; errors name the file (rt::MapError).
    virtual std::vector<rt::RoomDef> rooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                           const std::string& levelsDir) = 0;
    virtual rt::GameHooks& hooks() = 0;
    // Creates the room a --map file describes: the map's room, made a level room of the game.
    virtual rt::RoomDef mapRoom(rt::RoomDef fromMap) { return fromMap; }
};

std::unique_ptr<GameSetup> makeGame();

}  // namespace vesk
