// The level check: one fixture map per rule, each breaking only that rule, with the findings
// it must give (naming the Tiled object and the rule); a good map and the game's own levels
// give none. The replay check: the committed replays take every star to the flag and enter
// the next room, at the frame the simulator itself shows; broken scripts name the frame and
// what went wrong.
#include <gtest/gtest.h>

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

struct RuleCase {
    const char* map;
    const char* rule;
    // Each expected finding: where it points (after the map's path) and words of its message.
    std::vector<std::pair<std::string, std::string>> findings;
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
      {": object 8", "a brick has solid terrain right under it"}}},
    {"pits-hole-with-a-floor.tmj", "pits", {{"", "a hole in the ground at columns 10..11 (x 400..480) has a floor at y 440"}}},
    {"pits-room-below-the-view.tmj", "pits", {{"", "the room is 600 pixels high but the view shows it down to y 480"}}},
};

TEST(LevelCheck, EachRuleNamesTheObjectOfItsFixture) {
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.map);
        const std::string path = kFixtures + c.map;
        std::vector<vtools::Finding> found = vtools::checkLevelMap(data(), path, kLevels);
        ASSERT_EQ(found.size(), c.findings.size()) << joined(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].rule, c.rule) << found[i].text();
            EXPECT_EQ(found[i].where, path + c.findings[i].first) << found[i].text();
            EXPECT_NE(found[i].message.find(c.findings[i].second), std::string::npos) << found[i].text();
        }
    }
}

TEST(LevelCheck, AGoodMapAndTheGamesLevelsPass) {
    EXPECT_EQ(joined(vtools::checkLevelMap(data(), kFixtures + "good.tmj", kLevels)), "");
    int maps = 0;
    for (const auto& e : fs::directory_iterator(kLevels)) {
        if (e.path().extension() != ".tmj") continue;
        ++maps;
        EXPECT_EQ(joined(vtools::checkLevelMap(data(), e.path().string(), kLevels)), "") << e.path();
    }
    EXPECT_GE(maps, 2);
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
        if (e.path().extension() != ".tmj") continue;
        const std::string level = e.path().stem().string();
        SCOPED_TRACE(level);
        ++levels;
        const std::string script = kLevels + "/replays/" + level + ".txt";
        ASSERT_TRUE(fs::exists(script)) << "every level has a replay";
        vtools::ReplayVerdict v = vtools::checkReplay(data(), roomsFor(level), level, rt::loadInputScript(script));
        ASSERT_TRUE(v.ok) << vtools::verdictText(v, script, level);
        EXPECT_EQ(v.stars, 3);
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

}  // namespace
