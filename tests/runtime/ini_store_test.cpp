// The INI store: exact round trips, atomic saves that survive failures, damaged files, and
// file names that cannot leave the data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "runtime/ini_store.hpp"
#include "runtime/random.hpp"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

// A fresh folder per test, removed afterwards.
class IniStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "vesk-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        dir = root / "data";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path file(const std::string& name = "veskstats.ini") const { return dir / name; }

    // The file as it stands after a successful save of music = 0 and one star.
    void saveGoodFile() {
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        store.writeNumber("settings", "music", 0);
        store.writeNumber("stats", "levelstars[2,1]", 1);
        ASSERT_TRUE(store.close());
    }

    fs::path root, dir;
};

TEST_F(IniStoreTest, NumbersReadBackExactly) {
    const double values[] = {0,       1,       -30,     0.1,     1.0 / 3,  -2.5,      1e-300, 123456789012345.0,
                             2.5e20,  DBL_MAX, DBL_MIN, 4.9e-324, -0.0,    0.30000000000000004, 1e15 + 0.5};
    {
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        for (std::size_t i = 0; i < std::size(values); ++i)
            store.writeNumber("stats", "v" + std::to_string(i), values[i]);
        ASSERT_TRUE(store.close());
    }
    rt::FileIniStore store(dir.string());
    store.open("veskstats.ini");
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(store.readNumber("stats", "v" + std::to_string(i), 999), values[i]) << "value " << i;
    EXPECT_EQ(store.readNumber("stats", "missing", 7), 7);
    EXPECT_EQ(store.readNumber("other", "v0", 8), 8);
    EXPECT_TRUE(store.close());
}

TEST_F(IniStoreTest, WholeNumbersAreStoredAsIntegers) {
    {
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        store.writeNumber("settings", "music", 1);
        store.writeNumber("stats", "levels[12]", 1);
        store.writeNumber("stats", "neg", -30);
        ASSERT_TRUE(store.close());
    }
    const std::string text = readFile(file());
    EXPECT_NE(text.find("[settings]"), std::string::npos) << text;
    EXPECT_NE(text.find("music=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("levels[12]=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("neg=-30\n"), std::string::npos) << text;
}

TEST_F(IniStoreTest, FirstStartReadsDefaultsAndTheFirstWriteCreatesFolderAndFile) {
    dir = root / "deep" / "er" / "data";
    rt::FileIniStore store(dir.string());
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("settings", "music", 1), 1);
    EXPECT_TRUE(store.close());
    EXPECT_FALSE(fs::exists(dir)) << "a close without writes leaves the disk alone";

    store.open("veskstats.ini");
    store.writeNumber("settings", "music", 0);
    EXPECT_TRUE(store.close());
    rt::FileIniStore again(dir.string());
    again.open("veskstats.ini");
    EXPECT_EQ(again.readNumber("settings", "music", 1), 0);
    again.close();
}

TEST_F(IniStoreTest, LaterWritesKeepEarlierKeys) {
    saveGoodFile();
    rt::FileIniStore store(dir.string());
    store.open("veskstats.ini");
    store.writeNumber("stats", "levels[3]", 1);
    store.writeNumber("settings", "music", 1);  // overwrites
    ASSERT_TRUE(store.close());
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("settings", "music", -1), 1);
    EXPECT_EQ(store.readNumber("stats", "levelstars[2,1]", -1), 1);
    EXPECT_EQ(store.readNumber("stats", "levels[3]", -1), 1);
    store.close();
    EXPECT_FALSE(fs::exists(file("veskstats.ini.tmp")));
}

