// The level check: one fixture map per rule, each breaking only that rule, with the findings
// it must give (naming the Tiled object and the rule); a good map and the game's own levels
// give none. The replay check: the committed replays take every star to the flag and enter
// the next room, at the frame the simulator itself shows; broken scripts name the frame and
// what went wrong.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "level_data.hpp"
#include "leveltools/level_check.hpp"
#include "leveltools/replay_check.hpp"
#include "level/level_setup.hpp"
#include "state/room_facts.hpp"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using vlevels::data;
using vlevels::kLevels;
const std::string& kFixtures = vlevels::kCheckFixtures;

std::string joined(const std::vector<vtools::Finding>& fs) {
    std::string s;
    for (const auto& f : fs) s += f.text() + "\n";
    return s;
}

struct Expected {
    std::string where;  // where it points, after the map's path
    std::string words;  // words of its message
    const char* rule = nullptr;  // when not the case's own rule
};

struct RuleCase {
    const char* map;
    const char* rule;
    std::vector<Expected> findings;
};

const RuleCase kRuleCases[] = {
    {"loads-unknown-kind.tmj", "loads", {{"", "object 8 in layer 2 (objects): unknown kind 'ospaceship'"}}},
    {"contents-two-heroes-no-flag.tmj",
     "contents",
     {{"", "needs exactly one o_char (the hero), has 2: object 3 and object 7"}, {"", "needs one oflag0 (the goal flag), has none"}}},
    {"stars-twice-zero-no-one.tmj",
     "stars",
     {{"", "number 0 is given to 2 stars (object 4 and object 5)"}, {"", "no star has number 1"}}},
    {"fields-out-of-range-and-not-carried.tmj",
     "fields",
     {{": object 3", "property 'jump' is creation data no level carries"}, {": object 6", "property 'alpha' is 1.50, out of range"}}},
    {"placement-buried-outside-stuck.tmj",
     "placement",
     {{": object 3", "the hero starts inside solid terrain"},
      {": object 4", "a star lies inside solid terrain"},
      {": object 6", "lies outside the room"},
      {": object 8", "a brick has solid terrain right under it"},
      // Standing on the ground, the brick takes the grass off the tile under it.
      {": layer terrain tile (16,10)", "shows s_ground where the terrain alone gives it s_platform, because of object 8", "pictures"}}},
    {"pits-hole-with-a-floor.tmj", "pits", {{"", "a hole in the ground at columns 10..11 (x 400..480) has a floor at y 440"}}},
    {"pits-room-below-the-view.tmj", "pits", {{"", "the room is 600 pixels high but the view shows it down to y 480"}}},
    // The game refuses a path platform without its path, and a number no double holds.
    {"loads-path-platform-without-path.tmj", "loads", {{"", "object 10: o_platform_path1 follows the path \"path1\""}}},
    {"loads-number-beyond-the-limit.tmj", "loads", {{"", "1e400"}}},
    // Stuck for good where they stand.
    {"placement-platform-and-rock-in-terrain.tmj",
     "placement",
     {{": object 10", "starts overlapping terrain (x 240..360, y 398..422: layer terrain tile (6,10)"},
      {": object 11", "starts overlapping terrain (x 603..637, y 381..419: layer terrain tile (15,10)"}}},
    // A platform 16 pixels above the floor takes the grass off the tiles under it.
    {"pictures-platform-above-the-floor.tmj",
     "pictures",
     {{": layer terrain tile (9,10)", "shows s_ground where the terrain alone gives it s_platform, because of object 10 (o_platform_lr)"},
      {": layer terrain tile (10,10)", "because of object 10 (o_platform_lr)"},
      {": layer terrain tile (11,10)", "because of object 10 (o_platform_lr)"}}},
    // spd only the other way round; an enemy's spd -1 is that and passes.
    {"fields-spd-allowed-nowhere.tmj", "fields", {{": object 10", "property 'spd' is 2; a level may set it only to -1"}}},
    {"apex-jump-leaves-the-view.tmj",
     "apex",
     {{"", "x 160..240: a held jump from the surface at y 120 lifts the hero's head to y -70, 70 pixels above the top"},
      // A one-way platform is stood on too.
      {"", "x 560..640: a held jump from the surface at y 120"}}},
    // A platform between two markers that touch it turns on the spot; a path down into the
    // ground holds its platform there (both as the game plays them: neither ever moves on).
    {"runs-caught-and-into-terrain.tmj",
     "runs",
     {{": object 10", "is caught where it starts: a stop marker a step right of it and a stop marker a step left"},
      {": object 13", "runs into o_platform at 880, 389 along its path \"path1\" and waits there for good"}}},
    {"stretch-nothing-to-meet.tmj",
     "stretch",
     {{"", "x 710..2300: 1590 pixels, more than the view's width (854), where the player meets nothing"}}},
};

