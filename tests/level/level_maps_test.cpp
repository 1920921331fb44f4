// The level maps: all read and checked at start-up, each room's contents held only while it
// is entered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../game/game_world.hpp"
#include "runtime/tiled.hpp"

namespace {

namespace fs = std::filesystem;
using vtest::GameWorld;

// A file that cannot be opened gives an empty string and no error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first two levels as they were first built, kept as fixtures.
constexpr const char* kFirstLevels = VESK_FIXTURES_DIR "/maps/first_levels";

// A levels folder holding copies of the first two maps.
struct LevelsFolder {
    fs::path dir;
    LevelsFolder() {
        // The test's name keeps the folders of different tests apart. It is read from the running
        // test, so this struct has to be created inside a test body; elsewhere there is no current
        // test to ask.
        dir = fs::temp_directory_path() / ("vesk-levels-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Overwriting lets the setup succeed when an earlier run left its folder behind, and it
        // replaces any maps that run had changed.
        for (const char* f : {"rlevel1.tmj", "rlevel2.tmj"})
            fs::copy_file(fs::path(kFirstLevels) / f, dir / f, fs::copy_options::overwrite_existing);
    }
    ~LevelsFolder() {
        // With an error code, a failed removal is ignored. The throwing form could end the whole
        // program from a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Level n as a copy of level 2 with `from` replaced by `to` in its text.
    void write(int n, const std::string& from = {}, const std::string& to = {}) {
        std::string text = slurp(fs::path(kFirstLevels) / "rlevel2.tmj");
        // The copy has to carry the name of its own level, so the room name inside the map is
        // changed along with the file name. Otherwise level 3 would still call itself rlevel2.
        const std::string name = "\"value\": \"rlevel2\"";
        auto at = text.find(name);
        if (at != std::string::npos) text.replace(at, name.size(), "\"value\": \"rlevel" + std::to_string(n) + "\"");
        if (!from.empty()) {
            // Only the first match is replaced, and a text that is not found leaves the map as it
            // was. A case whose text no longer occurs in the fixture would therefore write a valid
            // map.
            auto f = text.find(from);
            if (f != std::string::npos) text.replace(f, from.size(), to);
        }
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before anything reads it.
        std::ofstream(dir / ("rlevel" + std::to_string(n) + ".tmj")) << text;
    }
};

// The first seven rooms are not levels and are dropped. The list is taken by value so that its
// elements can be moved out, and it must hold at least seven.
std::vector<rt::RoomDef> levelRooms(std::vector<rt::RoomDef> all) {
    return std::vector<rt::RoomDef>(std::make_move_iterator(all.begin() + 7), std::make_move_iterator(all.end()));
}

// The maps read at once on the start-up threads add up to no more than the budget, whatever
// the folder holds; a map larger than the budget is read alone.
TEST(LevelMaps, TheMapsReadAtOnceStayWithinTheBudget) {
    GameWorld g;
    LevelsFolder levels;
    for (int n = 3; n <= 9; ++n) levels.write(n);
    std::size_t largest = 0, smallest = SIZE_MAX;
    for (const auto& e : fs::directory_iterator(levels.dir)) {
        largest = std::max<std::size_t>(largest, fs::file_size(e.path()));
        smallest = std::min<std::size_t>(smallest, fs::file_size(e.path()));
    }
    for (const std::size_t budget : {largest + smallest, largest / 2}) {
        SCOPED_TRACE(budget);
        rt::ReadingBudget reading(budget);
        const auto rooms = levelRooms(vesk::gameRooms(g.kinds, g.assets, levels.dir.string(), &reading));
        EXPECT_EQ(rooms.size(), 9u);
        EXPECT_LE(reading.peak(), std::max(budget, largest));
        EXPECT_GE(reading.peak(), smallest);
    }
}

TEST(LevelMaps, EveryMapIsCheckedAtStartUpAndTheFirstBrokenOneIsNamed) {
    // Level 3 broken as each case says, level 4 not a map at all: level 3 is the one named.
    struct Case {
        const char *from, *to, *says;
    } cases[] = {
        {"\"type\": \"o_char\"", "\"type\": \"otube\"", "o_char"},          // what a level needs
        {"\"type\": \"otube\"", "\"type\": \"o_platform_path1\"", "\"path1\""},  // a path platform's path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        GameWorld g;
        LevelsFolder levels;
        levels.write(3, c.from, c.to);
        // A width that is not a number breaks level 4 as well, which shows that checking stops at
        // the first bad map in order.
        levels.write(4, "\"width\": 120", "\"width\": \"wide\"");
        try {
            vesk::gameRooms(g.kinds, g.assets, levels.dir.string());
            ADD_FAILURE() << "broken maps were accepted";
        } catch (const rt::MapError& e) {
            const std::string what = e.what();
            // The message must name both the file and the cause, so that a broken map can be found
            // from the error alone.
            EXPECT_NE(what.find("rlevel3.tmj"), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

TEST(LevelMaps, ALevelHoldsItsContentsOnlyWhileItIsEntered) {
    GameWorld g;
    LevelsFolder levels;
    std::vector<rt::RoomDef> rooms = levelRooms(vesk::gameRooms(g.kinds, g.assets, levels.dir.string()));
    ASSERT_EQ(rooms.size(), 2u);
    for (const rt::RoomDef& r : rooms) {
        EXPECT_TRUE(r.instances.empty()) << r.name << " was kept whole";
        // The rooms come with a loader in place of contents. The width is known already, so the
        // header has been read and only the instances wait for the room to be entered.
        EXPECT_TRUE(r.loadContents) << r.name;
        EXPECT_EQ(r.width, r.name == "rlevel1" ? 4000 : 4800) << "the header is the map's";
    }
    g.start(std::move(rooms), "rlevel2");
    EXPECT_EQ(g.hero().x, 100);
    EXPECT_EQ(g.world->count(g.kinds.id("otube")), 3u);
    // Seven rooms come before the levels, so index 7 is rlevel1 and index 8 is rlevel2.
    EXPECT_GT(g.world->rooms()[8].instances.size(), 200u);
    g.enter("rlevel1");
    EXPECT_TRUE(g.world->rooms()[8].instances.empty()) << "rlevel2's contents went with it";
    EXPECT_GT(g.world->rooms()[7].instances.size(), 100u);
}

TEST(LevelMaps, AMapBrokenAfterStartUpStopsTheGameWhenItsRoomIsEntered) {
    GameWorld g;
    LevelsFolder levels;
    std::vector<rt::RoomDef> rooms = levelRooms(vesk::gameRooms(g.kinds, g.assets, levels.dir.string()));
    g.start(std::move(rooms), "rlevel1");
    // Both maps were good when the rooms were built, so the damage is first met when the file is
    // read again on entry.
    std::ofstream(levels.dir / "rlevel2.tmj") << "{ not a map";
    g.game->hooks().prepareDirectStart(*g.world);
    g.world->gotoRoom("rlevel2");
    try {
        // The change of room asked for above is carried out here, at the end of the frame. That is
        // when the map is read, so this is the call that must throw.
        g.world->finishFrame();
        FAIL() << "a broken map was entered";
    } catch (const rt::MapError& e) {
        EXPECT_NE(std::string(e.what()).find("rlevel2.tmj"), std::string::npos) << e.what();
    }
}

}  // namespace
