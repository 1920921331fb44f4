// The limits of what the game reads: bounded file reads that never block, the nesting
// check, short one-line quotations, manifests beyond their limits, and move-to-contact
// bounded so that no speed makes a frame slow.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/limits.hpp"
#include "test_world.hpp"

namespace {

namespace fs = std::filesystem;

// Each test gets its own new folder, made in SetUp and deleted in TearDown, so tests cannot see
// each other's files or leave any behind.
class LimitedFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "vesk-limits-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer it is given, so it needs the writable
        // pattern.data(), and dir is set only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw on a file system error, so a failed clean-up does
        // not fail the test.
        fs::remove_all(dir, ec);
    }
    fs::path write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps the byte count equal to text.size(),
        // which the limit cases rely on.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

TEST_F(LimitedFile, ReadsRegularFilesUpToTheLimitAndRefusesAllElse) {
    std::string out, why;
    // The limit is inclusive: five bytes pass under a limit of 5, and the six of big.txt below do
    // not.
    EXPECT_TRUE(rt::readLimitedFile(write("ok.txt", "12345").string(), 5, out, why)) << why;
    EXPECT_EQ(out, "12345");
    // out still holds "12345" here, so this also shows that reading an empty file clears it.
    EXPECT_TRUE(rt::readLimitedFile(write("empty.txt", "").string(), 5, out, why));
    EXPECT_EQ(out, "");

    // A fifo with no writer would hold up a plain blocking open for reading, so a wrong order of
    // checks shows as a test that hangs.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directories(dir / "folder");
    const std::pair<std::string, std::string> refused[] = {
        {write("big.txt", "123456").string(), "larger than the limit of 5 bytes"},
        {"/dev/zero", "not a regular file"},
        {"/dev/urandom", "not a regular file"},
        {(dir / "fifo").string(), "not a regular file"},  // and it does not wait for a writer
        {(dir / "folder").string(), "a folder"},
        {(dir / "none").string(), "No such file"},
    };
    for (const auto& [path, reason] : refused) {
        // Filled before each call so that the last check proves a refusal empties out, rather than
        // finding it empty already.
        out = "left over";
        EXPECT_FALSE(rt::readLimitedFile(path, 5, out, why)) << path;
        EXPECT_NE(why.find(reason), std::string::npos) << path << ": " << why;
        EXPECT_EQ(out, "") << path;
    }
}

TEST(JsonDepth, CountsBracketsOutsideStrings) {
    std::size_t at = 0;
    EXPECT_TRUE(rt::jsonDepthWithin("[[[]]]", 3, at));
    EXPECT_FALSE(rt::jsonDepthWithin("[[[[]]]]", 3, at));
    // at is the offset of the bracket that goes one too deep: the fourth one, at index 3, under a
    // limit of 3.
    EXPECT_EQ(at, 3u);
    EXPECT_FALSE(rt::jsonDepthWithin("{\"a\":{\"b\":[{}]}}", 3, at));
    // The second string starts with an escaped quote. Were that taken as the end of the string,
    // the four brackets after it would count and break the limit of 1.
    EXPECT_TRUE(rt::jsonDepthWithin("[\"[[[[[[\", \"\\\"[[[[\"]", 1, at)) << "brackets in strings do not count";
    EXPECT_TRUE(rt::jsonDepthWithin("]]]]][", 1, at)) << "stray closers do not underflow";
    EXPECT_FALSE(rt::jsonDepthWithin(std::string(100000, '['), rt::limits::kJsonDepth, at));
    // With nothing but openers, the first one past the limit sits at the offset equal to the
    // limit.
    EXPECT_EQ(at, static_cast<std::size_t>(rt::limits::kJsonDepth));
    // The four are the outer object, the empty one in the list, the one holding "c", and its
    // value.
    EXPECT_EQ(rt::jsonObjectCount("{\"a\":\"{\\\"{\",\"b\":[{},{\"c\":{}}]}"), 4u) << "braces in strings do not count";
}

TEST(QuoteForMessage, IsOneShortLine) {
    EXPECT_EQ(rt::quoteForMessage("plain"), "plain");
    EXPECT_EQ(rt::quoteForMessage("two\nlines\x1b[31m\x7f"), "two?lines?[31m?");
    // The dots count towards the limit: 7 characters and 3 dots make 10.
    EXPECT_EQ(rt::quoteForMessage(std::string(100, 'x'), 10), "xxxxxxx...");
    EXPECT_EQ(rt::quoteForMessage("Brücke", 10), "Brücke");
    EXPECT_EQ(rt::quoteForMessage("aaaaaaü", 10), "aaaaaaü");
    // The text is 6 + 2 + 2 + 1 = 11 bytes, one over. Beside the dots 7 bytes fit, but the seventh
    // is the first half of an ü, so the cut falls back to 6.
    EXPECT_EQ(rt::quoteForMessage("aaaaaaüü!", 10), "aaaaaa...") << "a character is never cut in two";
    EXPECT_EQ(rt::quoteForMessage(std::string(1 << 20, 'y')).size(), rt::limits::kQuote);
    // Bytes that are not UTF-8 (a stray byte, a cut character, an overlong form) are shown
    // by their value.
    EXPECT_EQ(rt::quoteForMessage("a\xff\xfe" "b"), "a\\xff\\xfeb");
    // 0xc3 opens a two-byte character whose second byte never comes.
    EXPECT_EQ(rt::quoteForMessage("cut \xc3"), "cut \\xc3");
    EXPECT_EQ(rt::quoteForMessage("\xc0\xaf"), "\\xc0\\xaf");
    EXPECT_EQ(rt::quoteForMessage("\xed\xa0\x80"), "\\xed\\xa0\\x80") << "a UTF-16 surrogate";
    EXPECT_EQ(rt::quoteForMessage("\xf0\x9f\x99\x82"), "\xf0\x9f\x99\x82");
    // A bad byte grows to four characters when shown by value, so the limit has to hold for the
    // result and not for the input.
    EXPECT_LE(rt::quoteForMessage(std::string(1000, '\xff'), 20).size(), 20u);
}

