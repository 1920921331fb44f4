// The INI store: exact round trips, atomic saves that survive failures, damaged files, and
// file names that cannot leave the data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ini_store.hpp"
#include "runtime/random.hpp"

namespace fs = std::filesystem;

namespace {

// A path that cannot be opened gives an empty string, not an error, so comparing a file before and
// after passes when it is absent both times. Binary mode keeps zero bytes and carriage returns as
// they are on disk.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent folder must exist: ofstream does not create it and a failed open is not reported
// here. Tests that plant a file before any save therefore call create_directories first.
void writeFile(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

// Temporary files of a save (name.tmp-XXXXXX) in dir.
std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> out;
    // With an error_code a folder that does not exist yields the end iterator, so the result is an
    // empty list and not an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        // The search text covers both the fixed name, name.tmp, and the suffixed form,
        // name.tmp-XXXXXX. The lock file ends in .lock and is not counted.
        if (n.find(".tmp") != std::string::npos) out.push_back(n);
    }
    return out;
}

// Runs f in a child process and returns its wait status. The child ends with _exit: its
// exit code is f's result, 99 for an exception.
int inChild(const std::function<int()>& f) {
    // Anything still buffered at the fork would be copied into the child and could be printed
    // twice, so both streams are emptied first.
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The value stays 99 when f throws. The exception has to end here: unwinding further would
        // carry on the test program inside the child.
        int rc = 99;
        try {
            rc = f();
        } catch (...) {
        }
        // _exit runs no destructors of static objects and no exit handlers, and flushes no stream,
        // so the child cannot run the parent's cleanup or print its buffered output; what it wrote
        // to cerr is flushed by hand.
        std::cerr.flush();
        ::_exit(rc);
    }
    // This is the raw wait status: callers take it apart with WIFSIGNALED, WTERMSIG, WIFEXITED and
    // WEXITSTATUS.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A hook that fails one step with an error, or never when step is empty.
struct StepFault {
    std::string step;
    int error = 0;
    // Counts how often the failing step was reached, which lets a test tell a save that was tried
    // and failed from one that was not tried.
    int hits = 0;
    // The hook captures this, so the object must stay where it was built while the hook is set;
    // tests make it as a local or through make_unique. Steps with another name return 0, which
    // lets them go ahead.
    StepFault(std::string s, int e) : step(std::move(s)), error(e) {
        rt::setIniStepHook([this](const char* name, const std::string&) {
            if (step != name) return 0;
            ++hits;
            return error;
        });
    }
    // Clears the hook instead of restoring an earlier one, so a StepFault cannot be nested inside
    // another hook.
    ~StepFault() { rt::setIniStepHook(nullptr); }
};

// A fresh folder per test, removed afterwards.
class IniStoreTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and pattern holds the real path afterwards. The data folder is only named here, not made:
    // creating it is left to the store or to the test.
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "vesk-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        dir = root / "data";
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path file(const std::string& name = "veskstats.ini") const { return dir / name; }

    // The file as it stands after a successful save of music = 0 and one star.
    void saveGoodFile() {
        // An ASSERT in a helper returns from the helper only. A failure here marks the test as
        // failed, but the calling test still runs on.
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        store.writeNumber("settings", "music", 0);
        store.writeNumber("stats", "levelstars[2,1]", 1);
        ASSERT_TRUE(store.close());
    }

    // The store's folder lies one level below the removed root, which leaves room for files beside
    // it that show whether a save reached outside.
    fs::path root, dir;
};

TEST_F(IniStoreTest, NumbersReadBackExactly) {
    // The values cover the ends of the double range, the smallest subnormal (4.9e-324) and numbers
    // that need 17 significant digits, such as 0.30000000000000004 and 1e15 + 0.5. EXPECT_EQ
    // compares with ==, so -0.0 may come back as 0.
    const double values[] = {0,       1,       -30,     0.1,     1.0 / 3,  -2.5,      1e-300, 123456789012345.0,
                             2.5e20,  DBL_MAX, DBL_MIN, 4.9e-324, -0.0,    0.30000000000000004, 1e15 + 0.5};
    {
        // The block ends this store's life before the next one is made, so the values below can
        // only come from the file.
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        for (std::size_t i = 0; i < std::size(values); ++i)
            store.writeNumber("stats", "v" + std::to_string(i), values[i]);
        ASSERT_TRUE(store.close());
    }
    rt::FileIniStore store(dir.string());
    store.open("veskstats.ini");
    // The default 999 is not among the values, so a key that was lost cannot pass for one that was
    // read.
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(store.readNumber("stats", "v" + std::to_string(i), 999), values[i]) << "value " << i;
    EXPECT_EQ(store.readNumber("stats", "missing", 7), 7);
    // Key v0 exists under stats only; a lookup in another section must give the default and not
    // find it there.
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
    // The newline is part of the search text, so music=1.0 or music=10 would not match.
    EXPECT_NE(text.find("music=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("levels[12]=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("neg=-30\n"), std::string::npos) << text;
}

TEST_F(IniStoreTest, FirstStartReadsDefaultsAndTheFirstWriteCreatesFolderAndFile) {
    // None of these three levels exists yet, so the save has to make the whole chain of folders
    // and not just the last one.
    dir = root / "deep" / "er" / "data";
    rt::FileIniStore store(dir.string());
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("settings", "music", 1), 1);
    EXPECT_TRUE(store.close());
    EXPECT_FALSE(fs::exists(dir)) << "a close without writes leaves the disk alone";

    // The same store can be opened again after a close. This time there is a write, and that is
    // what brings the folder and the file into being.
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
    // The leftover says music=1 while the real file says music=0, so the reads below would show it
    // if the store took the leftover. Of the three planted names the save clears the fixed one and
    // the one with six letters or digits after the dash; keep.me has a dot and seven characters,
    // so it belongs to someone else and stays.
    writeFile(file("veskstats.ini.tmp"), "[settings]\nmusic=1\n[stats]\nlevelstars[2,");
    writeFile(file("veskstats.ini.tmp-a1B2c3"), "[settings]\nmus");
    writeFile(file("veskstats.ini.tmp-keep.me"), "not one of ours");
    {
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        EXPECT_EQ(store.readNumber("settings", "music", -1), 0);
        EXPECT_EQ(store.readNumber("stats", "levelstars[2,1]", -1), 1);
        store.writeNumber("stats", "levels[1]", 1);
        ASSERT_TRUE(store.close());
    }
    EXPECT_FALSE(fs::exists(file("veskstats.ini.tmp")));
    EXPECT_FALSE(fs::exists(file("veskstats.ini.tmp-a1B2c3")));
    EXPECT_TRUE(fs::exists(file("veskstats.ini.tmp-keep.me")));
    rt::FileIniStore store(dir.string());
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("settings", "music", -1), 0);
    EXPECT_EQ(store.readNumber("stats", "levels[1]", -1), 1);
    store.close();
}

