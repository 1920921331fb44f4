// The progress file: what boot reads, key by key, from good, missing and damaged files,
// and what a completion writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "../game/game_world.hpp"
#include "state/progress.hpp"

namespace {

namespace fs = std::filesystem;
using vesk::GameState;

// These tests run the loading and saving of progress against real files, and for single
// completions against a memory store. The fixture gives each test its own folder: write() plants
// exact bytes, boot() loads them into a fresh GameState through a new store, and read() returns
// the bytes for comparison. Two tests fork, one to play without read permission and one to have
// two games save to the same file at once. The children report through their exit status, because
// checks made in a child would not reach the parent.
class ProgressFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep folders apart when several test processes
        // run at the same time.
        dir_ = fs::temp_directory_path() /
               ("vesk_progress_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an interrupted run could have the same name, so it is emptied before
        // use.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Binary mode keeps the bytes exactly as given. The stream is a temporary that closes at the
    // end of the statement, so the file is complete before anything reads it.
    void write(const std::string& text) { std::ofstream(dir_ / "veskstats.ini", std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(dir_ / "veskstats.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Each call makes its own store and state, so the result can only come from what is on disk at
    // that moment.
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
    // The file locks levels[0] on purpose, to show that the first level is opened whatever the
    // file says. The other keys are scattered, with gaps between them that must read as 0.
    write("[settings]\nmusic=0\n[stats]\nlevels[0]=0\nlevels[5]=1\nlevels[30]=1\n"
          "levelstars[11,1]=1\nlevelstars[30,2]=1\n");
    GameState g = boot();
    EXPECT_EQ(g.music, 0);
    EXPECT_EQ(g.levels[0], 1);  // level 1 is always playable
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(g.levels[i], 0) << i;
    EXPECT_EQ(g.levels[5], 1);
    EXPECT_EQ(g.levels[30], 1);
    // The key's first number picks the row and the second the star, so levelstars[11,1] sets only
    // the middle entry of row 11.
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
        // The inner scope ends the store's life before the file is loaded again.
        rt::FileIniStore ini(dir_.string());
        // Only the middle star is earned here. The first and last come from the state loaded
        // above, so the merged row is {1, 1, 1} and the damaged repeat of levelstars[0,1] no
        // longer matters.
        double stars[3] = {0, 1, 0};
        // Level 1 owns star row 0 and unlocks levels[1], so the damaged levels[2] is not touched
        // and still reads 0 below.
        vesk::saveCompletion(ini, g, 1, stars);
    }
    GameState again = boot();
    EXPECT_EQ(again.levelstars[0], (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(again.levels[1], 1);
    EXPECT_EQ(again.levels[2], 0);
}

TEST_F(ProgressFile, ATruncatedFileKeepsTheLinesThatAreWhole) {
    // The last line breaks off inside a key, before any equals sign, so it holds no value to read.
    write("[stats]\nlevels[1]=1\nlevels[2]=1\nlevelst");
    GameState g = boot();
    EXPECT_EQ(g.levels[1], 1);
    EXPECT_EQ(g.levels[2], 1);
    EXPECT_EQ(g.levelstars[0], (std::array<int, 3>{0, 0, 0}));
}

// A progress file that exists but cannot be read: the game plays on with the defaults and
// never replaces the file in that run (no completion, no music switch wipes the unlocks and
// stars it holds), and says so once.
TEST_F(ProgressFile, AFileThatCannotBeReadIsNeverReplacedInThatRun) {
    // All three values differ from the defaults (music 1, levels[1] 0, star 0), so play() can tell
    // a failed load from one that succeeded.
    const std::string good = "[settings]\nmusic=0\n[stats]\nlevels[1]=1\nlevels[2]=1\nlevelstars[0,1]=1\n";
    // The length is given because the text holds zero bytes; built from the pointer alone, the
    // string would end after three bytes. Two marker bytes and seven characters of two bytes make
    // 16.
    const std::string utf16("\xff\xfe[\0s\0t\0a\0t\0s\0]\0", 16);
    struct Case {
        const char* what;
        std::string contents;
        const char* failStep;  // a read step failing with EIO
        bool unprivileged;     // the game runs as a user without read permission on the file
    };
    const Case cases[] = {
        {"an I/O error", good, "read", false},
        {"UTF-16 text", utf16, nullptr, false},
        {"no read permission", good, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.contents);
        std::string err;
        // Plays one run and returns a code instead of using test checks, since it may run in a
        // forked child: 0 is success, 10 means the load did not give the defaults, 11 means the
        // unlocks in memory were lost.
        auto play = [&]() -> int {
            // The hook answers with an error number to make the named step fail, and with 0 to let
            // a step go ahead.
            if (c.failStep)
                rt::setIniStepHook([&](const char* step, const std::string&) { return std::string(step) == c.failStep ? EIO : 0; });
            rt::FileIniStore ini(dir_.string());
            GameState g;
            vesk::loadProgress(ini, g);
            rt::setIniStepHook(nullptr);
            if (g.music != 1 || g.levels[1] != 0 || g.levelstars[0][1] != 0) return 10;  // the defaults
            // The hook is already cleared, so in the I/O error case a new read would succeed. The
            // file stays unchanged only if the store remembers that its load failed. Three saves
            // follow, so a warning given at each save would show up as extra lines.
            double stars[3] = {1, 1, 1};
            vesk::saveCompletion(ini, g, 3, stars);
            vesk::saveMusic(ini, 0);
            vesk::saveCompletion(ini, g, 4, stars);
            return g.levels[3] == 1 && g.levels[4] == 1 ? 0 : 11;  // the run itself goes on
        };
        if (c.unprivileged) {
            // Run as nobody in a folder anyone may write, with the file readable by its owner only.
            fs::permissions(dir_, fs::perms::all);
            // Replacing a file by renaming needs write permission on the folder, not on the file.
            // With the folder open to all, the child could really replace the file, so finding it
            // unchanged means something.
            fs::permissions(dir_ / "veskstats.ini", fs::perms::owner_read | fs::perms::owner_write);
            int errPipe[2];
            ASSERT_EQ(::pipe(errPipe), 0);
            // Text still buffered at the fork would be copied into the child and could be printed
            // twice.
            std::cout.flush();
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::dup2(errPipe[1], 2);
                // The group is dropped before the user, because after setuid the process may no
                // longer change its group. Exit code 20 marks a failure here, apart from the codes
                // of play().
                if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(20);
                ::_exit(play());
            }
            ::close(errPipe[1]);
            char buf[512];
            // The loop ends when read returns 0, which needs the parent's own write end closed
            // first. Reading before waitpid also keeps the child from blocking on a full pipe.
            for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
            ::close(errPipe[0]);
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            ASSERT_EQ(WEXITSTATUS(status), 0) << err;
            EXPECT_NE(err.find("Permission denied"), std::string::npos) << err;
        } else {
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(play(), 0);
            err = ::testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(read(), c.contents);
        EXPECT_NE(err.find((dir_ / "veskstats.ini").string()), std::string::npos) << err;
        EXPECT_NE(err.find("nothing will be saved"), std::string::npos) << err;
        // The first newline must be the last character, so there is exactly one line. An empty
        // text would pass too, as size() - 1 wraps round to npos, which is why the two searches
        // above are needed.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once: " << err;
        fs::remove(dir_ / "veskstats.ini");
    }
}

// Two games completing different levels a thousand times each, one saving after the other
// or at the same moment: the file ends with the unlocks and stars of both, every line whole.
TEST_F(ProgressFile, TwoGamesCompletingLevelsAtOnceKeepBothUnlocks) {
    const int kCompletions = 1000;
    std::vector<pid_t> kids;
    for (int p = 0; p < 2; ++p) {
        std::cout.flush();
        const pid_t pid = ::fork();
        if (pid == 0) {
            rt::FileIniStore ini(dir_.string());
            GameState g;
            // Each game loads once and never sees the other's later unlocks in memory. A save that
            // wrote out its whole state would therefore wipe them; saves have to merge with what
            // is on disk.
            vesk::loadProgress(ini, g);
            // Game 0 earns only the first star and game 1 only the third, so each row shows which
            // game wrote it.
            double stars[3] = {p == 0 ? 1.0 : 0.0, 0, p == 1 ? 1.0 : 0.0};
            for (int i = 0; i < kCompletions; ++i) {
                // i % 15 runs from 0 to 14, which gives 1, 3 ... 29 for game 0 and 2, 4 ... 30 for
                // game 1. No level is shared, and each is completed at least 66 times.
                const int level = 1 + 2 * (i % 15) + p;  // odd levels, or even ones
                vesk::saveCompletion(ini, g, level, stars);
                // Both games write this same key with different values, so either may win; the
                // check below accepts 0 or 1.
                if (i % 100 == 0) vesk::saveMusic(ini, p);
            }
            ::_exit(ini.hasUnsavedWrites(vesk::kProgressFile) ? 1 : 0);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child exits with 0 only if its store has no unsaved writes left, so a save given up
        // under contention fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::istringstream lines(read());
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line == "[settings]" || line == "[stats]") continue;
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << "torn line: " << line;
        const std::string value = line.substr(eq + 1);
        EXPECT_TRUE(value == "0" || value == "1") << "torn line: " << line;
    }
    GameState g = boot();
    for (int level = 1; level <= 30; ++level) {
        EXPECT_EQ(g.levels[level], 1) << "levels[" << level << "]";
        const bool odd = level % 2 == 1;
        // Level 1 is row 0 and odd, so it must hold {1, 0, 0}; level 2 is row 1 and must hold {0,
        // 0, 1}.
        EXPECT_EQ(g.levelstars[level - 1], (std::array<int, 3>{odd ? 1 : 0, 0, odd ? 0 : 1})) << "level " << level;
    }
}

TEST(Completion, MergesTheStarsWritesTheRowAndUnlocksTheNextLevel) {
    struct Case {
        int level;
        std::array<int, 3> saved;
        std::array<double, 3> attempt;
        std::array<int, 3> merged;
    };
    // A star counts if either the saved row or the attempt has it: {1, 0, 1} with {0, 1, 0} gives
    // {1, 1, 1}. Level 1 shows that finishing without stars still unlocks, level 3 that a poor
    // attempt takes nothing away, and level 30 that the last level writes its unlock key as well.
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
        // One open and one close mean that the stars and the unlock are saved together, not key by
        // key.
        EXPECT_EQ(ini.opens(), 1);
        EXPECT_EQ(ini.successfulCloses(), 1);
        // The whole section is compared, so an extra key fails as surely as a missing one. For
        // level 12 it holds levelstars[11,0] to levelstars[11,2] and levels[12].
        rt::MemoryIniStore::Section want;
        for (int n = 0; n < 3; ++n)
            want[vesk::levelstarsKey(c.level - 1, n)] = std::to_string(c.merged[static_cast<std::size_t>(n)]);
        want[vesk::levelsKey(c.level)] = "1";
        EXPECT_EQ(ini.files().at("veskstats.ini").at("stats"), want) << "level " << c.level;
        EXPECT_EQ(ini.files().at("veskstats.ini").count("settings"), 0u);
    }
}

// Saved values are found by these exact strings, so a change as small as a space after the comma
// would leave existing progress unread.
TEST(Completion, KeysHaveTheirExactForm) {
    EXPECT_EQ(vesk::levelsKey(0), "levels[0]");
    EXPECT_EQ(vesk::levelsKey(30), "levels[30]");
    EXPECT_EQ(vesk::levelstarsKey(11, 2), "levelstars[11,2]");
}

}  // namespace
