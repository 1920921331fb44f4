// How the game's layers meet: the enemy family's freeze through the runtime pause, the
// facts a room carries from its map, the resources it must have, and the folders of the
// game including only what lies below them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "enemies/enemy.hpp"
#include "items/debris.hpp"
#include "items/pop_coin.hpp"
#include "game_world.hpp"
#include "level/level_setup.hpp"
#include "runtime/tiled.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// Most tests here boot a GameWorld on a room drawn with RoomBuilder, write fields or game state
// directly, step an exact number of frames and read the result. The world pointer is null until
// start() has run, so start() comes before any use of the world, the state or the hero. The
// RoomFacts cases need no running world: withProperties builds bare room definitions that go
// straight to roomFacts, which returns the facts or throws. The Layers test runs no game code at
// all and reads the source tree as text.
TEST(EnemyFamily, ThePauseKeepsTheSpeedsAndContinueGivesThemBack) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    // Columns 0 to 40 at 40 pixels each give 1640 pixels of ground with its surface at 400, so
    // both enemies are above ground at 600 and 700.
    b.ground(0, 40).level().place("oenemy", 600, 370).place("oenemy", 700, 370);
    g.start(b);
    vesk::Enemy* e = g.world->first<vesk::Enemy>();
    ASSERT_NE(e, nullptr);
    // The four values are all nonzero and all different, so a speed left running, or one given
    // back to the wrong field, shows up.
    e->hspeed = -1.5;
    e->vspeed = 2;
    e->gravity = 0.4;
    e->animSpeed = 0.25;
    g.world->pause();
    EXPECT_TRUE(e->frozen);
    EXPECT_EQ(e->hspeed, 0);
    EXPECT_EQ(e->gravity, 0);
    EXPECT_EQ(e->animSpeed, 0);
    EXPECT_EQ(g.hero().spd, 0) << "the hero is frozen through its speeds";
    // Read after the pause and compared exactly: 20 frames at the old speed of -1.5 would have
    // moved the enemy 30 pixels.
    const double x = e->x;
    g.frames(20);
    EXPECT_EQ(e->x, x);
    g.world->resume();
    EXPECT_FALSE(e->frozen);
    EXPECT_EQ(e->hspeed, -1.5);
    EXPECT_EQ(e->vspeed, 2);
    EXPECT_EQ(e->animSpeed, 0.25);
    EXPECT_EQ(e->gravity, 0) << "each kind sets its own gravity again";
    EXPECT_EQ(g.hero().spd, 4.0) << "the run speed after a continue";
    e->knockOut();
    EXPECT_EQ(e->fate, vesk::Enemy::State::KnockedOut);
}

TEST(EnemyFamily, TheDeathFreezeStopsEveryEnemy) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level().place("oenemy", 600, 370);
    g.start(b);
    vesk::Enemy* e = g.world->first<vesk::Enemy>();
    e->hspeed = 2;
    // The hearts are emptied directly instead of through a hit, so a single frame is enough to
    // bring on the death freeze.
    g.state().hearts = 0;
    g.frames(1);
    EXPECT_TRUE(e->frozen);
    // The stopped speed is kept in hspd while hspeed, the one that moves the enemy, goes to 0.
    EXPECT_EQ(e->hspd, 2);
    EXPECT_EQ(e->hspeed, 0);
    EXPECT_FALSE(g.world->paused()) << "the death freeze is not the pause";
}

// The source path is built from the name, and the error test below looks for that path in the
// message.
rt::RoomDef withProperties(const std::string& name, std::vector<std::pair<std::string, rt::Value>> props) {
    rt::RoomDef r;
    r.name = name;
    r.source = "levels/" + name + ".tmj";
    r.properties = std::move(props);
    return r;
}

