#include "wiring/rooms.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <thread>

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

namespace {

// The level map at path, read and checked whole: a map that names another room or lacks
// what a level needs is a MapError naming the file.
rt::RoomDef readLevel(const std::string& path, const std::string& name, const rt::KindRegistry& kinds,
                      const rt::Manifest& assets) {
    rt::RoomDef r = rt::loadTiledMap(path, kinds, assets);
    if (r.name != name) throw rt::MapError(path + ": the map names its room \"" + r.name + "\", not \"" + name + "\"");
    checkLevelRoom(r);
    return r;
}

// What the room order keeps of a level until it is entered: everything but its instances
// and paths, and how to read them.
rt::RoomDef levelHeader(rt::RoomDef full, const std::string& path, const rt::KindRegistry& kinds,
                        const rt::Manifest& assets) {
    std::vector<rt::PlacedInstance>().swap(full.instances);
    std::vector<rt::Path>().swap(full.paths);
    const std::string name = full.name;
    full.loadContents = [path, name, &kinds, &assets](rt::RoomDef& room) { room = readLevel(path, name, kinds, assets); };
    return full;
}

}  // namespace

std::vector<rt::RoomDef> gameRooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                   const std::string& levelsDir) {
    struct Level {
        std::string name, path;
        rt::RoomDef room;
        std::exception_ptr error;
    };
    std::vector<Level> levels;
    for (int level = 1; level <= kLevelCount; ++level) {
        const std::string path = levelPath(levelsDir, level);
        if (std::filesystem::exists(path)) levels.push_back({"rlevel" + std::to_string(level), path, {}, nullptr});
    }
    // Every map is read and checked now, several at once, so that a broken one stops the game
    // at start-up; the rooms keep only what they say of themselves and read their contents
    // again on entry. The first broken map in level order is the one reported.
    std::atomic<std::size_t> next{0};
    auto work = [&]() {
        for (std::size_t i; (i = next.fetch_add(1)) < levels.size();) {
            try {
                levels[i].room = levelHeader(readLevel(levels[i].path, levels[i].name, kinds, assets), levels[i].path,
                                             kinds, assets);
            } catch (...) {
                levels[i].error = std::current_exception();
            }
        }
    };
    const std::size_t helpers = std::min<std::size_t>({levels.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < helpers; ++k) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();

    std::vector<rt::RoomDef> rooms = frontEndRooms();
    for (Level& l : levels) {
        if (l.error) std::rethrow_exception(l.error);
        rooms.push_back(std::move(l.room));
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
