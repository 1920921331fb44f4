// Golden replays: the scripted play-throughs of levels 1 and 2, traced in full every frame,
// must hash to the committed figures in fixtures/game/replays.golden. Any change that alters
// what a replay does (a rule, a number, the order of the frame) fails here. When the change
// is meant, bless the new figures on purpose:
//
//     VESK_BLESS=1 build/tests/vesk_tests --gtest_filter='GoldenReplay.*'
//
// and say in the commit why the replays changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* kGolden = VESK_FIXTURES_DIR "/game/replays.golden";
// Everything a replay can show: the hero's motion and state, the camera, the game state,
// the sounds started and the live instances, every frame.
const char* kTrace =
    "o_char.x,o_char.y,o_char.vspd,o_char.jumped,o_char.timelife,o_char.vend,o_char.sprite,o_char.frame,o_char.alpha,"
    "controller.stars,controller.restart,oflag1.y,camera.x,camera.y,global.coins,global.lifes,global.colpi,"
    "global.levels,global.levelstars,sounds,instances";

struct Replay {
    const char* name;
    const char* room;
    const char* script;
    int frames;
};

const Replay kReplays[] = {
    {"level1", "rlevel1", "level1_playthrough.txt", 4700},
    {"level2", "rlevel2", "level2_playthrough.txt", 4500},
};

std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string traceOf(const Replay& r) {
    fs::path dir = fs::temp_directory_path() / ("vesk_golden_" + std::to_string(::getpid()) + "_" + r.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string out = (dir / "trace.jsonl").string();
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless --room " + r.room + " --frames " +
                            std::to_string(r.frames) + " --data-dir '" + dir.string() + "' --input '" +
                            VESK_FIXTURES_DIR "/game/" + r.script + "' --trace " + kTrace + " > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    fs::remove_all(dir);
    return s.str();
}

std::map<std::string, std::string> readGolden() {
    std::map<std::string, std::string> out;
    std::ifstream in(kGolden);
    std::string name, hash;
    while (in >> name >> hash)
        if (name[0] != '#') out[name] = hash;
        else std::getline(in, hash);
    return out;
}

std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

TEST(GoldenReplay, ThePlayThroughsReplayExactlyAsBlessed) {
    std::map<std::string, std::string> now;
    for (const Replay& r : kReplays) {
        std::string trace = traceOf(r);
        ASSERT_GT(trace.size(), 1000u) << r.name << ": the replay printed almost nothing";
        now[r.name] = hex(fnv1a(trace));
    }
    if (const char* bless = std::getenv("VESK_BLESS"); bless && *bless) {
        std::ofstream out(kGolden);
        out << "# FNV-1a 64 of the full traces of the golden replays (tests/game/golden_replay_test.cpp).\n";
        for (const auto& [name, hash] : now) out << name << " " << hash << "\n";
        GTEST_SKIP() << "blessed " << kGolden;
    }
    std::map<std::string, std::string> golden = readGolden();
    for (const auto& [name, hash] : now)
        EXPECT_EQ(hash, golden[name]) << "the " << name
                                      << " replay changed; if that is meant, bless it (see the top of this file)";
}

}  // namespace