// Each way a save can fail must leave the old file byte for byte, leave no temporary file,
// report the file by name and say false.
TEST_F(IniStoreTest, FailedSaveKeepsTheOldFileWhole) {
    struct Case {
        const char* step;
        int error;
        const char* what;
    };
    // The steps stand in the order a save takes them, from making the folder to the rename. Each
    // error number must come back in the message as its strerror text, so ENOSPC has to be
    // reported as a full disk and not as some general failure.
    const Case cases[] = {
        {"mkdir", EIO, "the folder cannot be made"},
        {"lock-open", EACCES, "the lock file cannot be made"},
        {"lock", ENOLCK, "the lock cannot be taken"},
        {"temp-create", EACCES, "the temporary file cannot be created"},
        {"temp-chmod", EPERM, "its permissions cannot be set"},
        {"temp-write", ENOSPC, "the disk is full"},
        {"temp-sync", EIO, "the disk fails the flush"},
        {"temp-close", EIO, "the close reports a late write error"},
        {"rename", EXDEV, "the rename fails"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Each case starts from a folder holding just the good file, so nothing left by the case
        // before can count for or against it. The mkdir step is still reached although the folder
        // exists, as the check for one hit below requires.
        fs::remove_all(dir, ec);
        saveGoodFile();
        const std::string before = readFile(file());
        // The store lives on the heap so that it can outlast the fault: the inner block ends first
        // and clears the hook, then reset destroys the store with saves working again.
        auto store = std::make_unique<rt::FileIniStore>(dir.string());
        {
            StepFault fault(c.step, c.error);
            store->open("veskstats.ini");
            store->writeNumber("settings", "music", 1);
            // The extra keys make the new contents much longer than the old, so a partly replaced
            // file would not compare equal. The values are easy to check: k7 holds 7.5 and k199
            // holds 199.5.
            for (int i = 0; i < 200; ++i) store->writeNumber("stats", "k" + std::to_string(i), i + 0.5);
            ::testing::internal::CaptureStderr();
            EXPECT_FALSE(store->close());
            const std::string err = ::testing::internal::GetCapturedStderr();
            // One hit means the step was reached, and that a single close does not try the save a
            // second time by itself.
            EXPECT_EQ(fault.hits, 1);
            EXPECT_NE(err.find((dir / "veskstats.ini").string()), std::string::npos) << err;
            EXPECT_NE(err.find(std::strerror(c.error)), std::string::npos) << err;
            EXPECT_EQ(readFile(file()), before);
            EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
            EXPECT_TRUE(store->hasUnsavedWrites("veskstats.ini"));
            store->open("veskstats.ini");  // the unsaved writes are still what the game believes
            EXPECT_EQ(store->readNumber("settings", "music", -1), 1);
            EXPECT_EQ(store->readNumber("stats", "k7", -1), 7.5);
            // The fault is still set, so the save fails here too and the writes keep waiting for
            // the store's destruction.
            store->close();
        }
        store.reset();  // the game closes: the save is tried once more, and now succeeds
        // A second store has no memory of the unsaved writes, so what it reads was really written
        // when the first one was destroyed.
        rt::FileIniStore reader(dir.string());
        reader.open("veskstats.ini");
        EXPECT_EQ(reader.readNumber("settings", "music", -1), 1);
        EXPECT_EQ(reader.readNumber("stats", "k199", -1), 199.5);
        EXPECT_EQ(reader.readNumber("stats", "levelstars[2,1]", -1), 1);
        reader.close();
    }
}

TEST_F(IniStoreTest, FailedRenameRemovesTheTemporaryFile) {
    // A folder takes the file's name, and the child inside it shows at the end whether the save
    // removed or emptied what was there. Reading such a path gives defaults, and only the close
    // reports failure.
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
    // A regular file stands where a parent folder would have to be, so the data folder cannot be
    // made whatever the permissions. Running as root would get past a read-only folder, but not
    // past this.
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
    // The literal is split after \x7f because a hex escape takes every hex digit that follows, and
    // the E of ELF is one. The length of 15 is given because the bytes include zeros, at which a
    // plain C string would end.
    const std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0\0\xff\xfe\x80\x81", 15);
    // A value counts only when the whole of it is a finite decimal number: " 1 " is trimmed and
    // gives 1, while 1x, 0x10, nan and 1e999 give the default. For a repeated key the last line
    // wins, also across a repeated section header, so 0, 1, 2 reads as 2. Bad bytes cost no more
    // than their own line, and zero bytes in front of levels[2] do not even cost that.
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
            // No file above holds 42, so getting it back means the value was refused or absent.
            for (const Key& k : c.keys) EXPECT_EQ(store.readNumber(k.section, k.key, 42), k.expected) << k.key;
            // The close needs something to save, since one without writes leaves the file as it is
            // and the damage would stay.
            store.writeNumber("stats", "levels[20]", 1);
            ASSERT_TRUE(store.close());
        }
        // The saved file holds what parsed plus the new key, and nothing that could not be read.
        const std::string saved = readFile(file());
        EXPECT_EQ(saved.find('\0'), std::string::npos);
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        for (const Key& k : c.keys) {
            // Refused keys are left out here: reading the default again would say nothing about
            // the repair.
            if (k.expected != 42) {
                EXPECT_EQ(store.readNumber(k.section, k.key, 42), k.expected) << k.key << " after the repair";
            }
        }
        EXPECT_EQ(store.readNumber("stats", "levels[20]", 42), 1);
        store.close();
    }
}