TEST(LevelCheck, EachRuleNamesTheObjectOfItsFixture) {
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.map);
        const std::string path = kFixtures + c.map;
        std::vector<vtools::Finding> found = vtools::checkLevelMap(data(), path, kLevels);
        ASSERT_EQ(found.size(), c.findings.size()) << joined(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Expected& want = c.findings[i];
            EXPECT_EQ(found[i].rule, want.rule ? want.rule : c.rule) << found[i].text();
            EXPECT_EQ(found[i].where, path + want.where) << found[i].text();
            EXPECT_NE(found[i].message.find(want.words), std::string::npos) << found[i].text();
        }
    }
}

TEST(LevelCheck, AGoodMapAndTheGamesLevelsPass) {
    // Fish wait below the room, as the sea lies there.
    for (const char* good : {"good.tmj", "placement-fish-below-the-room.tmj"})
        EXPECT_EQ(joined(vtools::checkLevelMap(data(), kFixtures + good, kLevels)), "") << good;
    // The template new levels start from, its objects drawn with the kinds' pictures.
    EXPECT_EQ(joined(vtools::checkLevelMap(data(), kLevels + "/template.tmj", kLevels)), "");
    // The game's levels, but for the findings listed for the maps still to be rebuilt.
    vtools::KnownFindings known = vtools::KnownFindings::load(kLevels + "/known-findings.txt");
    int maps = 0;
    for (const auto& e : fs::directory_iterator(kLevels)) {
        if (e.path().extension() != ".tmj" || e.path().stem().string().rfind("rlevel", 0) != 0) continue;
        ++maps;
        std::vector<vtools::Finding> left;
        for (vtools::Finding& f : vtools::checkLevelMap(data(), e.path().string(), kLevels))
            if (!known.take(f)) left.push_back(std::move(f));
        for (vtools::Finding& f : known.stale(e.path().string())) left.push_back(std::move(f));
        EXPECT_EQ(joined(left), "") << e.path();
    }
    EXPECT_GE(maps, 2);
}

TEST(LevelCheck, KnownFindingsAreTakenOnceAndALineLeftOverIsAFinding) {
    const fs::path file = fs::temp_directory_path() / ("vesk_known_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << "# a comment\n"
                           "m.tmj [stretch]: x 0..900: nothing\n"
                           "m.tmj [apex]: gone since\n"
                           "other.tmj [apex]: not this map's\n";
    vtools::KnownFindings known = vtools::KnownFindings::load(file.string());
    const vtools::Finding stretch{"stretch", "levels/m.tmj", "", "x 0..900: nothing"};
    EXPECT_TRUE(known.take(stretch));
    EXPECT_FALSE(known.take(stretch));  // listed once, taken once
    std::vector<vtools::Finding> stale = known.stale("levels/m.tmj");
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].rule, "known");
    EXPECT_NE(stale[0].message.find("\"[apex]: gone since\"; take its line out of"), std::string::npos) << stale[0].text();
    fs::remove(file);
    EXPECT_THROW(vtools::KnownFindings::load(file.string()), std::runtime_error);
}

