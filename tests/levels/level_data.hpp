// What the level tools' tests share: the game's data (built manifest, kinds) loaded once,
// and the folders of the game's levels and of the fixture maps.
#pragma once

#include <string>

#include "leveltools/session.hpp"

namespace vlevels {

inline const std::string kLevels = VESK_SOURCE_DIR "/levels";
inline const std::string kCheckFixtures = VESK_FIXTURES_DIR "/maps/levelcheck/";
inline const std::string kSavedByTiled = VESK_FIXTURES_DIR "/maps/tiled/";

inline vtools::GameData& data() {
    static vtools::GameData d(VESK_ASSETS_DIR);
    return d;
}

inline rt::RoomDef loadMap(const std::string& path) { return data().loadMap(path, kLevels); }

// The game's room order with the map in it, as the simulator's --map makes it.
inline std::vector<rt::RoomDef> roomsWith(const std::string& path) { return data().roomsWith(loadMap(path), kLevels); }

}  // namespace vlevels