TEST_F(IniStoreTest, StaleTemporaryFileFromACrashIsHarmless) {
    // A crash between writing the temporary file and the rename leaves a half file behind;
    // the real file is still the previous one, and the next save simply replaces the leftover.
    saveGoodFile();
    writeFile(file("veskstats.ini.tmp"), "[settings]\nmusic=1\n[stats]\nlevelstars[2,");
    {
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        EXPECT_EQ(store.readNumber("settings", "music", -1), 0);
        EXPECT_EQ(store.readNumber("stats", "levelstars[2,1]", -1), 1);
        store.writeNumber("stats", "levels[1]", 1);
        ASSERT_TRUE(store.close());
    }
    EXPECT_FALSE(fs::exists(file("veskstats.ini.tmp")));
    rt::FileIniStore store(dir.string());
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("settings", "music", -1), 0);
    EXPECT_EQ(store.readNumber("stats", "levels[1]", -1), 1);
    store.close();
}

// Each way a save can fail must leave the old file byte for byte, report the file by name and
// say false.
TEST_F(IniStoreTest, FailedSaveKeepsTheOldFileWhole) {
    struct Case {
        const char* what;
        void (*sabotage)(const fs::path& dir);
        bool tempMustBeGone;
    };
    const Case cases[] = {
        {"temporary file cannot be created",
         [](const fs::path& d) { fs::create_directory(d / "veskstats.ini.tmp"); }, false},
        {"disk full while writing",
         [](const fs::path& d) { fs::create_symlink("/dev/full", d / "veskstats.ini.tmp"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(dir, ec);
        saveGoodFile();
        const std::string before = readFile(file());
        c.sabotage(dir);

        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        store.writeNumber("settings", "music", 1);
        for (int i = 0; i < 200; ++i) store.writeNumber("stats", "k" + std::to_string(i), i + 0.5);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(store.close());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find((dir / "veskstats.ini").string()), std::string::npos) << err;

        EXPECT_EQ(readFile(file()), before);
        if (c.tempMustBeGone) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(file("veskstats.ini.tmp"))));
        }
        rt::FileIniStore reader(dir.string());
        reader.open("veskstats.ini");
        EXPECT_EQ(reader.readNumber("settings", "music", -1), 0);
        EXPECT_EQ(reader.readNumber("stats", "levelstars[2,1]", -1), 1);
        reader.close();
    }
}

TEST_F(IniStoreTest, FailedRenameRemovesTheTemporaryFile) {
    fs::create_directories(file());  // something that is not a file sits where the file goes
    fs::create_directories(file() / "keep");
    rt::FileIniStore store(dir.string());
    ::testing::internal::CaptureStderr();
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("settings", "music", 1), 1);
    store.writeNumber("settings", "music", 1);
    EXPECT_FALSE(store.close());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("veskstats.ini"), std::string::npos);
    EXPECT_FALSE(fs::exists(file("veskstats.ini.tmp")));
    EXPECT_TRUE(fs::is_directory(file() / "keep"));
}

TEST_F(IniStoreTest, FolderThatCannotBeCreatedFailsTheSave) {
    fs::create_directories(root);
    writeFile(root / "plain", "not a folder");
    rt::FileIniStore store((root / "plain" / "data").string());
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("settings", "music", 1), 1);
    store.writeNumber("settings", "music", 0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.close());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("veskstats.ini"), std::string::npos);
    EXPECT_EQ(readFile(root / "plain"), "not a folder");
}