TEST(LevelCheck, TheGameRefusesWhatTheContentsAndStarsRulesReport) {
    // The game's own check at start-up and the level check agree on what a level must hold.
    for (const char* map : {"contents-two-heroes-no-flag.tmj", "stars-twice-zero-no-one.tmj", "good.tmj"}) {
        SCOPED_TRACE(map);
        rt::RoomDef room = vlevels::loadMap(kFixtures + map);
        const bool gameRefuses = !vesk::missingContents(room, vesk::roomFacts(room, {})).empty();
        EXPECT_EQ(gameRefuses, std::string(map) != "good.tmj");
    }
}

TEST(LevelCheck, FindingsReadAsTheEditorShowsThem) {
    vtools::Finding object{"stars", "levels/rlevel4.tmj: object 12", "ostar", "number 3 is wrong"};
    EXPECT_EQ(object.text(), "levels/rlevel4.tmj: object 12 (ostar) [stars]: number 3 is wrong");
    vtools::Finding map{"pits", "levels/rlevel4.tmj", "", "a hole"};
    EXPECT_EQ(map.text(), "levels/rlevel4.tmj [pits]: a hole");
}

// ---- replays ------------------------------------------------------------------------------

std::vector<rt::RoomDef> roomsFor(const std::string& level) { return vlevels::roomsWith(kLevels + "/" + level + ".tmj"); }

// The first frame the simulator binary plays in another room than `level`, with the script.
long long simulatorLeaves(const std::string& level, const std::string& script, long long frames) {
    const fs::path out = fs::temp_directory_path() / ("vesk_replay_" + std::to_string(::getpid()) + "_" + level);
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless --map '" + kLevels + "/" + level + ".tmj' --frames " +
                            std::to_string(frames) + " --input '" + script + "' --trace o_char.x > '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return -2;
    std::ifstream in(out);
    std::string line;
    long long f = 0;
    for (; std::getline(in, line); ++f)
        if (line.find("\"room\":\"" + level + "\"") == std::string::npos) break;
    fs::remove(out);
    return f + 1;
}

TEST(Replays, EachLevelsReplayTakesEveryStarToTheFlagAndEntersTheNextRoom) {
    int levels = 0;
    for (const auto& e : fs::directory_iterator(kLevels)) {
        if (e.path().extension() != ".tmj" || e.path().stem().string().rfind("rlevel", 0) != 0) continue;  // not the template
        const std::string level = e.path().stem().string();
        SCOPED_TRACE(level);
        ++levels;
        const std::string script = kLevels + "/replays/" + level + ".txt";
        ASSERT_TRUE(fs::exists(script)) << "every level has a replay";
        vtools::ReplayVerdict v = vtools::checkReplay(data(), roomsFor(level), level, rt::loadInputScript(script));
        ASSERT_TRUE(v.ok) << vtools::verdictText(v, script, level);
        EXPECT_EQ(v.stars, level == "rlevel13" ? 4 : 3);  // level 13 has two stars for slot 1
        EXPECT_LT(v.flagFrame, v.nextRoomFrame);
        // The simulator, run as a designer runs it, leaves the level at the same frame.
        EXPECT_EQ(simulatorLeaves(level, script, v.nextRoomFrame + 5), v.nextRoomFrame);
    }
    EXPECT_GE(levels, 2);
}

struct BadReplay {
    const char* level;
    const char* script;
    long long frame;
    const char* what;
};

// Levels 1 and 2 as they were first built, with the first play-through of level 1.
const std::string kFirstLevels = VESK_FIXTURES_DIR "/maps/first_levels/";

const BadReplay kBadReplays[] = {
    // Walking right into level 2's first pit.
    {"rlevel2", "0 key-down 39\n", 168, "the hero died: it fell into a pit at x 653"},
    // The old play-through of level 1, which jumps past star 1.
    {"rlevel1", "@level1_playthrough.txt", 1027, "the hero reached the flag but missed a star: number 1 (object 5)"},
    // Holding left against the edge of the view while the script goes on.
    {"rlevel1", "0 key-down 37\n1300 key-down 38\n1301 key-up 38\n", 23, "the hero is stuck at (17, 370)"},
    // A script that stops after a few steps.
    {"rlevel1", "0 key-down 39\n20 key-up 39\n", 19, "the hero never reached the flag: the script ends at frame 20"},
};