TEST(RoomFacts, FromTheTableUnlessTheMapSaysOtherwise) {
    std::vector<rt::RoomDef> order;
    // This list decides which next rooms exist: level 10 leads to rlevel11, but level 20 finds no
    // rlevel21 and falls back to rmenu4.
    for (const char* n : {"rmenu4", "rlevel9", "rlevel10", "rlevel11", "rlevel20"}) order.push_back(withProperties(n, {}));
    struct Case {
        const char* room;
        std::vector<std::pair<std::string, rt::Value>> props;
        int level, world;
        bool boss, banner;
        const char* next;
    };
    // The other facts follow from the level, wherever it came from: rlevel3 with level 10 becomes
    // a boss room of world 1 leading to rlevel11. Worlds hold ten levels, so 10 is in world 1, 11
    // in world 2 and 30 in world 3. A room without a level has 0 for both level and world.
    const Case cases[] = {
        {"rlevel1", {}, 1, 1, false, false, "rmenu4"},  // level 2 has no map in this order
        {"rlevel9", {}, 9, 1, false, true, "rlevel10"},
        {"rlevel10", {}, 10, 1, true, false, "rlevel11"},
        {"rlevel20", {}, 20, 2, true, false, "rmenu4"},
        {"rlevel30", {}, 30, 3, true, true, "rmenu4"},
        {"rbonus", {}, 0, 0, false, false, "rmenu4"},
        // Only an rlevelN name gives its number: digits elsewhere in a name are not a level.
        {"fld_oenemy1_hspd_0", {}, 0, 0, false, false, "rmenu4"},
        {"rlevel10b", {}, 0, 0, false, false, "rmenu4"},
        {"my2ndlevel", {}, 0, 0, false, false, "rmenu4"},
        {"rlevel3", {{"level", rt::Value(10.0)}}, 10, 1, true, false, "rlevel11"},
        {"rbonus", {{"level", rt::Value(11.0)}, {"banner", rt::Value(0.0)}}, 11, 2, false, false, "rmenu4"},
        {"rlevel9", {{"boss", rt::Value(1.0)}, {"next", rt::Value(std::string("rlevel20"))}}, 9, 1, true, true, "rlevel20"},
    };
    for (const Case& c : cases) {
        vesk::RoomFacts f = vesk::roomFacts(withProperties(c.room, c.props), order);
        EXPECT_EQ(f.role, vesk::RoomRole::Level) << c.room;
        EXPECT_EQ(f.level, c.level) << c.room;
        EXPECT_EQ(f.world, c.world) << c.room;
        EXPECT_EQ(f.boss, c.boss) << c.room;
        EXPECT_EQ(f.banner, c.banner) << c.room;
        EXPECT_EQ(f.next, c.next) << c.room;
    }
    EXPECT_EQ(vesk::roomFacts(withProperties("rmenu2", {}), order).role, vesk::RoomRole::LevelSelect);
    EXPECT_EQ(vesk::roomFacts(withProperties("rmenu2", {}), order).world, 2);
    EXPECT_EQ(vesk::roomFacts(withProperties("rmenu4", {}), order).role, vesk::RoomRole::Closing);
}

TEST(RoomFacts, AMapPropertyOfTheWrongKindNamesTheFileAndTheProperty) {
    // Each case pairs one bad property with the words its error must contain. 31 is just past the
    // range, while 2.5 is inside it but not whole.
    const std::pair<std::pair<std::string, rt::Value>, const char*> cases[] = {
        {{"level", rt::Value(31.0)}, "\"level\" must be a whole number from 1 to 30"},
        {{"level", rt::Value(2.5)}, "\"level\" must be a whole number"},
        {{"boss", rt::Value(std::string("yes"))}, "\"boss\" must be a number"},
        {{"music", rt::Value(std::string("loud"))}, "\"music\" must be \"title\" or \"boss\""},
        {{"next", rt::Value(std::string("rnowhere"))}, "\"next\" names no room"},
    };
    std::vector<rt::RoomDef> order{withProperties("rlevel1", {})};
    for (const auto& [prop, says] : cases) {
        try {
            vesk::roomFacts(withProperties("rlevel5", {prop}), order);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << prop.first << ": no error";
        } catch (const rt::MapError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("levels/rlevel5.tmj: map property"), std::string::npos) << what;
            EXPECT_NE(what.find(says), std::string::npos) << what;
        }
    }
}

TEST(RoomFacts, AMapCannotTakeThePlaceOfAFrontEndRoom) {
    auto game = vesk::makeGame();
    RoomBuilder b("rmenu");
    // The room takes a front-end name but carries a map file as its source.
    b.room.source = "custom.tmj";
    EXPECT_THROW(game->mapRoom(b.room), rt::MapError);
}

TEST(Resources, AManifestLackingASpriteStopsWithItsName) {
    // With an empty manifest nothing can be found. Expecting both a sprite and a sound in one
    // message means resolve must gather the missing names, not stop at the first.
    rt::Manifest m;
    vesk::Res r;
    try {
        r.resolve(m);
        FAIL() << "no error";
    } catch (const rt::AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("s_charr"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("sndjump"), std::string::npos) << e.what();
    }
}

