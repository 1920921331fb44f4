// The `vesk` binary as a tool: its command line, its errors and its byte-identical replays.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the built program as a separate process through the shell and judges it from outside, by
// exit code, printed text and the files it leaves. The fixture gives a test its own scratch
// folder, where scripts, maps and manifests are written before the program starts; run() sends
// both output streams to files there and reads them back into a Result. The tests rely on one
// split: 2 for a command line that is refused, 1 for a run that fails on a file, a room or a trace
// name, 0 for success.
struct Result {
    int exitCode = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string and no exception, so a run that left no
// output shows up as a failed expectation in the test.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep the folders apart when several tests
        // run at once, in one process or in many.
        dir_ = fs::temp_directory_path() / ("vesk_binary_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the text is on disk before the program is started on it.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // Runs the binary; its standard output goes to stdoutTo when given, else is kept in out.
    Result run(const std::string& args, const std::string& stdoutTo = {}) {
        fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        // SDL's dummy drivers let the program run without a screen or sound device. The arguments
        // are pasted in as they are and split by the shell, so callers put single quotes round
        // their paths.
        std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + VESK_BINARY + "' " + args +
                          " >'" + (stdoutTo.empty() ? out.string() : stdoutTo) + "' 2>'" + err.string() + "'";
        int status = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status, not the exit code, so it has to be unpacked. A shell
        // ended by a signal gives -1, which matches none of the codes expected here.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The next run overwrites both files, so their text is copied into the Result now. With
        // stdoutTo the output went elsewhere, and only exitCode and err describe that run.
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    fs::path dir_;
};

TEST_F(Binary, HelpListsTheSimulatorOptions) {
    Result r = run("--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* opt : {"--headless", "--room", "--map", "--frames", "--seed", "--data-dir", "--online", "--input",
                            "--trace", "--trace-every", "--screenshot"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

TEST_F(Binary, BadCommandLinesExitWithTwoAndSayWhy) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--headless --frames lots", "--frames"},
        {"--headless --frames", "needs a value"},
        {"--headless --bogus", "--bogus"},
        {"--headless --screenshot nocolon.png", "FRAME:FILE.png"},
        {"--trace camera.x", "need --headless"},
        {"--headless --room rlevel1 --map x.tmj", "cannot be used together"},
        {"--headless --trace-every 0", "at least 1"},
        {"--headless --frames 5 --screenshot 100:x.png", "frame 100"},
        {"--headless --levels /nonexistent", "/nonexistent"},
        {"--headless --assets /nonexistent/assets", "/nonexistent/assets"},
    };
    // EXPECT, not ASSERT, lets the remaining cases run after one fails; the arguments in the
    // message tell which it was.
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(Binary, BadFilesExitWithOneAndNameTheFile) {
    // The object is cut off after a comma, so the file exists and can be read but is not valid
    // JSON.
    fs::path badMap = file("broken.tmj", "{ \"width\": 3, ");
    // The first line is valid and the second has an unknown verb, which is why the error must say
    // walk.txt:2.
    fs::path badScript = file("walk.txt", "0 key-down 39\n12 hop 38\n");
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--headless --map '" + (dir_ / "missing.tmj").string() + "'", "missing.tmj"},
        {"--headless --map '" + badMap.string() + "'", "broken.tmj"},
        {"--headless --frames 5 --input '" + badScript.string() + "'", "walk.txt:2"},
        {"--headless --frames 5 --input '" + (dir_ / "nope.txt").string() + "'", "nope.txt"},
        {"--headless --frames 5 --trace nokind.x", "nokind"},
        {"--headless --room rnowhere", "rnowhere"},
        {"--headless --assets '" + dir_.string() + "'", "manifest.json"},
    };
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
    // The environment's folders are checked as the options' are.
    ::setenv("VESK_LEVELS", "/nonexistent/levels", 1);
    // The child process inherits the variable set above. It is unset before the checks, so no
    // later run in this process sees it.
    Result levels = run("--headless --frames 2");
    ::unsetenv("VESK_LEVELS");
    EXPECT_EQ(levels.exitCode, 1);
    EXPECT_NE(levels.err.find("VESK_LEVELS: /nonexistent/levels is not a folder"), std::string::npos) << levels.err;
}

// Files built to crash, hang or fool the simulator, and outputs that cannot be written: each
// is an error naming the file, with exit status 1 (a stack overflow used to end in 139).
TEST_F(Binary, HostileFilesAndFailedOutputsExitWithOne) {
    fs::path deep = file("deep.tmj", std::string(100000, '['));
    // 10000 tiles of 40 pixels make 400000 a side, the size the message must quote, from a file of
    // about a hundred bytes.
    fs::path huge = file("huge.tmj", "{\"type\":\"map\",\"width\":10000,\"height\":10000,\"tilewidth\":40,"
                                     "\"tileheight\":40,\"layers\":[]}");
    // Level 1 under the name of the boot room.
    std::string level1 = slurp(VESK_SOURCE_DIR "/levels/rlevel1.tmj");
    const auto named = level1.find("\"rlevel1\"");
    // Without a match, replace() below would throw on npos. The 9 there is rlevel1's seven letters
    // plus its two quotes.
    ASSERT_NE(named, std::string::npos);
    fs::path frontEnd = file("front.tmj", level1.replace(named, 9, "\"rinit\""));
    std::string touches;
    for (int i = 0; i < 100000; ++i) touches += "0 touch-down " + std::to_string(i % 10) + " 10 10\n";
    fs::path crowd = file("crowd.txt", touches);
    fs::create_directories(dir_ / "folder");
    fs::create_directories(dir_ / "nosprites");
    file("nosprites/manifest.json", "{\"sounds\": {}}");
    struct Case {
        std::string args;
        std::vector<std::string> says;
    } cases[] = {
        {"--headless --map '" + deep.string() + "'", {"deep.tmj", "nest deeper"}},
        {"--headless --map '" + huge.string() + "'", {"huge.tmj", "the room would be 400000 x 400000 pixels"}},
        {"--headless --map '" + frontEnd.string() + "'", {"front.tmj", "\"rinit\"", "front end"}},
        {"--headless --map /dev/zero", {"/dev/zero", "not a regular file"}},
        {"--headless --map '" + (dir_ / "folder").string() + "'", {"folder", "a folder"}},
        {"--headless --frames 2 --input '" + (dir_ / "folder").string() + "'", {"folder", "a folder"}},
        {"--headless --frames 2 --input /dev/zero", {"/dev/zero", "not a regular file"}},
        {"--headless --frames 2 --input '" + crowd.string() + "'", {"crowd.txt:1001", "more than 1000 events"}},
        {"--headless --frames 3 --screenshot 1:/dev/full", {"/dev/full", "not a regular file"}},
        {"--headless --room rlevel1 --frames 2 --overview /dev/full", {"/dev/full", "not a regular file"}},
        {"--headless --room rlevel1 --frames 2 --overview '" + (dir_ / "no" / "such.png").string() + "'",
         {"such.png", "does not exist"}},
        {"--headless --frames 2 --assets '" + (dir_ / "nosprites").string() + "'", {"manifest.json", "no sprites"}},
    };
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args << "\n" << r.err;
        for (const std::string& s : c.says) EXPECT_NE(r.err.find(s), std::string::npos) << c.args << "\n" << r.err;
    }
    // /dev/full opens normally and refuses the data with "no space left", so the error can only
    // come from checking the writes.
    Result full = run("--headless --frames 200 --trace camera.x", "/dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find("cannot write the trace"), std::string::npos) << full.err;
}

TEST_F(Binary, AMissingAssetFileIsAnErrorAtStartUpNamingIt) {
    // The build's manifest, pointing into a folder where one picture sheet is missing.
    fs::path assets = dir_ / "assets";
    // A copy, because a sheet is deleted below and the build's own assets must stay whole for
    // other tests.
    fs::copy(VESK_ASSETS_DIR, assets, fs::copy_options::recursive);
    fs::path manifest = assets / "manifest.json";
    std::string text = slurp(manifest);
    auto at = text.find("\"sheet\": \"");
    ASSERT_NE(at, std::string::npos);
    // Skips the 10 characters of the search text, so at stands on the first letter of the file
    // name, which runs to the next quote.
    at += 10;
    std::string sheet = text.substr(at, text.find('"', at) - at);
    fs::remove(assets / sheet);
    // The screenshot is what makes the pictures necessary; the same folder without it must pass
    // below.
    Result r = run("--headless --frames 2 --assets '" + assets.string() + "' --screenshot '1:" +
                   (dir_ / "x.png").string() + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(sheet), std::string::npos) << r.err;
    // Without pictures to draw, the simulator needs only the masks: it runs.
    Result masksOnly = run("--headless --frames 2 --assets '" + assets.string() + "'");
    EXPECT_EQ(masksOnly.exitCode, 0) << masksOnly.err;
}

TEST_F(Binary, SameSeedAndScriptReplayByteForByte) {
    fs::path script = file("play.txt",
                           "# a little of everything\n"
                           "0 key-down 39\n"
                           "20 key-down 38\n24 key-up 38\n"
                           "50 touch-down 1 60 430\n70 touch-move 1 200 430\n90 touch-up 1\n"
                           "100 mouse-down 400 200\n101 mouse-up 400 200\n"
                           "150 key-up 39\n");
    std::string args = "--headless --frames 240 --seed 42 --input '" + script.string() +
                       "' --trace camera.x,camera.y,instances,sounds --trace-every 3";
    Result a = run(args), b = run(args);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    // Frames 0 to 239 traced at every third one are 0, 3, ... 237: 80 lines.
    EXPECT_EQ(std::count(a.out.begin(), a.out.end(), '\n'), 80);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(a.out.rfind("{\"frame\":0,\"room\":", 0), 0u) << a.out.substr(0, 200);
}

TEST_F(Binary, ScreenshotsArePngFilesOfTheView) {
    fs::path shot = dir_ / "shot.png";
    Result r = run("--headless --frames 3 --screenshot '1:" + shot.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string png = slurp(shot);
    // The size fields read below end at byte 23, so a shorter file has to stop the test here.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Width and height from the IHDR chunk: the view's size.
    auto be32 = [&](std::size_t at) {
        // PNG stores numbers with the high byte first. The cast to unsigned char comes first
        // because a plain char of 0x80 or more may be negative and would fill the upper bits: 00
        // 00 03 C0 must give 960.
        return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_GT(be32(16), 0u);
    EXPECT_GT(be32(20), 0u);
    // The option is well formed and only its folder is absent, so this counts as a file error, 1,
    // and not as a bad command line, 2.
    Result bad = run("--headless --frames 3 --screenshot '1:" + (dir_ / "no" / "such" / "dir.png").string() + "'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("dir.png"), std::string::npos) << bad.err;
}

}  // namespace
