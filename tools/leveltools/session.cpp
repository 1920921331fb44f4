/*
 * Loads what the level tools share, the manifest and the sealed kinds, and starts worlds on it.
 * GameData comes first: loadMap reads a map with its kinds, roomsWith sets that map into the room
 * order, and a Session starts a world in one room of such an order. The steps of the Session
 * constructor build on one another and must keep their order.
 */
#include "leveltools/session.hpp"

#include <cstdlib>

#include "runtime/input.hpp"
#include "runtime/tiled.hpp"

namespace vtools {

GameData::GameData(const std::string& assetsDir)
    : assets(rt::Manifest::load(assetsDir + "/manifest.json")), game(vesk::makeGame()) {
    game->registerKinds(kinds);
    kinds.seal();
}

rt::RoomDef GameData::loadMap(const std::string& path, const std::string& levelsDir) const {
    return rt::loadTiledMap(path, kinds, assets, levelsDir);
}

std::vector<rt::RoomDef> GameData::roomsWith(rt::RoomDef map, const std::string& levelsDir) const {
    std::vector<rt::RoomDef> rooms = game->rooms(kinds, assets, levelsDir);
    rt::RoomDef room = game->mapRoom(std::move(map));
    // In place of the level of the same name, else after the last (as --map does).
    bool placed = false;
    for (auto& r : rooms)
        if (r.name == room.name) {
            // An empty source marks a front end room. The test comes before the move, so room
            // still has its name for the message.
            if (r.source.empty())
                throw rt::MapError(room.source + ": the room name \"" + room.name +
                                   "\" belongs to a room of the game's front end, which a map cannot replace");
            r = std::move(room);
            placed = true;
            break;
        }
    if (!placed) rooms.push_back(std::move(room));
    game->checkRooms(rooms);
    return rooms;
}

Session::Session(const GameData& data, std::vector<rt::RoomDef> rooms, const std::string& startRoom,
                 unsigned long long seed)
    : game_(vesk::makeGame()), audio_(data.assets) {
    rt::Services s;
    // The services are members of this Session; world_ is declared after them and so is destroyed
    // before them.
    s.audio = &audio_;
    s.ini = &ini_;
    s.ads = &ads_;
    s.connectivity = &net_;
    s.url = &urls_;
    s.device = &device_;
    world_ = std::make_unique<rt::World>(data.kinds, data.assets, s, seed);
    world_->setGame(&game_->hooks());
    const char* unit = std::getenv("VESK_AD_UNIT");
    world_->setConfig("ad_unit", unit ? unit : "vesk-tools");
    world_->setRooms(std::move(rooms));
    world_->start();
    // Needs setRooms first, as the name is looked up among the world's rooms.
    if (world_->roomIndex(startRoom) < 0) throw rt::KindError("unknown room \"" + startRoom + "\"");
    game_->hooks().prepareDirectStart(*world_);
    world_->gotoRoom(startRoom);
    // Callers read the room and its hero as soon as the constructor returns, so the change to
    // startRoom is finished here.
    world_->finishFrame();
}

void Session::apply(const rt::ScriptEvent& e) { rt::applyScriptEvent(*world_, e); }

}  // namespace vtools