// A damaged file can hold what the reader takes but would refuse once it starts a saved
// file: a key kept outside any section whose name begins with the bytes of a UTF-16 mark, or
// enough of them to take the file past its size limit. A save reported done always reads
// back, and one that could not is not written at all.
TEST_F(IniStoreTest, ASaveNeverWritesAFileTheReaderRefuses) {
    struct Case {
        const char* what;
        std::string contents;
        bool saves;  // false: the save must fail and leave the old file
    };
    // In the first three, dropping the unreadable or blank start would put FF FE or FE FF at the
    // front of the saved file, where the reader takes them for a UTF-16 mark. The last holds 8 +
    // 12 + 6 bytes, the padding of the limit less 40, and 3 more: 11 bytes under the limit. The
    // new line levels[6]=1 takes 12 with its line end, which brings the file to one byte over.
    const Case cases[] = {
        {"FF FE starting a key before the sections", "x\n\xff\xfe=1\n[stats]\nlevels[5]=1\n", true},
        {"FE FF starting a key before the sections", "\n\xfe\xff=1\n[stats]\nlevels[5]=1\n", true},
        {"FF FE as a whole line before the sections", " \n\xff\xfe\n[stats]\nlevels[5]=1\n", true},
        {"just under the size limit",
         "[stats]\nlevels[5]=1\n[pad]\n" + std::string(rt::kMaxIniFileBytes - 40, 'k') + "=1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        writeFile(file(), c.contents);
        // Declared outside the block because the check for levels[6] needs it after the store is
        // gone.
        bool saved = false;
        {
            rt::FileIniStore store(dir.string());
            store.open("veskstats.ini");
            ASSERT_EQ(store.readNumber("stats", "levels[5]", 0), 1) << "the damaged file is readable";
            store.writeNumber("stats", "levels[6]", 1);
            ::testing::internal::CaptureStderr();
            saved = store.close();
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(saved, c.saves) << err;
            if (!saved) {
                EXPECT_NE(err.find(file().string()), std::string::npos) << err;
            }
            ::testing::internal::CaptureStderr();  // the retry when the store closes
        }
        ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        rt::FileIniStore reader(dir.string());
        reader.open("veskstats.ini");
        EXPECT_EQ(reader.readNumber("stats", "levels[5]", 0), 1);
        // After a refused save the old file must still be in place: levels[5] reads 1 and
        // levels[6] falls back to the default, 0.
        EXPECT_EQ(reader.readNumber("stats", "levels[6]", 0), saved ? 1 : 0);
        reader.close();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "") << "the next start reads the file";
    }
}

TEST_F(IniStoreTest, FileNamesCannotLeaveTheDataFolder) {
    fs::create_directories(dir / "sub");
    writeFile(root / "outside.ini", "[settings]\nmusic=0\n");
    writeFile(dir / "sub" / "inner.ini", "[settings]\nmusic=0\n");
    // The list mixes empty and dot names, absolute paths, both kinds of slash and control
    // characters. The last is built with an explicit length of 3, since otherwise the string would
    // end at the zero byte and be just "a". Two dots in a row are refused even inside a name, as
    // in x..ini.
    const std::string names[] = {"",          "/etc/passwd",   "../outside.ini", "sub/inner.ini", "..",
                                 ".",         "sub\\inner.ini", "x..ini",        (root / "outside.ini").string(),
                                 "bad\nname", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE("name \"" + name + "\"");
        const std::string outsideBefore = readFile(root / "outside.ini");
        rt::FileIniStore store(dir.string());
        ::testing::internal::CaptureStderr();
        store.open(name);
        // Both planted files say music=0, so the default of 1 shows that neither of them was read.
        EXPECT_EQ(store.readNumber("settings", "music", 1), 1) << "nothing outside the folder is read";
        store.writeNumber("settings", "music", 5);
        EXPECT_FALSE(store.close()) << "a write to a refused name is a failed save";
        EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(readFile(root / "outside.ini"), outsideBefore);
    }
    std::vector<std::string> left;
    // The listing covers the whole root, so a lock file or a temporary file made for a refused
    // name would show up as well, not only a changed target.
    for (const auto& e : fs::recursive_directory_iterator(root)) left.push_back(e.path().lexically_relative(root).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"data", "data/sub", "data/sub/inner.ini", "outside.ini"}));
}

