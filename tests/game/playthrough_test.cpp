// Level 1 played from its start to its goal flag by the simulator, from a scripted input:
// the finish walk enters rlevel2 and the progress file records the completion.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Returns an empty string if the file cannot be opened, so an unwritten progress file shows up as
// a failed search in the tests.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct PlayResult {
    int exitCode = -1;
    std::string trace, ini;
};

// Runs the simulator as a separate process in a fresh folder and collects what it wrote. The
// process id in the folder name keeps parallel test processes apart; a second run of the same room
// in one process reuses the name, hence the clearing first.
PlayResult play(const std::string& room, const std::string& script, int frames, const std::string& trace) {
    fs::path dir = fs::temp_directory_path() / ("vesk_play_" + std::to_string(::getpid()) + "_" + room);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string out = (dir / "trace.jsonl").string();
    // Only every tenth frame is traced, so a state the tests search for should last ten frames or
    // more to be sure of appearing.
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless --room " + room + " --frames " +
                            std::to_string(frames) + " --data-dir '" + dir.string() + "' --input '" +
                            VESK_FIXTURES_DIR "/game/" + script + "' --trace " + trace + " --trace-every 10 > '" +
                            out + "' 2>/dev/null";
    PlayResult r;
    r.exitCode = std::system(cmd.c_str());
    // Both files must be read before the folder is removed.
    r.trace = slurp(out);
    r.ini = slurp(dir / "veskstats.ini");
    fs::remove_all(dir);
    return r;
}

TEST(Playthrough, LevelOneToTheFlagAndIntoLevelTwo) {
    PlayResult r = play("rlevel1", "level1_playthrough.txt", 4800, "o_char.vend,controller.stars");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.trace.find("\"room\":\"rlevel2\""), std::string::npos)
        << r.trace.substr(r.trace.size() > 2000 ? r.trace.size() - 2000 : 0);
    // Before the room change the hero was in finish mode with the level's stars 0 and 2.
    EXPECT_NE(r.trace.find("\"room\":\"rlevel1\",\"o_char.vend\":1.0,\"controller.stars\":[1.0,0.0,1.0]"),
              std::string::npos);
    EXPECT_NE(r.ini.find("levels[1]=1"), std::string::npos) << r.ini;
    // The first index of levelstars is the level number less one, while levels uses the number
    // itself: level 1 is levels[1] but levelstars[0,...].
    EXPECT_NE(r.ini.find("levelstars[0,0]=1"), std::string::npos) << r.ini;
    EXPECT_NE(r.ini.find("levelstars[0,1]=0"), std::string::npos) << r.ini;
    EXPECT_NE(r.ini.find("levelstars[0,2]=1"), std::string::npos) << r.ini;
}

TEST(Playthrough, LevelTwoCanBeFinishedToo) {
    PlayResult r = play("rlevel2", "level2_playthrough.txt", 4600, "o_char.vend");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.trace.find("\"room\":\"rlevel2\",\"o_char.vend\":1.0"), std::string::npos);
    // Starting the backward search at size - 2 steps over the final newline, so it finds the one
    // before the last line and only that line is searched for the room.
    EXPECT_EQ(r.trace.find("\"room\":\"rlevel2\"", r.trace.rfind('\n', r.trace.size() - 2)), std::string::npos)
        << "still in rlevel2 at the end";
    EXPECT_NE(r.ini.find("levels[2]=1"), std::string::npos) << r.ini;
    EXPECT_NE(r.ini.find("levelstars[1,1]=1"), std::string::npos) << r.ini;
}

}  // namespace