TEST_F(IniStoreTest, DamagedFileReadsWhatParsesAndTheNextSaveRepairsIt) {
    struct Key {
        const char* section;
        const char* key;
        double expected;  // the default, 42, where the value is damaged
    };
    struct Case {
        const char* what;
        std::string contents;
        std::vector<Key> keys;
    };
    const std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0\0\xff\xfe\x80\x81", 15);
    const Case cases[] = {
        {"damaged values",
         "[settings]\nmusic=1x\n[stats]\nlevels[1]=1\nlevels[2]=nan\nlevels[3]=inf\nlevels[4]=\n"
         "levels[5]= 1 \nlevels[6]=0x10\nlevels[7]=1 2\nlevels[8]=-0.5\nlevels[9]=1e999\n",
         {{"settings", "music", 42},
          {"stats", "levels[1]", 1},
          {"stats", "levels[2]", 42},
          {"stats", "levels[3]", 42},
          {"stats", "levels[4]", 42},
          {"stats", "levels[5]", 1},
          {"stats", "levels[6]", 42},
          {"stats", "levels[7]", 42},
          {"stats", "levels[8]", -0.5},
          {"stats", "levels[9]", 42}}},
        {"truncated in the middle of a line",
         "[settings]\nmusic=0\n[stats]\nlevels[1]=1\nlevelstars[0,",
         {{"settings", "music", 0}, {"stats", "levels[1]", 1}, {"stats", "levelstars[0,0]", 42}}},
        {"truncated in a section header",
         "[settings]\nmusic=0\n[sta",
         {{"settings", "music", 0}}},
        {"garbage bytes and zero bytes between good lines",
         "[settings]\nmusic=0\n" + binary + "\n[stats]\nlevels[1]=1\n" + std::string("\0\0\0", 3) +
             "levels[2]=1\n\xff\xfe=\x01\n",
         {{"settings", "music", 0}, {"stats", "levels[1]", 1}, {"stats", "levels[2]", 1}}},
        {"all binary", binary + binary, {{"settings", "music", 42}}},
        {"repeated key", "[stats]\nlevels[1]=0\nlevels[1]=1\n[stats]\nlevels[1]=2\n", {{"stats", "levels[1]", 2}}},
        {"windows line ends", "[settings]\r\nmusic=0\r\n[stats]\r\nlevels[1]=1\r\n",
         {{"settings", "music", 0}, {"stats", "levels[1]", 1}}},
        {"keys outside any section", "music=0\n[settings]\nother=1\n",
         {{"settings", "music", 42}, {"settings", "other", 1}}},
        {"empty file", "", {{"settings", "music", 42}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(dir);
        writeFile(file(), c.contents);
        {
            rt::FileIniStore store(dir.string());
            store.open("veskstats.ini");
            for (const Key& k : c.keys) EXPECT_EQ(store.readNumber(k.section, k.key, 42), k.expected) << k.key;
            store.writeNumber("stats", "levels[20]", 1);
            ASSERT_TRUE(store.close());
        }
        // The saved file holds what parsed plus the new key, and nothing that could not be read.
        const std::string saved = readFile(file());
        EXPECT_EQ(saved.find('\0'), std::string::npos);
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        for (const Key& k : c.keys) {
            if (k.expected != 42) {
                EXPECT_EQ(store.readNumber(k.section, k.key, 42), k.expected) << k.key << " after the repair";
            }
        }
        EXPECT_EQ(store.readNumber("stats", "levels[20]", 42), 1);
        store.close();
    }
}

TEST_F(IniStoreTest, FileNamesCannotLeaveTheDataFolder) {
    fs::create_directories(dir / "sub");
    writeFile(root / "outside.ini", "[settings]\nmusic=0\n");
    writeFile(dir / "sub" / "inner.ini", "[settings]\nmusic=0\n");
    const std::string names[] = {"",          "/etc/passwd",   "../outside.ini", "sub/inner.ini", "..",
                                 ".",         "sub\\inner.ini", "x..ini",        (root / "outside.ini").string(),
                                 "bad\nname", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE("name \"" + name + "\"");
        const std::string outsideBefore = readFile(root / "outside.ini");
        rt::FileIniStore store(dir.string());
        ::testing::internal::CaptureStderr();
        store.open(name);
        EXPECT_EQ(store.readNumber("settings", "music", 1), 1) << "nothing outside the folder is read";
        store.writeNumber("settings", "music", 5);
        EXPECT_FALSE(store.close()) << "a write to a refused name is a failed save";
        EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(readFile(root / "outside.ini"), outsideBefore);
    }
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(root)) left.push_back(e.path().lexically_relative(root).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"data", "data/sub", "data/sub/inner.ini", "outside.ini"}));
}