TEST_F(IniStoreTest, PlainNamesAreAccepted) {
    // The counterpart of the refused names: a leading dot, spaces and several single dots are
    // fine.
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
    // The file a.ini had no close of its own, so its 1 was saved by opening b.ini. The different
    // value in b.ini shows that the pending write did not end up in the wrong file.
    store.open("a.ini");
    EXPECT_EQ(store.readNumber("s", "k", 0), 1);
    store.close();
    store.open("b.ini");
    EXPECT_EQ(store.readNumber("s", "k", 0), 2);
    store.close();
}

TEST_F(IniStoreTest, AFailedSaveIsSaidOnceAndItsWritesGoOutWithTheNextSave) {
    saveGoodFile();
    rt::FileIniStore store(dir.string());
    std::string err;
    {
        // The fault covers both closes, so two saves fail in a row for the same file while the
        // store lives on.
        StepFault fault("rename", EIO);
        store.open("veskstats.ini");
        store.writeNumber("stats", "levels[4]", 1);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(store.close());
        store.open("veskstats.ini");
        store.writeNumber("stats", "levels[5]", 1);
        EXPECT_FALSE(store.close());
        err = ::testing::internal::GetCapturedStderr();
        // Two hits show that the second close really tried again. Silence about it in the message
        // must not mean that the save was skipped.
        EXPECT_EQ(fault.hits, 2);
    }
    std::size_t said = 0;
    // Counts each place where the text occurs, moving on one character after every find.
    for (std::size_t at = err.find("cannot save"); at != std::string::npos; at = err.find("cannot save", at + 1)) ++said;
    EXPECT_EQ(said, 1u) << err;
    EXPECT_NE(err.find("tried again"), std::string::npos) << err;

    store.open("veskstats.ini");
    store.writeNumber("stats", "levels[6]", 1);
    EXPECT_TRUE(store.close());
    EXPECT_FALSE(store.hasUnsavedWrites("veskstats.ini"));
    rt::FileIniStore reader(dir.string());
    reader.open("veskstats.ini");
    // Keys 4 and 5 were written in the closes that failed and go out together with key 6. The keys
    // of the earlier good file have to survive as well.
    for (const char* k : {"levels[4]", "levels[5]", "levels[6]", "levelstars[2,1]"})
        EXPECT_EQ(reader.readNumber("stats", k, 0), 1) << k;
    EXPECT_EQ(reader.readNumber("settings", "music", -1), 0);
    reader.close();
}

// Two games on one device, each with its own view of the file: a key one of them changed
// gets its value; a key it merely wrote again as it had read it keeps what the other saved.
TEST_F(IniStoreTest, ASaveMergesWithWhatAnotherGameSavedSinceItRead) {
    saveGoodFile();  // music 0, levelstars[2,1] 1
    rt::FileIniStore a(dir.string()), b(dir.string());
    for (rt::FileIniStore* s : {&a, &b}) {  // both boot
        s->open("veskstats.ini");
        EXPECT_EQ(s->readNumber("settings", "music", 1), 0);
        // The key levelstars[2,0] is not in the file, so both stores read it as the default 0.
        // That default counts as the value read when B later writes 0.
        EXPECT_EQ(s->readNumber("stats", "levelstars[2,0]", 0), 0);
        EXPECT_EQ(s->readNumber("stats", "levelstars[2,1]", 0), 1);
        EXPECT_EQ(s->readNumber("stats", "levels[3]", 0), 0);
        s->close();
    }
    // A completes level 3 with star 0; B completes it with star 2 (writing star 0 as the 0
    // it read), then turns the music on; A turns it on and off again later.
    a.open("veskstats.ini");
    // Star 0 changes from the 0 that was read to 1 and is saved; star 1 is written as it was read;
    // star 2 is written as 0.
    a.writeNumber("stats", "levelstars[2,0]", 1);
    a.writeNumber("stats", "levelstars[2,1]", 1);
    a.writeNumber("stats", "levelstars[2,2]", 0);
    a.writeNumber("stats", "levels[3]", 1);
    ASSERT_TRUE(a.close());
    b.open("veskstats.ini");
    // B writes star 0 as the 0 it read at the start, which is no change, so the 1 that A saved
    // since then stays. Star 2 goes from 0 to 1 and is saved. Merged, the three stars read 1, 1,
    // 1; a save that wrote B's whole view would turn star 0 back to 0.
    b.writeNumber("stats", "levelstars[2,0]", 0);
    b.writeNumber("stats", "levelstars[2,1]", 1);
    b.writeNumber("stats", "levelstars[2,2]", 1);
    b.writeNumber("stats", "levels[3]", 1);
    ASSERT_TRUE(b.close());
    b.open("veskstats.ini");
    b.writeNumber("settings", "music", 1);
    ASSERT_TRUE(b.close());
    rt::FileIniStore reader(dir.string());
    // One reader serves both checks and sees music go from 1 to 0 between them, so each open has
    // to take in what other stores have saved since the last one.
    auto check = [&](double music) {
        reader.open("veskstats.ini");
        EXPECT_EQ(reader.readNumber("settings", "music", -1), music);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(reader.readNumber("stats", "levelstars[2," + std::to_string(n) + "]", -1), 1) << "star " << n;
        EXPECT_EQ(reader.readNumber("stats", "levels[3]", -1), 1);
        reader.close();
    };
    check(1);
    a.open("veskstats.ini");
    a.writeNumber("settings", "music", 1);  // A's toggles: the newest setting wins
    ASSERT_TRUE(a.close());
    a.open("veskstats.ini");
    a.writeNumber("settings", "music", 0);
    ASSERT_TRUE(a.close());
    check(0);
}

