// Every level map is played by the simulator with its replay (levels/replays/rlevelN.txt),
// from its start as if from the main menu: the hero takes the level's three stars, never
// dies or loses a life on the way, and the finish walk enters the next room.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(VESK_SOURCE_DIR) / "levels";
constexpr int kLevelCount = 30;
// After the replay's last event the hero has at most the slide down the pole, the walk out
// of the room and the wait before the next room still to go.
constexpr int kFramesAfterLastEvent = 3000;

std::string mapName(int level) { return "rlevel" + std::to_string(level) + ".tmj"; }

std::vector<int> levelsWithMaps() {
    std::vector<int> out;
    for (int n = 1; n <= kLevelCount; ++n)
        if (fs::exists(kLevels / mapName(n))) out.push_back(n);
    return out;
}

// The frame of the script's last event.
int lastEventFrame(const fs::path& script) {
    std::ifstream in(script);
    std::string line;
    int last = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        int frame = 0;
        if (line.empty() || line[0] == '#' || !(s >> frame)) continue;
        last = std::max(last, frame);
    }
    return last;
}

struct Played {
    int exitCode = -1;
    std::vector<nlohmann::json> frames;
};

Played play(int level, const fs::path& script, int frames) {
    const fs::path out =
        fs::temp_directory_path() / ("vesk_replay_" + std::to_string(::getpid()) + "_" + std::to_string(level) + ".jsonl");
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless --levels '" + kLevels.string() +
                            "' --room rlevel" + std::to_string(level) + " --frames " + std::to_string(frames) +
                            " --input '" + script.string() +
                            "' --trace controller.stars,controller.restart,global.colpi,global.lifes > '" +
                            out.string() + "' 2>/dev/null";
    Played p;
    p.exitCode = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) p.frames.push_back(nlohmann::json::parse(line));
    fs::remove(out);
    return p;
}

class LevelReplay : public ::testing::TestWithParam<int> {};

TEST_P(LevelReplay, TakesEveryStarWithoutADeathAndEntersTheNextRoom) {
    const int n = GetParam();
    const std::string room = "rlevel" + std::to_string(n);
    const fs::path script = kLevels / "replays" / (room + ".txt");
    ASSERT_TRUE(fs::exists(script)) << room << " has no replay at " << script;
    const std::string next = fs::exists(kLevels / mapName(n + 1)) ? "rlevel" + std::to_string(n + 1) : "rmenu4";

    Played p = play(n, script, lastEventFrame(script) + kFramesAfterLastEvent);
    ASSERT_EQ(p.exitCode, 0);
    ASSERT_FALSE(p.frames.empty());
    ASSERT_EQ(p.frames.front()["room"], room);
    double lives = p.frames.front()["global.lifes"].get<double>();

    const nlohmann::json* lastInLevel = nullptr;
    int entered = -1;
    for (const nlohmann::json& f : p.frames) {
        if (f["room"] != room) {
            entered = f["frame"].get<int>();
            EXPECT_EQ(f["room"], next) << "frame " << f["frame"];
            break;
        }
        lastInLevel = &f;
        ASSERT_GT(f["global.colpi"].get<double>(), 0) << room << ": the hero died at frame " << f["frame"];
        ASSERT_EQ(f["controller.restart"].get<double>(), 0) << room << ": the death sequence ran at frame " << f["frame"];
        // A life may be won on the way (a green potion, the hundredth coin), never lost.
        ASSERT_GE(f["global.lifes"].get<double>(), lives) << room << ": a life was lost at frame " << f["frame"];
        lives = f["global.lifes"].get<double>();
    }
    ASSERT_NE(entered, -1) << room << ": still there after " << p.frames.size() << " frames";
    EXPECT_EQ((*lastInLevel)["controller.stars"], nlohmann::json::parse("[1.0,1.0,1.0]"))
        << room << ": not every star taken";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, ::testing::ValuesIn(levelsWithMaps()),
                         [](const ::testing::TestParamInfo<int>& i) { return "rlevel" + std::to_string(i.param); });

}  // namespace
