#include "wiring/rooms.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <thread>

#include "enemies/turn_marker.hpp"
#include "level/level_setup.hpp"
#include "level/menu_button.hpp"
#include "menus/front_end.hpp"
#include "menus/level_select.hpp"
#include "menus/main_menu.hpp"
#include "menus/splash.hpp"
#include "platforms/platforms.hpp"
#include "player/hero.hpp"
#include "runtime/tiled.hpp"
#include "state/game_state.hpp"
#include "state/room_facts.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

namespace {

std::string levelPath(const std::string& levelsDir, int level) {
    return levelsDir + "/rlevel" + std::to_string(level) + ".tmj";
}

}  // namespace

// The front end's screens, laid out on the 854 x 480 view. The level-select pages get their
// icons from their set-up (they show the game state of the moment); everything else stands
// here.
std::vector<rt::RoomDef> frontEndRooms() {
    std::vector<rt::RoomDef> out;
    out.reserve(7);  // the references below stay good
    const rt::Colour sky = rt::Colour::rgb(92, 170, 238);
    auto room = [&](const char* name, rt::Colour bg) -> rt::RoomDef& {
        rt::RoomDef& r = out.emplace_back();
        r.name = name;
        r.background = bg;
        return r;
    };
    auto place = [](rt::RoomDef& r, const char* kind, double x, double y) {
        r.instances.push_back({kind, x, y, {}, r.name + ": " + kind});
    };
    // Rows of ground tiles from the row at `top` to the view's bottom, reaching past both
    // sides of the view (the parade turns and leaves out there).
    auto ground = [&](rt::RoomDef& r, double top) {
        for (double y = top; y < r.height; y += 40)
            for (double x = -120; x < r.width + 120; x += 40) place(r, GroundTile::kKind, x, y);
    };

    room("rinit", rt::colours::black);

    // The maker's picture, a round sun, behind a wall of 5 x 5 bricks that covers it.
    rt::RoomDef& splash = room("rtrevolan", rt::colours::white);
    place(splash, SplashTimer::kKind, 427, 230);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) place(splash, SplashBrick::kKind, 327 + 40 * col, 170 + 40 * row);

    // The logo over the play and level-select buttons; the parade walks on the ground below
    // them; the small buttons stand in the top corners, the hint beside the theme toggle.
    rt::RoomDef& menu = room("rmenu", sky);
    place(menu, MenuBackdrop::kKind, 0, 0);
    menu.instances.back().creationData = {{"moonx", rt::Value(110.0)}, {"moony", rt::Value(275.0)}};
    ground(menu, 360);
    // The parade starts left of the view heading left: this marker turns it to the right.
    place(menu, TurnMarker::kKind, -90, 320);
    place(menu, Logo::kKind, 427, 112);
    place(menu, PlayButton::kKind, 305, 262);
    place(menu, LevelsButton::kKind, 549, 262);
    place(menu, MusicButton::kKind, 45, 45);
    place(menu, ThemeButton::kKind, 45, 125);
    place(menu, ThemeHint::kKind, 86, 125);
    place(menu, MoreGamesButton::kKind, 809, 45);
    place(menu, CheatButton::kKind, 809, 125);
    place(menu, MenuBackKey::kKind, 0, 0);
    place(menu, MenuFocus::kKind, 0, 0);

    // The world pages: the arrows beside the grid of icons, the home button below it.
    for (int page = 1; page <= 3; ++page) {
        rt::RoomDef& r = room(page == 1 ? "rmenu1" : page == 2 ? "rmenu2" : "rmenu3", sky);
        place(r, MenuBackdrop::kKind, 0, 0);
        ground(r, 440);
        place(r, PageController::kKind, 0, 0);
        if (page > 1) place(r, ArrowLeft::kKind, 45, 210);
        place(r, ArrowRight::kKind, 809, 210);
        place(r, HomeButton::kKind, 427, 398);
        place(r, MenuFocus::kKind, 0, 0);
    }

    // The closing page: its two lines, and the way home.
    rt::RoomDef& closing = room(kClosingRoom, sky);
    place(closing, MenuBackdrop::kKind, 0, 0);
    ground(closing, 440);
    place(closing, PageController::kKind, 0, 0);
    place(closing, HomeButton::kKind, 427, 330);
    place(closing, MenuFocus::kKind, 0, 0);
    return out;
}

namespace {

// The level map at path, read and checked whole: a map that names another room, lacks what a
// level needs or has a path platform without its path is a MapError naming the file.
rt::RoomDef readLevel(const std::string& path, const std::string& name, const rt::KindRegistry& kinds,
                      const rt::Manifest& assets) {
    rt::RoomDef r = rt::loadTiledMap(path, kinds, assets);
    if (r.name != name) throw rt::MapError(path + ": the map names its room \"" + r.name + "\", not \"" + name + "\"");
    checkLevelRoom(r);
    checkPlatformPaths(r);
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
                                   const std::string& levelsDir, rt::ReadingBudget* budget) {
    rt::ReadingBudget ownBudget(rt::limits::kMapBytesAtOnce);
    rt::ReadingBudget& reading = budget ? *budget : ownBudget;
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
            // What reading a map takes grows with its file: the files read at once stay
            // within the budget (a larger one is read alone).
            std::error_code ec;
            const auto bytes = std::filesystem::file_size(levels[i].path, ec);
            const std::size_t cost =
                ec || bytes > rt::limits::kMapFileBytes ? rt::limits::kMapFileBytes : static_cast<std::size_t>(bytes);
            reading.take(cost);
            try {
                levels[i].room = levelHeader(readLevel(levels[i].path, levels[i].name, kinds, assets), levels[i].path,
                                             kinds, assets);
            } catch (...) {
                levels[i].error = std::current_exception();
            }
            reading.give(cost);
        }
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    const std::size_t helpers = 1;  // a browser build without threads reads them one by one
#else
    const std::size_t helpers = std::min<std::size_t>({levels.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
#endif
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

void startHeroAt(rt::RoomDef& room, double x, double y) {
    const std::string what = room.source.empty() ? room.name : room.source;
    if (!(x >= 0 && x <= room.width && y >= 0 && y <= room.height))
        throw rt::MapError(what + ": the start " + rt::formatNumber(x) + "," + rt::formatNumber(y) + " lies outside the room (" +
                           std::to_string(room.width) + " x " + std::to_string(room.height) + ")");
    auto move = [x, y, what](rt::RoomDef& r) {
        auto hero = std::find_if(r.instances.begin(), r.instances.end(),
                                 [](const rt::PlacedInstance& p) { return p.kind == Hero::kKind; });
        if (hero == r.instances.end()) throw rt::MapError(what + ": the room has no " + Hero::kKind + " to start elsewhere");
        hero->x = x;
        hero->y = y;
    };
    if (room.loadContents) {
        room.loadContents = [load = room.loadContents, move](rt::RoomDef& r) {
            // Reading the room may replace the room whole, this very function with it: what it
            // needs is taken out first.
            const auto readRoom = load;
            const auto startThere = move;
            readRoom(r);
            startThere(r);
        };
        if (room.instances.empty()) return;
    }
    move(room);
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