// ---- the asset manifest ---------------------------------------------------------------

std::string manifestWith(const std::string& sprite) {
    // The extra text lands directly after the height, so it must be empty or begin with a comma.
    return "{\"sprites\": {\"s\": {\"sheet\": \"a.png\", \"width\": 40, \"height\": 40" + sprite +
           "}}, \"sounds\": {\"snd\": {\"file\": \"a.wav\", \"seconds\": 1}}, "
           "\"fonts\": {\"f\": {\"file\": \"a.ttf\", \"size\": 16}}}";
}

TEST(ManifestLimits, ValuesBeyondTheirRangesAreErrorsNamingTheEntry) {
    // The unchanged manifest has to parse, or the cases built from it could fail for some other
    // reason than the value they add.
    EXPECT_NO_THROW(rt::Manifest::parse(manifestWith(""), "", "m.json"));
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> mentions;
    };
    // In "frames past the sheet" 4000 frames are below the 4096 allowed, so the refusal comes from
    // the position and the frames together: 4000 frames of 40 pixels, starting at x 1000000.
    const Case cases[] = {
        {"no sprites", "{\"sounds\": {}}", {"no sprites"}},
        {"an empty sprite list", "{\"sprites\": {}}", {"no sprites"}},
        {"frames of 2147483647", manifestWith(", \"frames\": 2147483647"), {"sprite s", "\"frames\"", "4096"}},
        {"frames past the sheet", manifestWith(", \"frames\": 4000, \"x\": 1000000"), {"sprite s", "reach past"}},
        {"a width of 1e300", "{\"sprites\": {\"s\": {\"sheet\": \"a.png\", \"width\": 1e300, \"height\": 4}}}",
         {"sprite s", "\"width\"", "16384"}},
        {"a negative x", manifestWith(", \"x\": -5"), {"sprite s", "\"x\""}},
        {"an origin far away", manifestWith(", \"origin\": [1e12, 0]"), {"sprite s", "\"origin\""}},
        {"a sound of a year", "{\"sprites\": {\"s\": {\"sheet\": \"a.png\", \"width\": 4, \"height\": 4}}, "
                              "\"sounds\": {\"snd\": {\"file\": \"a.wav\", \"seconds\": 3e7}}}",
         {"sound snd", "\"seconds\""}},
        {"a font of 1e10 points", "{\"sprites\": {\"s\": {\"sheet\": \"a.png\", \"width\": 4, \"height\": 4}}, "
                                  "\"fonts\": {\"f\": {\"file\": \"a.ttf\", \"size\": 1e10}}}",
         {"font f", "\"size\""}},
        {"a long sprite name",
         "{\"sprites\": {\"" + std::string(300, 'n') + "\": {\"sheet\": \"a.png\", \"width\": 4, \"height\": 4}}}",
         {"sprite name must have 1 to 256 characters"}},
        {"deep nesting", std::string(100000, '{'), {"nest deeper"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            rt::Manifest::parse(c.text, "", "m.json");
            ADD_FAILURE() << "accepted";
        } catch (const rt::AssetError& e) {
            const std::string msg = e.what();
            // rfind from position 0 can match only at the start, so the message must begin with
            // the file name.
            EXPECT_EQ(msg.rfind("m.json: ", 0), 0u) << msg;
            for (const std::string& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << "wanted " << m << " in: " << msg;
            // The 300-letter name and the 100000 braces would each break this bound if the message
            // repeated them whole.
            EXPECT_LT(msg.size(), 300u) << msg;
        }
    }
}

// ---- movement ---------------------------------------------------------------------------

struct Mover : rt::Instance {};
struct Wall : rt::Instance {};

TEST(MoveContact, OneCallGoesAtMostTheLimitWhateverTheDistance) {
    rttest::TestWorld t;
    t.kinds.add<Mover>("omover").sprite("box40");
    t.kinds.add<Wall>("owall").sprite("box40");
    rt::RoomDef room;
    room.name = "rtall";
    room.width = 400;
    room.height = 20000;
    rt::World& w = t.build({room});
    auto* m = w.create<Mover>(0, 0);
    for (double huge : {1e9, 1e12, 1e300, static_cast<double>(INFINITY)}) {
        // Back to the top before each move, so that y afterwards is the distance covered.
        // Direction 270 is down, where y grows.
        m->y = 0;
        m->moveContact(270, huge);
        EXPECT_DOUBLE_EQ(m->y, rt::Instance::kMaxContactMove) << huge;
    }
    m->y = 0;
    // NaN compares false with everything, so a plain comparison against the limit would not catch
    // it; the expected answer is no move.
    m->moveContact(270, static_cast<double>(NAN));
    EXPECT_EQ(m->y, 0);
    // Within the limit, contact still stops it.
    w.create<Wall>(0, 3000);
    m->y = 0;
    m->moveContact(270, 1e12, t.kinds.find("owall"));
    // Both boxes are 40 high, so the mover stops with its lower edge on the wall's top: 3000 - 40
    // = 2960.
    EXPECT_DOUBLE_EQ(m->y, 3000 - 40);
}

}  // namespace
