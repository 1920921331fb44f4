// Reading a level again while it is played, for its designer: in a window, F5 (and, with
// `vesk --watch`, a change of the map file) reads the map of the level being played again
// and restarts the room in it. No life is lost and the progress file is not touched: the room
// is entered again as a room change, not as a death. A map that fails to read is reported
// and the level goes on as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "runtime/room.hpp"
#include "runtime/sdl/desktop.hpp"
#include "runtime/world.hpp"

namespace vesk {

class LevelReload {
public:
    // Reads and checks a map file as the game does (throws rt::MapError naming the file).
    using ReadMap = std::function<rt::RoomDef(const std::string& path)>;
    // What the room gets after it is read (the --start point), or nothing.
    using Adjust = std::function<void(rt::RoomDef&)>;

    LevelReload(rt::World& world, ReadMap read, Adjust adjust, bool watch, std::ostream& log);

    void request() { wanted_ = true; }  // F5
    // Between frames: reads the level again when asked, or when its file changed (with watch,
    // looked at every half second). Returns whether the room was restarted.
    bool beforeFrame();
    // The level being played read again and restarted now; false (and a message) when the
    // room came from no map or the map fails to read.
    bool reload();

private:
    std::optional<std::filesystem::file_time_type> fileTime(const std::string& path) const;

    rt::World& world_;
    ReadMap read_;
    Adjust adjust_;
    bool watch_;
    std::ostream& log_;
    bool wanted_ = false;
    long long frames_ = 0;
    std::string watched_;  // the file whose time is known
    std::optional<std::filesystem::file_time_type> time_;
};

// The window's game with the reload: the world, F5 and the watch.
class ReloadingWindowGame : public rt::WorldGame {
public:
    ReloadingWindowGame(rt::World& world, LevelReload& reload) : rt::WorldGame(world), reload_(reload) {}
    void frame(rt::Renderer& renderer) override {
        reload_.beforeFrame();
        rt::WorldGame::frame(renderer);
    }
    void reloadPressed() override { reload_.request(); }

private:
    LevelReload& reload_;
};

}  // namespace vesk
