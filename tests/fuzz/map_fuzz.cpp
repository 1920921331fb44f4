// Fuzzing the map loader the way a level designer's file meets the game: read the map, check
// it is a level, put it in the room order and play a few frames of it. A map may be refused
// (a MapError naming the file, or any other error the game reports and exits 1 on); it may
// never crash, leak, hang or overflow.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "headless_game.hpp"
#include "runtime/tiled.hpp"
#include "wiring/rooms.hpp"

namespace {

vheadless::HeadlessGame& game() {
    static vheadless::HeadlessGame g;
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        std::cerr.rdbuf(nullptr);  // the game's messages about bad files; sanitizer reports still show
        return true;
    }();
    (void)quiet;
    vheadless::HeadlessGame& g = game();
    const std::string text(reinterpret_cast<const char*>(data), size);
    rt::RoomDef room;
    try {
        // A path inside the fixtures folder, so that tileset sources resolve somewhere real.
        room = g.game->mapRoom(rt::parseTiledMap(text, VESK_SOURCE_DIR "/tests/fixtures/maps/fuzz.tmj", g.kinds, g.assets,
                                                 VESK_SOURCE_DIR "/levels"));
    } catch (const std::exception&) {
        return 0;
    }
    try {
        std::vector<rt::RoomDef> rooms = vesk::frontEndRooms();
        const std::string name = room.name;
        rooms.push_back(std::move(room));
        vheadless::HeadlessGame::Run run(g, std::move(rooms), 1);
        run.enter(g, name);
        // Walk right and jump, so the hero moves against what the map holds.
        run.world->input().keyDown(39);
        run.frames(3);
        run.world->input().keyDown(38);
        run.frames(3);
    } catch (const std::exception&) {
        // An error the game reports (exit 1) is fine; a crash is not.
    }
    return 0;
}
