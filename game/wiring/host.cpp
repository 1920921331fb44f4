/*
 * Gathers what a host needs to run the game: the sealed kinds, the checked room order and a world
 * wired to its hooks, services and advert overlay. The room functions each use a short-lived game
 * from makeGame(), while a Host keeps its own for as long as its world. Kinds come first, then the
 * rooms, then start() and, if wanted, enter().
 */
#include "wiring/host.hpp"

#include "runtime/tiled.hpp"

namespace vesk {

void registerGameKinds(rt::KindRegistry& kinds) {
    makeGame()->registerKinds(kinds);
    kinds.seal();
}

namespace {

// In place of the level of its name, else last; a front-end room's name is refused.
void placeMapRoom(std::vector<rt::RoomDef>& rooms, rt::RoomDef room) {
    // A replaced level keeps its index: with rmenu, rlevel1, rlevel2, a map named rlevel1 lands at
    // index 1, and a new name goes to index 3.
    for (auto& r : rooms)
        if (r.name == room.name) {
            // Front-end rooms are built in code and have no source file, which is how they are
            // told from levels.
            if (r.source.empty())
                throw rt::MapError(room.source + ": the room name \"" + room.name +
                                   "\" belongs to a room of the game's front end, which a map cannot replace");
            r = std::move(room);
            return;
        }
    rooms.push_back(std::move(room));
}

}  // namespace

HostRooms hostRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets, const std::string& levelsDir,
                    rt::RoomDef map) {
    auto game = makeGame();
    HostRooms out;
    out.rooms = game->rooms(kinds, assets, levelsDir);
    rt::RoomDef room = game->mapRoom(std::move(map));
    // Taken from the room mapRoom() returns, and before the move below empties it.
    out.mapRoom = room.name;
    placeMapRoom(out.rooms, std::move(room));
    // Runs after the map is placed, so the check covers the final order.
    game->checkRooms(out.rooms);
    return out;
}

HostRooms hostRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets, const std::string& levelsDir,
                    const std::string& mapFile) {
    if (!mapFile.empty())
        return hostRooms(kinds, assets, levelsDir, rt::loadTiledMap(mapFile, kinds, assets, levelsDir));
    auto game = makeGame();
    HostRooms out;
    out.rooms = game->rooms(kinds, assets, levelsDir);
    game->checkRooms(out.rooms);
    return out;
}

Host::Host(const rt::KindRegistry& kinds, const rt::Manifest& assets, const HostServices& services,
           const HostConfig& config, std::unique_ptr<GameSetup> game)
    : game_(game ? std::move(game) : makeGame()) {
    rt::Services s;
    s.audio = services.audio;
    s.ini = services.ini;
    s.ads = services.ads;
    s.connectivity = services.connectivity;
    s.url = services.url;
    s.device = services.device;
    // The adverts the game asks for are drawn over it, and a shown one takes the input until
    // the player closes it.
    if (config.advertOverlay && services.ads) adScreen_ = std::make_unique<rt::AdScreen>(*services.ads, assets);
    world_ = std::make_unique<rt::World>(kinds, assets, s, config.seed);
    world_->setGame(&game_->hooks());
    world_->setOverlay(adScreen_.get());
    world_->setConfig("ad_unit", config.adUnit);
    world_->setConfig("store_url", config.storeUrl);
}

// Members go in reverse order: the world first, while the overlay and hooks it points to still
// exist.
Host::~Host() = default;

rt::World& Host::start(std::vector<rt::RoomDef> rooms) {
    world_->setRooms(std::move(rooms));
    world_->start();
    return *world_;
}

void Host::enter(const std::string& room) {
    // Checked first, so an unknown name throws before any game state is touched.
    if (world_->roomIndex(room) < 0) throw rt::KindError("unknown room \"" + room + "\"");
    game_->hooks().prepareDirectStart(*world_);
    world_->gotoRoom(room);
    // Ends the frame so the requested room change happens before returning.
    world_->finishFrame();
}

}  // namespace vesk
