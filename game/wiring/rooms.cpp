#include "wiring/rooms.hpp"

#include <filesystem>

#include "level/level_setup.hpp"
#include "menus/stand_in_screen.hpp"
#include "runtime/tiled.hpp"
#include "state/game_state.hpp"

namespace vesk {

namespace {

std::string levelPath(const std::string& levelsDir, int level) {
    return levelsDir + "/rlevel" + std::to_string(level) + ".tmj";
}

}  // namespace

std::vector<rt::RoomDef> frontEndRooms() {
    std::vector<rt::RoomDef> out;
    auto room = [&](const char* name, rt::Colour bg, bool screen) {
        rt::RoomDef r;
        r.name = name;
        r.background = bg;
        if (screen) r.instances.push_back({StandInScreen::kKind, 0, 0, {}, std::string(name) + ": the screen"});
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

std::vector<rt::RoomDef> gameRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                   const std::string& levelsDir) {
    std::vector<rt::RoomDef> rooms = frontEndRooms();
    for (int level = 1; level <= kLevelCount; ++level) {
        const std::string name = "rlevel" + std::to_string(level);
        const std::string path = levelPath(levelsDir, level);
        if (!std::filesystem::exists(path)) continue;
        rt::RoomDef r = rt::loadTiledMap(path, kinds, assets);
        if (r.name != name) throw rt::MapError(path + ": the map names its room \"" + r.name + "\", not \"" + name + "\"");
        checkLevelRoom(r);
        rooms.push_back(std::move(r));
    }
    for (const rt::RoomDef& r : rooms)
        if (!r.source.empty()) checkLevelRoom(r, rooms);
    return rooms;
}

std::string absentLevels(const std::string& levelsDir) {
    std::vector<int> absent;
    for (int level = 1; level <= kLevelCount; ++level)
        if (!std::filesystem::exists(levelPath(levelsDir, level))) absent.push_back(level);
    if (absent.empty()) return {};
    // "rlevel3 to rlevel30" when the missing ones follow each other, else all of them.
    const bool run = absent.back() - absent.front() + 1 == static_cast<int>(absent.size());
    std::string list = "rlevel" + std::to_string(absent.front());
    if (run && absent.size() > 1) return list + (absent.size() == 2 ? " and " : " to ") + "rlevel" + std::to_string(absent.back());
    for (std::size_t i = 1; i < absent.size(); ++i) list += ", rlevel" + std::to_string(absent[i]);
    return list;
}

}  // namespace vesk