// The game's folders from the bottom up: each may include only its own layer and those
// below it (and the runtime's public headers). Enemies, items and platforms are one layer:
// a burnt walker leaves a pop coin, a bumped block knocks out the walker on it.
TEST(Layers, GameFoldersIncludeOnlyWhatLiesBelowThem) {
    namespace fs = std::filesystem;
    // The position in the outer list is the rank, from state at 0 to wiring at 7; folders in the
    // same inner list share a rank.
    const std::vector<std::vector<std::string>> order = {{"state"}, {"ads"}, {"terrain"}, {"player"}, {"level"},
                                                         {"enemies", "items", "platforms"}, {"menus"}, {"wiring"}};
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i)
        for (const std::string& f : order[i]) rank[f] = i;
    // Captures the first folder of a quoted include: "enemies/enemy.hpp" gives enemies.
    // Angle-bracket includes and quoted names without a folder do not match.
    const std::regex include(R"re(#include\s+"([a-z_]+)/)re");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(VESK_SOURCE_DIR "/game")) {
        if (!entry.is_regular_file()) continue;
        // Only the immediate parent folder counts, so a file lying directly in game would get the
        // name "game", which has no rank, and stop the test.
        const std::string folder = entry.path().parent_path().filename().string();
        ASSERT_TRUE(rank.count(folder)) << "a game folder with no place in the layers: " << folder;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            if (target == "runtime") {
                EXPECT_EQ(line.find("runtime/sdl"), std::string::npos) << entry.path() << ": " << line;
                continue;
            }
            // Must come before the lookup below, because operator[] on a missing key would insert
            // rank 0 and pass the folder off as the lowest layer.
            ASSERT_TRUE(rank.count(target)) << entry.path() << ": " << line;
            // Equal ranks pass: enemies may include items, both 5, but level at 4 may not include
            // enemies.
            EXPECT_LE(rank[target], rank[folder]) << entry.path() << " reaches up: " << line;
        }
        ++files;
    }
    // Keeps the test from passing on a nearly empty folder, where there would be nothing to check.
    EXPECT_GT(files, 10);
}

}  // namespace

namespace {

TEST(PopCoin, RisesThirtyPixelsInFifteenFramesThenCountsItself) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level();
    g.start(b);
    // Two coins from a hundred, so both pop coins must count to reach it and bring the total back
    // to 0.
    g.state().coins = 98;
    g.state().lives = 99;
    g.state().hearts = 1;
    g.world->create<vesk::PopCoin>(500, 300);
    g.world->create<vesk::PopCoin>(900, 300);  // far from the hero: it counts all the same
    // Stops one frame short, to show that the coins count when they vanish on frame 15 and not
    // when they are created.
    g.frames(14);
    EXPECT_EQ(g.world->count<vesk::PopCoin>(), 2u);
    EXPECT_EQ(g.state().coins, 98);
    g.frames(1);
    EXPECT_EQ(g.world->count<vesk::PopCoin>(), 0u);
    // The hundredth coin with 99 lives: no life added, the hearts refill, snd1up all the same.
    EXPECT_EQ(g.state().coins, 0);
    EXPECT_EQ(g.state().lives, 99);
    EXPECT_EQ(g.state().hearts, 3);
    EXPECT_EQ(g.played("snd1up"), 1);
    EXPECT_EQ(g.played("sndcoin"), 0) << "a pop coin has no sound of its own";
}

TEST(Debris, FourPiecesFanOutDownwardsAndShrinkAwayInTwentyFrames) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 40).level();
    g.start(b);
    vesk::debrisBurst(*g.world, 400, 200);
    ASSERT_EQ(g.world->count<vesk::Debris>(), 4u);
    g.world->each<vesk::Debris>([](vesk::Debris& d) {
        // The small tolerance allows for floating-point rounding at the ends of the ranges, 200 to
        // 320 for direction and 2 to 5 for speed.
        EXPECT_GE(d.direction(), 200 - 1e-9);
        EXPECT_LE(d.direction(), 320 + 1e-9);
        EXPECT_GE(d.speed(), 2 - 1e-9);
        EXPECT_LE(d.speed(), 5 + 1e-9);
    });
    // Checking at 19 frames and again at 20 pins the lifetime exactly, for all four pieces at
    // once.
    g.frames(19);
    EXPECT_EQ(g.world->count<vesk::Debris>(), 4u);
    g.frames(1);
    EXPECT_EQ(g.world->count<vesk::Debris>(), 0u);
}

}  // namespace