TEST_F(IniStoreTest, PlantedSymlinksAreNeverFollowed) {
    const fs::path victim = root / "victim.txt";
    // The name has to be freed first because create_symlink fails on one that exists. Removing a
    // link removes the link itself and not the file it points to.
    auto plant = [&](const fs::path& at) {
        std::error_code ec;
        fs::remove(at, ec);
        fs::create_symlink(victim, at);
    };
    auto victimIntact = [&] { EXPECT_EQ(readFile(victim), "precious"); };
    writeFile(victim, "precious");
    saveGoodFile();

    // At the old fixed temporary name and at a hundred names of the temporary pattern.
    plant(file("veskstats.ini.tmp"));
    rt::Random r(5);
    // There are 26 + 26 + 10 = 62 characters, which is the divisor used below. Six of them allow
    // about 57 billion names, so a save will hardly draw one of the hundred planted; what is
    // tested is mainly that the links are cleared without touching their target.
    const char* alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int i = 0; i < 100; ++i) {
        std::string name = "veskstats.ini.tmp-";
        for (int k = 0; k < 6; ++k) name += alphabet[r.next() % 62];
        plant(file(name));
    }
    {
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        store.writeNumber("stats", "levels[2]", 1);
        EXPECT_TRUE(store.close());
    }
    victimIntact();
    // symlink_status looks at the name itself. A plain status would follow a link and report its
    // target as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
    EXPECT_EQ(temporaries(dir), std::vector<std::string>{}) << "the planted links are removed, not followed";

    // Swapped in for the temporary file while it is written: the save refuses the name.
    const std::string before = readFile(file());
    {
        // At temp-sync the data is already written and the path passed in is the temporary file's.
        // The store still has its own file open, so just the name now leads elsewhere, and a
        // rename would put the link where the saved file belongs.
        rt::setIniStepHook([&](const char* step, const std::string& path) {
            if (std::string(step) == "temp-sync") plant(path);
            return 0;
        });
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        store.writeNumber("stats", "levels[3]", 1);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(store.close());
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("replaced while it was being written"), std::string::npos);
        // The hook must be cleared before the retry, or it would swap in a link again. The open
        // and close that follow add no write: levels[3] is still waiting from the failed save.
        rt::setIniStepHook(nullptr);
        store.open("veskstats.ini");
        EXPECT_TRUE(store.close()) << "the next save goes through";
    }
    victimIntact();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));

    // At the lock file: no lock through a link, so no save, and the victim is not touched
    // (nor created, when the link dangles).
    for (bool dangling : {false, true}) {
        // The dangling case comes second because it deletes the victim for good. Opening a
        // dangling link with O_CREAT can create its target, which is why the victim's absence is
        // checked afterwards.
        if (dangling) fs::remove(victim);
        plant(file("veskstats.ini.lock"));
        const std::string kept = readFile(file());
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        store.writeNumber("stats", "levels[9]", 1);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(store.close());
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("veskstats.ini.lock"), std::string::npos);
        EXPECT_EQ(readFile(file()), kept);
        if (dangling) {
            EXPECT_FALSE(fs::exists(victim));
        } else {
            victimIntact();
        }
        // Removed before the store is destroyed at the end of this pass, so its last try can take
        // the lock and save. The contents to compare with are therefore read anew in each pass.
        fs::remove(file("veskstats.ini.lock"));
    }
}

