// The progress file: what boot reads, key by key, from good, missing and damaged files,
// and what a completion writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "../game/game_world.hpp"
#include "state/progress.hpp"

namespace {

namespace fs = std::filesystem;
using vesk::GameState;

class ProgressFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vesk_progress_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const std::string& text) { std::ofstream(dir_ / "veskstats.ini", std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(dir_ / "veskstats.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    GameState boot() {
        rt::FileIniStore ini(dir_.string());
        GameState g;
        vesk::loadProgress(ini, g);
        return g;
    }
    fs::path dir_;
};

TEST_F(ProgressFile, AMissingFileReadsAsTheDefaultsAndIsNotCreated) {
    fs::remove(dir_ / "veskstats.ini");
    GameState g = boot();
    EXPECT_EQ(g.music, 1);
    EXPECT_EQ(g.levels[0], 1);
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(g.levels[i], 0) << i;
    for (const auto& row : g.levelstars) EXPECT_EQ(row, (std::array<int, 3>{0, 0, 0}));
    EXPECT_FALSE(fs::exists(dir_ / "veskstats.ini"));
}

TEST_F(ProgressFile, EveryKeyStandsAlone) {
    write("[settings]\nmusic=0\n[stats]\nlevels[0]=0\nlevels[5]=1\nlevels[30]=1\n"
          "levelstars[11,1]=1\nlevelstars[30,2]=1\n");
    GameState g = boot();
    EXPECT_EQ(g.music, 0);
    EXPECT_EQ(g.levels[0], 1);  // level 1 is always playable
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(g.levels[i], 0) << i;
    EXPECT_EQ(g.levels[5], 1);
    EXPECT_EQ(g.levels[30], 1);
    EXPECT_EQ(g.levelstars[11], (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(g.levelstars[30][2], 1);
}

TEST_F(ProgressFile, DamagedValuesReadAsDefaultsKeyByKeyAndBootNeverWrites) {
    const std::string damaged =
        "garbage without a section\n"
        "[settings]\nmusic=banana\n"
        "[stats]\n"
        "levels[1]=1\n"            // good
        "levels[2]=1e300\n"        // huge
        "levels[3]=-1\n"           // negative
        "levels[4]=one\n"          // not a number
        "levels[5]=\n"             // empty
        "levels[6]=0.5\n"          // not a flag
        "levelstars[0,0]=1\n"      // good
        "levelstars[0,1]=1\n"
        "levelstars[0,1]=7\n"      // repeated, the second damaged
        "\x01\x02\xff\n"
        "levelstars[0,2]=1";       // a line cut short is still whole here
    write(damaged);
    GameState g = boot();
    EXPECT_EQ(g.music, 1);
    EXPECT_EQ(g.levels[1], 1);
    for (int i = 2; i <= 6; ++i) EXPECT_EQ(g.levels[i], 0) << "levels[" << i << "]";
    EXPECT_EQ(g.levelstars[0][0], 1);
    EXPECT_EQ(g.levelstars[0][2], 1);
    EXPECT_EQ(read(), damaged);  // reading never makes it worse

    // The next completion writes its keys whole.
    {
        rt::FileIniStore ini(dir_.string());
        double stars[3] = {0, 1, 0};
        vesk::saveCompletion(ini, g, 1, stars);
    }
    GameState again = boot();
    EXPECT_EQ(again.levelstars[0], (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(again.levels[1], 1);
    EXPECT_EQ(again.levels[2], 0);
}

TEST_F(ProgressFile, ATruncatedFileKeepsTheLinesThatAreWhole) {
    write("[stats]\nlevels[1]=1\nlevels[2]=1\nlevelst");
    GameState g = boot();
    EXPECT_EQ(g.levels[1], 1);
    EXPECT_EQ(g.levels[2], 1);
    EXPECT_EQ(g.levelstars[0], (std::array<int, 3>{0, 0, 0}));
}

TEST(Completion, MergesTheStarsWritesTheRowAndUnlocksTheNextLevel) {
    struct Case {
        int level;
        std::array<int, 3> saved;
        std::array<double, 3> attempt;
        std::array<int, 3> merged;
    };
    for (Case c : {Case{12, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}}, Case{5, {0, 0, 1}, {1, 1, 0}, {1, 1, 1}},
                   Case{1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, Case{3, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
                   Case{30, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}}) {
        rt::MemoryIniStore ini;
        GameState g;
        g.levelstars[c.level - 1] = c.saved;
        double attempt[3] = {c.attempt[0], c.attempt[1], c.attempt[2]};
        vesk::saveCompletion(ini, g, c.level, attempt);
        EXPECT_EQ(g.levelstars[c.level - 1], c.merged) << "level " << c.level;
        EXPECT_EQ(g.levels[c.level], 1);
        EXPECT_EQ(ini.opens(), 1);
        EXPECT_EQ(ini.successfulCloses(), 1);
        rt::MemoryIniStore::Section want;
        for (int n = 0; n < 3; ++n)
            want[vesk::levelstarsKey(c.level - 1, n)] = std::to_string(c.merged[static_cast<std::size_t>(n)]);
        want[vesk::levelsKey(c.level)] = "1";
        EXPECT_EQ(ini.files().at("veskstats.ini").at("stats"), want) << "level " << c.level;
        EXPECT_EQ(ini.files().at("veskstats.ini").count("settings"), 0u);
    }
}

TEST(Completion, KeysHaveTheirExactForm) {
    EXPECT_EQ(vesk::levelsKey(0), "levels[0]");
    EXPECT_EQ(vesk::levelsKey(30), "levels[30]");
    EXPECT_EQ(vesk::levelstarsKey(11, 2), "levelstars[11,2]");
}

}  // namespace
