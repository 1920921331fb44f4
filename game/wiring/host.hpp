// The one way every host builds the game's world: the desktop game and the simulator, the
// web page, the overview, the level tools, the tests, the fuzz harnesses and the benchmarks.
// A host brings only what is its own (its services, its advert unit, its seed); the kinds,
// the room order, the hooks, the advert overlay and the configuration come from here, so no
// host can leave one out.
//
//   rt::KindRegistry kinds;
//   vesk::registerGameKinds(kinds);
//   vesk::Host host(kinds, assets, services, config);  // config: the advert unit, the store page
//   host.start(vesk::hostRooms(kinds, assets, levelsDir));
//   host.enter("rlevel1");  // as if from the main menu
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ads.hpp"
#include "runtime/assets.hpp"
#include "runtime/kind.hpp"
#include "runtime/room.hpp"
#include "runtime/world.hpp"
#include "wiring/game.hpp"

namespace vesk {

// Every kind of the game, registered and sealed.
void registerGameKinds(rt::KindRegistry& kinds);

// The game's room order from levelsDir, with the level map `mapFile` in it when one is given
// (in place of the level of the same name, else after the last), checked as the game checks
// it. rt::MapError naming the file. A map taking a front-end room's place is refused.
struct HostRooms {
    std::vector<rt::RoomDef> rooms;
    std::string mapRoom;  // the room the map file made, or empty
};
HostRooms hostRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets, const std::string& levelsDir,
                    const std::string& mapFile = {});
// The same with a map already read (a level tool's).
HostRooms hostRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets, const std::string& levelsDir,
                    rt::RoomDef map);

// What a host hands the game: its services. The adverts are the simulated service every host
// runs, drawn over the game by the overlay the host builder installs.
struct HostServices {
    rt::Audio* audio = nullptr;
    rt::IniStore* ini = nullptr;
    rt::SimulatedAdService* ads = nullptr;
    rt::Connectivity* connectivity = nullptr;
    rt::UrlOpener* url = nullptr;
    rt::Device* device = nullptr;
};

struct HostConfig {
    std::string adUnit;    // the advert unit the game initialises its adverts with
    std::string storeUrl;  // the more-games button's page
    std::uint64_t seed = 1;
    // The advert overlay over the game (on in every host that plays; a host that only draws
    // a room, as the overview does, may leave it out).
    bool advertOverlay = true;
};

// One world of the game, with its own hooks (and so its own game state), over kinds and
// assets that outlive it.
class Host {
public:
    // The world's game is a new one unless the host hands over its own (made by makeGame()).
    // rt::AssetError when the manifest lacks a picture of the adverts.
    Host(const rt::KindRegistry& kinds, const rt::Manifest& assets, const HostServices& services,
         const HostConfig& config, std::unique_ptr<GameSetup> game = nullptr);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    // The room order, then the boot room entered: it leads on to the splash at the end of
    // the first frame, unless enter() goes elsewhere first.
    rt::World& start(std::vector<rt::RoomDef> rooms);
    // Goes to a room at once, as the main menu (or --room) would: the player's lives, hearts
    // and coins as from the menu. rt::KindError for a room the order does not hold.
    void enter(const std::string& room);

    rt::World& world() { return *world_; }
    const rt::World& world() const { return *world_; }
    GameSetup& game() { return *game_; }
    // The advert overlay (none when the config leaves it out).
    rt::AdScreen* adScreen() { return adScreen_.get(); }

private:
    std::unique_ptr<GameSetup> game_;
    std::unique_ptr<rt::AdScreen> adScreen_;
    std::unique_ptr<rt::World> world_;
};

}  // namespace vesk