// The save killed (kill -9) before each of its system calls in turn: the file is always the
// old one or the new one, whole, and the next save works and clears what was left behind.
TEST_F(IniStoreTest, AKillAtAnySystemCallLeavesTheOldOrTheNewFile) {
    const int kKeys = 60;
    // Key number i holds base + i, so k0 alone tells which save a file comes from: 1000 to 1059
    // for the old one and 2000 to 2059 for the new. The ranges do not overlap, so a mixture of the
    // two cannot go unnoticed.
    auto writeAll = [&](rt::FileIniStore& s, double base) {
        s.open("veskstats.ini");
        for (int i = 0; i < kKeys; ++i) s.writeNumber("stats", "k" + std::to_string(i), base + i);
        return s.close();
    };
    int kills = 0;
    // The loop has no upper bound and ends with the first child that survives. If a save passes n
    // steps, children 1 to n are killed and number n + 1 never reaches its count, exits with 0 and
    // ends the loop with kills equal to n.
    for (int at = 1;; ++at) {
        SCOPED_TRACE("killed at system call " + std::to_string(at));
        std::error_code ec;
        fs::remove_all(dir, ec);
        {
            rt::FileIniStore s(dir.string());
            ASSERT_TRUE(writeAll(s, 1000));
        }
        const std::string before = readFile(file());
        const int status = inChild([&] {
            int calls = 0;
            rt::setIniStepHook([&](const char*, const std::string&) {
                // The hook runs before the step it names, so the steps before this one are done
                // and this one is not. SIGKILL cannot be caught, so no destructor gets to tidy up
                // or retry the save.
                if (++calls == at) ::raise(SIGKILL);
                return 0;
            });
            rt::FileIniStore s(dir.string());
            return writeAll(s, 2000) ? 0 : 1;
        });
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) {
            // A child that was not killed must have saved: 1 would mean a failed save and 99 an
            // exception. The assertion stops the test there and does not take such a child for the
            // end of the steps.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            break;
        }
        ++kills;
        rt::FileIniStore reader(dir.string());
        reader.open("veskstats.ini");
        const double first = reader.readNumber("stats", "k0", -1);
        ASSERT_TRUE(first == 1000 || first == 2000) << first;
        for (int i = 0; i < kKeys; ++i)
            ASSERT_EQ(reader.readNumber("stats", "k" + std::to_string(i), -1), first + i) << "a torn file";
        reader.close();
        if (first == 1000) {
            EXPECT_EQ(readFile(file()), before);
        }
        // The kernel drops a flock lock when the process holding it ends, so a killed save cannot
        // shut out the next one.
        ASSERT_TRUE(writeAll(reader, 3000)) << "the lock died with the process";
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
    }
    // A hook that was not called would let the first child survive and end the loop with nothing
    // tested; the minimum rules that out.
    EXPECT_GE(kills, 10);
    std::cout << "[ figures  ] the save was killed at each of its " << kills << " system calls\n";
}

// The lock held by another game (here by the test itself): a save waits for it no longer
// than the store's time limit, and one that could not take it is said once and tried again
// at the next save and when the store closes, as a failed save is.
TEST_F(IniStoreTest, ASaveDoesNotWaitForALockHeldTooLong) {
    saveGoodFile();
    const fs::path lockPath = file("veskstats.ini.lock");
    // A flock lock belongs to the open file description, not to the process. The store opens the
    // lock file by itself, so this descriptor shuts it out just as another process would.
    const int held = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    {
        rt::FileIniStore store(dir.string());
        // With a limit of zero a busy lock fails the save without a wait, which keeps the test
        // quick and independent of timing.
        store.setLockTimeLimit(std::chrono::milliseconds(0));
        ::testing::internal::CaptureStderr();
        for (const char* key : {"levels[4]", "levels[5]"}) {
            store.open("veskstats.ini");
            store.writeNumber("stats", key, 1);
            EXPECT_FALSE(store.close()) << key;
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(lockPath.string()), std::string::npos) << err;
        EXPECT_NE(err.find("tried again"), std::string::npos) << err;
        // The one line end is also the last character, so the two failed saves wrote a single line
        // between them.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once: " << err;
        EXPECT_TRUE(store.hasUnsavedWrites("veskstats.ini"));
        // Let go while the store still exists, since it is the try made in its destructor that has
        // to get the lock.
        ASSERT_EQ(::flock(held, LOCK_UN), 0);
    }  // closing: the writes go out now that the lock is free
    rt::FileIniStore reader(dir.string());
    reader.open("veskstats.ini");
    for (const char* k : {"levels[4]", "levels[5]", "levelstars[2,1]"}) EXPECT_EQ(reader.readNumber("stats", k, 0), 1) << k;
    reader.close();

    // Held only for a moment (let go while the save waits): the save takes it and succeeds.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    int waits = 0;
    // The hook makes the timing certain: the first wait itself lets the lock go, so the next try
    // succeeds. This store keeps its normal time limit, because with zero there would be no wait
    // to act in.
    rt::setIniStepHook([&](const char* step, const std::string&) {
        if (std::string(step) == "lock-wait" && ++waits == 1) ::flock(held, LOCK_UN);
        return 0;
    });
    rt::FileIniStore store(dir.string());
    store.open("veskstats.ini");
    store.writeNumber("stats", "levels[7]", 1);
    EXPECT_TRUE(store.close());
    rt::setIniStepHook(nullptr);
    EXPECT_EQ(waits, 1);
    ::close(held);
}

