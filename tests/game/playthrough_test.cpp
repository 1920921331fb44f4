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

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Playthrough, LevelOneToTheFlagAndIntoLevelTwo) {
    fs::path dir = fs::temp_directory_path() / ("vesk_play_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string out = (dir / "trace.jsonl").string();
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless --room rlevel1 --frames 1500 --data-dir '" +
                            dir.string() + "' --input '" VESK_FIXTURES_DIR "/game/level1_playthrough.txt'" +
                            " --trace o_char.vend,controller.stars,global.levels --trace-every 10 > '" + out +
                            "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string trace = slurp(out);
    EXPECT_NE(trace.find("\"room\":\"rlevel2\""), std::string::npos) << trace.substr(trace.size() > 2000 ? trace.size() - 2000 : 0);
    // Before the room change the hero was in finish mode with the level's stars 0 and 2.
    EXPECT_NE(trace.find("\"room\":\"rlevel1\",\"o_char.vend\":1.0,\"controller.stars\":[1.0,0.0,1.0]"),
              std::string::npos);

    std::string ini = slurp(dir / "veskstats.ini");
    EXPECT_NE(ini.find("levels[1]=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("levelstars[0,0]=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("levelstars[0,1]=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("levelstars[0,2]=1"), std::string::npos) << ini;
    fs::remove_all(dir);
}

}  // namespace
