// Trying a level as its designer does: --start puts the hero elsewhere at the level's start
// (each time the room is entered), and F5 or a changed map file with --watch reads the level
// again and restarts the room without costing a life; a broken map leaves the level playing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/level_reload.hpp"
#include "app/options.hpp"
#include "../levels/level_data.hpp"
#include "player/hero.hpp"
#include "runtime/tiled.hpp"
#include "state/context.hpp"
#include "wiring/rooms.hpp"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vlevels::data;

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The level check's good map, copied where a test may change it.
struct MapCopy {
    fs::path dir = fs::temp_directory_path() / ("vesk_reload_" + std::to_string(::getpid()));
    fs::path file = dir / "rlevel5.tmj";
    std::string original = fileText(vlevels::kCheckFixtures + "good.tmj");
    MapCopy() {
        fs::create_directories(dir);
        write(original);
    }
    ~MapCopy() { fs::remove_all(dir); }
    void write(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    // The map with the hero (object 3, at x 100) moved to x.
    std::string heroAt(int x) const {
        std::string t = original;
        const std::string from = "\"x\": 100,";
        const auto at = t.find(from, t.find("\"o_char\""));
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) t.replace(at, from.size(), "\"x\": " + std::to_string(x) + ",");
        return t;
    }
};

double heroX(rt::World& w) {
    const vesk::Hero* h = w.first<vesk::Hero>();
    return h ? h->x : -1.0;
}

TEST(LevelReload, F5ReadsTheLevelAgainAndRestartsItWithoutCostingALife) {
    MapCopy map;
    vtools::Session s(data(), vlevels::roomsWith(map.file.string()), "rlevel5");
    rt::World& w = s.world();
    std::ostringstream log;
    auto read = [](const std::string& path) { return data().game->mapRoom(data().loadMap(path, vlevels::kLevels)); };
    vesk::LevelReload reload(w, read, nullptr, false, log);
    for (int f = 0; f < 30; ++f) s.frame();
    const int lives = vesk::state(w).lives;
    ASSERT_EQ(heroX(w), 100);

    map.write(map.heroAt(300));
    reload.request();
    EXPECT_TRUE(reload.beforeFrame());
    EXPECT_EQ(w.roomName(), "rlevel5");
    EXPECT_EQ(heroX(w), 300);
    EXPECT_EQ(vesk::state(w).lives, lives);
    EXPECT_NE(log.str().find("read again; rlevel5 restarted"), std::string::npos) << log.str();
    EXPECT_FALSE(reload.beforeFrame());  // once per request

    // A map saved half-way: the level goes on as it was, and says why.
    for (int f = 0; f < 10; ++f) s.frame();
    const double before = heroX(w);
    map.write("{\"type\": \"map\", ");
    EXPECT_FALSE(reload.reload());
    EXPECT_EQ(heroX(w), before);
    EXPECT_NE(log.str().find("the level is not read again: " + map.file.string()), std::string::npos) << log.str();
    s.frame();  // and plays on
}

TEST(LevelReload, WithWatchAChangedFileIsReadAgainByItself) {
    MapCopy map;
    vtools::Session s(data(), vlevels::roomsWith(map.file.string()), "rlevel5");
    rt::World& w = s.world();
    std::ostringstream log;
    auto read = [](const std::string& path) { return data().game->mapRoom(data().loadMap(path, vlevels::kLevels)); };
    // The --start point, kept through the reload.
    auto start = [](rt::RoomDef& r) { vesk::startHeroAt(r, 500, 300); };
    vesk::LevelReload reload(w, read, start, true, log);
    auto frames = [&](int n) {
        int restarts = 0;
        for (int f = 0; f < n; ++f) {
            restarts += reload.beforeFrame();
            s.frame();
        }
        return restarts;
    };
    EXPECT_EQ(frames(60), 0);  // the file as it was
    map.write(map.heroAt(300));
    fs::last_write_time(map.file, fs::last_write_time(map.file) + std::chrono::seconds(5));
    EXPECT_EQ(frames(30), 1);
    EXPECT_EQ(heroX(w), 500);
    EXPECT_EQ(frames(60), 0);
}

TEST(StartHeroAt, TheHeroStartsThereEachTimeTheRoomIsEntered) {
    rt::RoomDef room = vlevels::loadMap(vlevels::kCheckFixtures + "good.tmj");
    vesk::startHeroAt(room, 640, 250);
    auto hero = std::find_if(room.instances.begin(), room.instances.end(), [](const rt::PlacedInstance& p) { return p.kind == "o_char"; });
    ASSERT_NE(hero, room.instances.end());
    EXPECT_EQ(hero->x, 640);
    EXPECT_EQ(hero->y, 250);

    // A room that reads its map on entry gets the start after each read.
    rt::RoomDef lazy = room;
    lazy.instances.clear();
    lazy.loadContents = [](rt::RoomDef& r) { r = vlevels::loadMap(vlevels::kCheckFixtures + "good.tmj"); };
    vesk::startHeroAt(lazy, 700, 100);
    lazy.loadContents(lazy);
    hero = std::find_if(lazy.instances.begin(), lazy.instances.end(), [](const rt::PlacedInstance& p) { return p.kind == "o_char"; });
    ASSERT_NE(hero, lazy.instances.end());
    EXPECT_EQ(hero->x, 700);

    for (auto [x, y] : {std::pair{-1.0, 100.0}, std::pair{100.0, 481.0}, std::pair{961.0, 0.0}}) {
        rt::RoomDef r = room;
        EXPECT_THROW(vesk::startHeroAt(r, x, y), rt::MapError) << x << "," << y;
    }
}

TEST(StartHeroAt, TheOptionsTakeAPointAndAskForTheLevel) {
    vesk::Options o = vesk::parseOptions({"--headless", "--map", "m.tmj", "--start", "2400.5,-10"});
    ASSERT_TRUE(o.start);
    EXPECT_EQ(o.start->first, 2400.5);
    EXPECT_EQ(o.start->second, -10);
    const std::vector<std::string> bad[] = {
        {"--headless", "--map", "m.tmj", "--start", "2400"},
        {"--headless", "--map", "m.tmj", "--start", "x,1"},
        {"--headless", "--map", "m.tmj", "--start", "1,2,3"},
        {"--headless", "--start", "1,2"},            // no level named
        {"--headless", "--map", "m.tmj", "--watch"},  // the simulator reads the map once
    };
    for (const auto& args : bad) EXPECT_THROW(vesk::parseOptions(args), vesk::UsageError) << args.back();
    EXPECT_TRUE(vesk::parseOptions({"--room", "rlevel3", "--watch"}).watch);
}

}  // namespace