// Two processes saving a thousand times each, every save with a key of its own and a key
// both change: afterwards every key of both is in the file, and every line is whole.
TEST_F(IniStoreTest, TwoProcessesSavingAtOnceKeepEveryWrite) {
    const int kSaves = 1000;
    fs::create_directories(dir);
    // Counters changed in a child stay in the child's memory, so each child sends its two numbers
    // back through a pipe of its own.
    int pipes[2][2];
    std::vector<pid_t> kids;
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(::pipe(pipes[p]), 0);
        std::cout.flush();
        // Forked directly because both children must run at the same time; inChild would wait for
        // the first before the second could start.
        const pid_t pid = ::fork();
        if (pid == 0) {
            int waits = 0;
            rt::setIniStepHook([&](const char* step, const std::string&) {
                if (std::string(step) == "lock-wait") ++waits;
                return 0;
            });
            int failures = 0;
            const std::string me = p == 0 ? "a" : "b";
            rt::FileIniStore store(dir.string());
            for (int i = 0; i < kSaves; ++i) {
                store.open("veskstats.ini");
                store.writeNumber("stats", me + "[" + std::to_string(i) + "]", 1);
                // Both processes change this key in turn, 0 on even saves and 1 on odd ones. The
                // last save has i = 999, so either process finishes with 1.
                store.writeNumber("settings", "music", i % 2);
                if (!store.close()) ++failures;
            }
            const std::string report = std::to_string(waits) + " " + std::to_string(failures);
            // The report is a few bytes and fits in the pipe's buffer, so the child can write it
            // and exit before the parent starts to read.
            if (::write(pipes[p][1], report.data(), report.size()) < 0) ::_exit(2);
            ::_exit(0);
        }
        ::close(pipes[p][1]);
        // The parent has closed its own copy of the write end by now. With that copy open, the
        // read below would wait for ever on a child that died without reporting; closed, it
        // returns 0 and the assertion fails.
        kids.push_back(pid);
    }
    int waits[2] = {0, 0}, failures[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        int status = 0;
        ::waitpid(kids[static_cast<std::size_t>(p)], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The buffer is zeroed and one byte shorter is read, so the text ends in a zero however
        // long the report is.
        char buf[64] = {};
        ASSERT_GT(::read(pipes[p][0], buf, sizeof buf - 1), 0);
        ::close(pipes[p][0]);
        std::istringstream(buf) >> waits[p] >> failures[p];
        EXPECT_EQ(failures[p], 0);
    }
    const std::string text = readFile(file());
    std::istringstream lines(text);
    int keys = 0;
    for (std::string line; std::getline(lines, line);) {
        // Whatever is not blank and not one of the two section headers must be a whole key=number
        // line, so a cut or interleaved write fails at one of the two assertions.
        if (line.empty() || line == "[settings]" || line == "[stats]") continue;
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << "torn line: " << line;
        double v = 0;
        ASSERT_TRUE(rt::parseIniNumber(line.substr(eq + 1), v)) << "torn line: " << line;
        ++keys;
    }
    rt::FileIniStore reader(dir.string());
    reader.open("veskstats.ini");
    int present = 0;
    for (const char* me : {"a", "b"})
        for (int i = 0; i < kSaves; ++i) present += reader.readNumber("stats", me + ("[" + std::to_string(i) + "]"), 0) == 1;
    EXPECT_EQ(reader.readNumber("settings", "music", -1), 1);  // both ended on an odd save
    reader.close();
    EXPECT_EQ(present, 2 * kSaves);
    // Two thousand keys of their own plus the shared music key make 2001 lines. A larger count
    // would mean repeated or stray lines, which the lookups above would not show.
    EXPECT_EQ(keys, 2 * kSaves + 1);
    EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
    std::cout << "[ figures  ] " << 2 * kSaves << " saves by two processes: " << present << " of " << 2 * kSaves
              << " keys kept, the lock was busy " << waits[0] << " + " << waits[1] << " times, torn lines 0\n";
}

// A file that exists but cannot be read is never replaced while the store lives, and
// standard error says so once.
TEST_F(IniStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;
        const char* failStep;  // a read step that fails with EIO, or nullptr
        const char* reason;
    };
    // The mark takes 2 bytes and the six characters of [set] and its line end take 2 each, 14 in
    // all. The length is given because every second byte after the mark is zero. Dropping the
    // first two bytes gives the case without a mark.
    const std::string utf16le("\xff\xfe[\0s\0e\0t\0]\0\n\0", 14);
    // Where the file holds settings, they say music=0, so reading the default 1 shows that nothing
    // was taken from it. The last case is 19 bytes of good lines plus a full limit of semicolons,
    // so 19 bytes over.
    const Case cases[] = {
        {"an I/O error while reading", [](const fs::path& f) { writeFile(f, "[settings]\nmusic=0\n"); }, "read",
         "Input/output error"},
        {"an error at the open", [](const fs::path& f) { writeFile(f, "[settings]\nmusic=0\n"); }, "read-open",
         "Input/output error"},
        {"UTF-16 with a byte order mark", [&](const fs::path& f) { writeFile(f, utf16le); }, nullptr, "UTF-16"},
        {"UTF-16 without one", [&](const fs::path& f) { writeFile(f, utf16le.substr(2)); }, nullptr, "UTF-16"},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "keep"); }, nullptr, "not a regular file"},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, nullptr, "not a regular file"},
        {"too large", [](const fs::path& f) { writeFile(f, "[settings]\nmusic=0\n" + std::string(rt::kMaxIniFileBytes, ';')); },
         nullptr, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        c.make(file());
        // Only a regular file is read for the comparison: opening a FIFO for reading would block
        // until some writer turned up.
        const bool regular = fs::is_regular_file(fs::symlink_status(file()));
        const std::string before = regular ? readFile(file()) : std::string();
        {
            // Held by pointer so that it can end halfway through the store's life. It is built in
            // place because the hook keeps its address.
            std::unique_ptr<StepFault> fault;
            if (c.failStep) fault = std::make_unique<StepFault>(c.failStep, EIO);
            rt::FileIniStore store(dir.string());
            ::testing::internal::CaptureStderr();
            store.open("veskstats.ini");
            EXPECT_EQ(store.readNumber("settings", "music", 1), 1);
            // Nothing was written, so there is nothing to lose, and the close reports success
            // although the file could not be read.
            EXPECT_TRUE(store.close());
            fault.reset();  // readable again later in the run: still never replaced
            // The refusal lasts as long as the store: all three saves fail even after the read
            // fault is gone, since the store does not know what a save would destroy. They add no
            // further message to the one line expected below.
            for (int i = 0; i < 3; ++i) {
                store.open("veskstats.ini");
                store.writeNumber("stats", "levels[2]", 1);
                EXPECT_FALSE(store.close());
            }
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find(file().string()), std::string::npos) << err;
            EXPECT_NE(err.find(c.reason), std::string::npos) << err;
            EXPECT_NE(err.find("nothing will be saved"), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once: " << err;
        }
        if (regular) {
            EXPECT_EQ(readFile(file()), before);
        }
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
    }
}

