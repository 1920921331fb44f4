// The game as the headless simulator runs it, for the level tools: the kinds, the room order
// built from a levels folder with a map of one's own in it, and worlds that start in a level
// exactly as `vesk --headless --map FILE` starts (the boot room, then the level as if entered
// from the main menu: 3 lives, 3 hearts, no fire), with the simulator's recording services
// and its in-memory progress file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/ads.hpp"
#include "runtime/assets.hpp"
#include "runtime/ini_store.hpp"
#include "runtime/kind.hpp"
#include "runtime/recording.hpp"
#include "runtime/room.hpp"
#include "runtime/simulator.hpp"
#include "runtime/world.hpp"
#include "wiring/game.hpp"
#include "wiring/host.hpp"

namespace vtools {

// Loaded once: the manifest, the game's kinds.
struct GameData {
    explicit GameData(const std::string& assetsDir);
    rt::Manifest assets;
    std::unique_ptr<vesk::GameSetup> game;
    rt::KindRegistry kinds;

    // Reads a map file as the level check and the simulator's --map read it.
    rt::RoomDef loadMap(const std::string& path, const std::string& levelsDir) const;
    // The game's room order from levelsDir, with `map` in place of the level of its name (or
    // after the last), checked as the game checks it; rt::MapError naming the file.
    std::vector<rt::RoomDef> roomsWith(rt::RoomDef map, const std::string& levelsDir) const;
};

// One world and its services, started in a room of the given order.
class Session {
public:
    Session(const GameData& data, std::vector<rt::RoomDef> rooms, const std::string& startRoom,
            unsigned long long seed = 1);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    rt::World& world() { return *world_; }
    const rt::World& world() const { return *world_; }
    rt::RecordingAudio& audio() { return audio_; }
    // One frame, as the simulator runs it (update, draw into nothing, the room change).
    void frame() { world_->frame(null_); }
    // The events of a script for one frame, applied as the simulator applies them.
    void apply(const rt::ScriptEvent& e);

private:
    rt::RecordingAudio audio_;
    rt::MemoryIniStore ini_;
    rt::FixedConnectivity net_{true};
    rt::SimulatedAdService ads_{&net_, rt::AdOptions{}};
    rt::RecordingUrlOpener urls_;
    rt::NullDevice device_;
    rt::NullRenderer null_;
    std::unique_ptr<vesk::Host> host_;  // this world with its own hooks and game state
    rt::World* world_ = nullptr;
};

}  // namespace vtools