TEST_F(IniStoreTest, PlainNamesAreAccepted) {
    for (const char* name : {"veskstats.ini", "a", ".hidden.ini", "name with spaces.ini", "x.y.z"}) {
        EXPECT_TRUE(rt::isPlainFileName(name)) << name;
        rt::FileIniStore store(dir.string());
        store.open(name);
        store.writeNumber("s", "k", 3);
        EXPECT_TRUE(store.close()) << name;
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    }
}

TEST_F(IniStoreTest, OpeningAnotherFileSavesPendingWrites) {
    rt::FileIniStore store(dir.string());
    store.open("a.ini");
    store.writeNumber("s", "k", 1);
    store.open("b.ini");  // the game always closes; a forgotten close must not lose the write
    store.writeNumber("s", "k", 2);
    EXPECT_TRUE(store.close());
    store.open("a.ini");
    EXPECT_EQ(store.readNumber("s", "k", 0), 1);
    store.close();
    store.open("b.ini");
    EXPECT_EQ(store.readNumber("s", "k", 0), 2);
    store.close();
}

TEST(IniNumber, StrictParsing) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1", true, 1},          {"0", true, 0},          {"-30", true, -30},        {" 2.5 ", true, 2.5},
        {"\t7\r", true, 7},      {"+4", true, 4},         {"1e3", true, 1000},       {".5", true, 0.5},
        {"-0.25", true, -0.25},  {"", false, 0},          {"   ", false, 0},         {"1x", false, 0},
        {"x1", false, 0},        {"1 2", false, 0},       {"nan", false, 0},         {"inf", false, 0},
        {"-inf", false, 0},      {"1e999", false, 0},     {"0x10", false, 0},        {"+-1", false, 0},
        {"++1", false, 0},       {"+", false, 0},         {"-", false, 0},           {"1,5", false, 0},
        {"1.2.3", false, 0},     {"true", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(rt::parseIniNumber(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(v, -99) << "untouched on failure: \"" << c.text << '"';
        }
    }
}

TEST(IniNumber, EveryFiniteDoubleSurvivesTheText) {
    rt::Random r(31337);
    int tried = 0;
    while (tried < 20000) {
        std::uint64_t bits = r.next();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        ++tried;
        double back = 0;
        const std::string text = rt::iniNumberText(v);
        ASSERT_TRUE(rt::parseIniNumber(text, back)) << text;
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v) == 0 || (v == 0 && back == 0), true) << text;
    }
    EXPECT_EQ(rt::iniNumberText(1), "1");
    EXPECT_EQ(rt::iniNumberText(-0.0), "0");
    EXPECT_EQ(rt::iniNumberText(0.5), "0.5");
}

TEST(MemoryIniStore, WritesReachTheFilesOnlyOnASuccessfulClose) {
    rt::MemoryIniStore store;
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("settings", "music", 1), 1);
    store.writeNumber("settings", "music", 0);
    EXPECT_EQ(store.readNumber("settings", "music", 1), 0) << "reads see the group's own writes";
    EXPECT_EQ(store.text("veskstats.ini", "settings", "music"), "");
    EXPECT_TRUE(store.close());
    EXPECT_EQ(store.text("veskstats.ini", "settings", "music"), "0");

    store.setFailWrites(true);
    store.open("veskstats.ini");
    store.writeNumber("settings", "music", 1);
    EXPECT_FALSE(store.close());
    EXPECT_EQ(store.text("veskstats.ini", "settings", "music"), "0");
    store.setFailWrites(false);

    store.files()["veskstats.ini"]["stats"]["levels[1]"] = "garbage";
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("stats", "levels[1]", 0), 0);
    EXPECT_EQ(store.readNumber("settings", "music", 1), 0);
    EXPECT_TRUE(store.close());
    EXPECT_EQ(store.opens(), 3);

    store.open("../escape.ini");
    store.writeNumber("s", "k", 1);
    EXPECT_FALSE(store.close());
    EXPECT_EQ(store.files().count("../escape.ini"), 0u);
}

}  // namespace