TEST_F(IniStoreTest, ReplacingKeepsThePermissionBitsAndAReadOnlyFileIsNotReplaced) {
    // The bits must come from the file being replaced. Modes such as 0664 and 0604 tell this from
    // a new file's default, which under a common umask of 022 would be 0644.
    for (unsigned mode : {0600u, 0640u, 0664u, 0604u}) {
        saveGoodFile();
        fs::permissions(file(), static_cast<fs::perms>(mode));
        rt::FileIniStore store(dir.string());
        store.open("veskstats.ini");
        store.writeNumber("stats", "levels[2]", 1);
        EXPECT_TRUE(store.close());
        EXPECT_EQ(static_cast<unsigned>(fs::status(file()).permissions()), mode) << std::oct << mode;
    }
    // A new file gets the usual mode for the umask.
    fs::remove(file());
    // A new file starts from 0666, and 0666 without the bits of 027 is 0640. The umask belongs to
    // the whole process, so it is put back right after the save.
    const mode_t mask = ::umask(027);
    saveGoodFile();
    ::umask(mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(file()).permissions()), 0640u);

    // Read-only: kept as it is, said once, and saved once it can be written again.
    fs::permissions(file(), static_cast<fs::perms>(0444));
    const std::string before = readFile(file());
    // Renaming over a file needs write permission on the folder and not on the file, so the system
    // would let the save through. Respecting the read-only mark is up to the store.
    rt::FileIniStore store(dir.string());
    ::testing::internal::CaptureStderr();
    for (int level : {5, 6}) {
        store.open("veskstats.ini");
        store.writeNumber("stats", "levels[" + std::to_string(level) + "]", 1);
        EXPECT_FALSE(store.close());
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("read-only"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once: " << err;
    EXPECT_EQ(readFile(file()), before);
    fs::permissions(file(), static_cast<fs::perms>(0644));
    // No new write is needed: opening and closing is enough to send out levels 5 and 6 from the
    // two refused saves.
    store.open("veskstats.ini");
    EXPECT_TRUE(store.close()) << "the waiting writes go out";
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("stats", "levels[5]", 0), 1);
    EXPECT_EQ(store.readNumber("stats", "levels[6]", 0), 1);
    store.close();
}

TEST(IniNumber, StrictParsing) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks, tabs and carriage returns around the number are allowed, but not within it. One
    // leading plus is taken, while a second sign after it is not. Text that the C library's strtod
    // would accept, such as nan, inf and 0x10, is refused here.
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
        // No case has the value -99, so finding it afterwards shows that a failed parse left the
        // caller's variable alone.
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
        // Random bit patterns reach all sizes of exponent, including very small numbers, where
        // random values from a range would crowd at its upper end. About one pattern in 2048 is an
        // infinity or a NaN; these are skipped and not counted as tried.
        std::uint64_t bits = r.next();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        ++tried;
        double back = 0;
        const std::string text = rt::iniNumberText(v);
        ASSERT_TRUE(rt::parseIniNumber(text, back)) << text;
        // The bits are compared because == would not tell -0 from 0. Zero is then let off on
        // purpose: -0 is written as 0 and so comes back without its sign.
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
    // text looks at the stored files and not at the writes still pending, so the key is empty
    // there until the close succeeds.
    EXPECT_EQ(store.text("veskstats.ini", "settings", "music"), "");
    EXPECT_TRUE(store.close());
    EXPECT_EQ(store.text("veskstats.ini", "settings", "music"), "0");

    store.setFailWrites(true);
    store.open("veskstats.ini");
    store.writeNumber("settings", "music", 1);
    EXPECT_FALSE(store.close());
    // The failed write of 1 does not reach the files, and it is not kept either: the next open
    // reads music as 0. In this a MemoryIniStore differs from a FileIniStore, which goes on
    // returning its unsaved writes and tries them again.
    EXPECT_EQ(store.text("veskstats.ini", "settings", "music"), "0");
    store.setFailWrites(false);

    // files gives direct access by file, section and key, with values held as text, so a test can
    // plant a value that no write would produce. A value that does not parse reads as the default.
    store.files()["veskstats.ini"]["stats"]["levels[1]"] = "garbage";
    store.open("veskstats.ini");
    EXPECT_EQ(store.readNumber("stats", "levels[1]", 0), 0);
    EXPECT_EQ(store.readNumber("settings", "music", 1), 0);
    EXPECT_TRUE(store.close());
    // Three opens so far: the first save, the failed one and the one with the planted value.
    EXPECT_EQ(store.opens(), 3);

    store.open("../escape.ini");
    store.writeNumber("s", "k", 1);
    EXPECT_FALSE(store.close());
    // count only looks the name up; indexing with it would create the entry whose absence is being
    // checked.
    EXPECT_EQ(store.files().count("../escape.ini"), 0u);
}

}  // namespace