TEST(Replays, ABrokenReplayNamesTheFrameAndWhatWentWrong) {
    for (const BadReplay& b : kBadReplays) {
        SCOPED_TRACE(b.what);
        std::string text = b.script;
        if (text[0] == '@') {
            std::ifstream in(kFirstLevels + (b.script + 1));
            std::stringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
        vtools::ReplayVerdict v = vtools::checkReplay(data(), vlevels::roomsWith(kFirstLevels + b.level + ".tmj"), b.level,
                                                      rt::parseInputScript(text, "replay.txt"));
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(v.frame, b.frame) << v.what;
        EXPECT_NE(v.what.find(b.what), std::string::npos) << v.what;
        EXPECT_EQ(vtools::verdictText(v, "replay.txt", b.level).rfind(std::string("replay.txt: ") + b.level + ": frame ", 0), 0u);
    }
}

TEST(Replays, AReplayThatLosesAHeartOnTheWayIsAFinding) {
    // Level 1 as first built, with a spiky walker on its replay's way: the hero takes the hit
    // and, in its grace, still reaches the flag with every star.
    const fs::path dir = fs::temp_directory_path() / ("vesk_hurt_replay_" + std::to_string(::getpid()));
    fs::create_directories(dir / "replays");
    nlohmann::json map = nlohmann::json::parse(std::ifstream(kFirstLevels + "rlevel1.tmj"));
    for (nlohmann::json& layer : map["layers"])
        if (layer["type"] == "objectgroup")
            layer["objects"].push_back({{"id", 999}, {"name", ""}, {"type", "oenemy2"}, {"x", 300}, {"y", 370},
                                        {"width", 0}, {"height", 0}, {"rotation", 0}, {"visible", true}, {"point", true}});
    map["nextobjectid"] = 1000;
    std::ofstream(dir / "rlevel1.tmj") << map.dump();
    fs::copy_file(kFirstLevels + "rlevel1.txt", dir / "replays" / "rlevel1.txt");
    const std::vector<vtools::Finding> found =
        vtools::checkLevelAndReplay(data(), (dir / "rlevel1.tmj").string(), kFirstLevels, (dir / "replays").string());
    const auto replay = std::find_if(found.begin(), found.end(), [](const vtools::Finding& f) { return f.rule == "replay"; });
    ASSERT_NE(replay, found.end()) << joined(found);
    EXPECT_NE(replay->message.find("rlevel1: the hero loses a heart at frame 42 on the way to the flag"), std::string::npos)
        << replay->text();
    fs::remove_all(dir);
}

TEST(Replays, TheReplayRuleRunsBesideOtherFindingsAndSaysWhenItCannot) {
    const fs::path none = fs::temp_directory_path() / ("vesk_no_replays_" + std::to_string(::getpid()));
    const fs::path walk = fs::temp_directory_path() / ("vesk_walk_replays_" + std::to_string(::getpid()));
    fs::create_directories(none);
    fs::create_directories(walk);
    std::ofstream(walk / "rlevel5.txt") << "0 key-down 39\n";  // walks past the stars to the flag
    struct Case {
        const char* map;
        fs::path replays;
        const char* replay;  // words of the replay rule's finding
    };
    for (const Case& c : {Case{"fields-spd-allowed-nowhere.tmj", walk, "rlevel5: frame "},
                          Case{"fields-spd-allowed-nowhere.tmj", none, "no replay "},
                          Case{"loads-path-platform-without-path.tmj", walk, "not played: the map does not load"}}) {
        SCOPED_TRACE(c.replay);
        std::vector<vtools::Finding> found = vtools::checkLevelAndReplay(data(), kFixtures + c.map, kLevels, c.replays.string());
        ASSERT_EQ(found.size(), 2u) << joined(found);
        EXPECT_NE(found[0].rule, "replay");
        EXPECT_EQ(found[1].rule, "replay");
        EXPECT_NE(found[1].message.find(c.replay), std::string::npos) << found[1].text();
    }
    fs::remove_all(none);
    fs::remove_all(walk);
}

}  // namespace
