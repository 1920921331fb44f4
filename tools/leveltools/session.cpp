/*
 * Loads the game's data once and, for each session, sets up a host with recording services and
 * starts its world in the wanted room.
 */
#include "leveltools/session.hpp"

#include <cstdlib>

#include "runtime/input.hpp"
#include "runtime/tiled.hpp"

namespace vtools {

GameData::GameData(const std::string& assetsDir)
    : assets(rt::Manifest::load(assetsDir + "/manifest.json")), game(vesk::makeGame()) {
    vesk::registerGameKinds(kinds);
}

rt::RoomDef GameData::loadMap(const std::string& path, const std::string& levelsDir) const {
    return rt::loadTiledMap(path, kinds, assets, levelsDir);
}

std::vector<rt::RoomDef> GameData::roomsWith(rt::RoomDef map, const std::string& levelsDir) const {
    return vesk::hostRooms(kinds, assets, levelsDir, std::move(map)).rooms;
}

Session::Session(const GameData& data, std::vector<rt::RoomDef> rooms, const std::string& startRoom,
                 unsigned long long seed)
    : audio_(data.assets) {
    vesk::HostConfig config;
    // Only a missing variable falls back to the tools' own unit; one set to nothing counts as set.
    const char* unit = std::getenv("VESK_AD_UNIT");
    config.adUnit = unit ? unit : "vesk-tools";
    config.seed = seed;
    // The host gets pointers to this session's own services, so they are declared before host_ and
    // destroyed after it.
    host_ = std::make_unique<vesk::Host>(data.kinds, data.assets,
                                         vesk::HostServices{&audio_, &ini_, &ads_, &net_, &urls_, &device_}, config);
    world_ = &host_->start(std::move(rooms));
    host_->enter(startRoom);
}

void Session::apply(const rt::ScriptEvent& e) { rt::applyScriptEvent(*world_, e); }

}  // namespace vtools
