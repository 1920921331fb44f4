/*
 * Builds the room order: the front-end rooms first, then the level maps found on disk, in
 * ascending number. Each map is loaded, compared with its file name and checked for completeness
 * before it joins the list, so the first bad one ends the build with an exception. Levels without
 * a file are only collected and reported together on stderr.
 */
#include "state/rooms.hpp"

#include <filesystem>
#include <iostream>

#include "level/level_setup.hpp"
#include "runtime/tiled.hpp"
#include "state/game_state.hpp"
#include "state/vesk.hpp"

namespace vesk {

std::vector<rt::RoomDef> frontEndRooms() {
    std::vector<rt::RoomDef> out;
    // Rooms join the list in the order of the calls below. With screen false the room has no
    // instances at all, as for rinit.
    auto room = [&](const char* name, rt::Colour bg, bool screen) {
        rt::RoomDef r;
        r.name = name;
        r.background = bg;
        if (screen) r.instances.push_back({"oplaceholder", 0, 0, {}, std::string(name) + ": the screen"});
        out.push_back(std::move(r));
    };
    const rt::Colour sky = rt::Colour::rgb(92, 170, 238);
    room("rinit", rt::colours::black, false);
    room("rtrevolan", rt::colours::white, true);
    room("rmenu", sky, true);
    room("rmenu1", sky, true);
    room("rmenu2", sky, true);
    room("rmenu3", sky, true);
    room("rmenu4", sky, true);
    return out;
}

void checkLevelRoom(const rt::RoomDef& room) {
    // Everything missing is gathered first, so a single error lists all of it, one item to a line.
    std::vector<std::string> missing = missingContents(room, levelNumber(room.name));
    if (missing.empty()) return;
    std::string msg = (room.source.empty() ? room.name : room.source) + ": not a complete level:";
    for (const std::string& m : missing) msg += "\n  " + m;
    throw rt::MapError(msg);
}

std::vector<rt::RoomDef> gameRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                   const std::string& levelsDir) {
    namespace fs = std::filesystem;
    std::vector<rt::RoomDef> rooms = frontEndRooms();
    std::vector<std::string> absent;
    for (int level = 1; level <= kLevelCount; ++level) {
        const std::string name = "rlevel" + std::to_string(level);
        const std::string path = levelsDir + "/" + name + ".tmj";
        if (!fs::exists(path)) {
            absent.push_back(name);
            continue;
        }
        rt::RoomDef r = rt::loadTiledMap(path, kinds, assets);
        // A map copied to rlevel4.tmj that still calls itself rlevel3 stops here; otherwise the
        // order could hold two rooms of one name.
        if (r.name != name) throw rt::MapError(path + ": the map names its room \"" + r.name + "\", not \"" + name + "\"");
        checkLevelRoom(r);
        rooms.push_back(std::move(r));
    }
    if (!absent.empty()) {
        // "rlevel3 to rlevel30" when the missing ones follow each other, else all of them.
        bool run = levelNumber(absent.back()) - levelNumber(absent.front()) + 1 == static_cast<int>(absent.size());
        std::string list = absent.front();
        // The numbers are ascending and distinct, so the span equals the count only without gaps:
        // 3, 4, 5 gives 5 - 3 + 1 = 3, a run, while 3 and 5 span 3 with a count of 2. A single
        // level takes the other branch, where the loop adds nothing.
        if (run && absent.size() > 1) {
            list += (absent.size() == 2 ? " and " : " to ") + absent.back();
        } else {
            for (std::size_t i = 1; i < absent.size(); ++i) list += ", " + absent[i];
        }
        std::cerr << "vesk: no map yet for " << list << " in " << levelsDir
                  << "; left out of the room order (a level whose next has no map leads to rmenu4)\n";
    }
    return rooms;
}

}  // namespace vesk
