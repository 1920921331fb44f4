// The simulator plays the fixture map blocks.tmj from a scripted input: the hero jumps into a
// potion box, a brick, a multi-coin block and a hidden block, takes the red potion, three
// coins and a star. The trace shows the blocks' and pickups' own fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The shell runs the simulator binary, and 2>&1 folds its error output into the same stream, so a
// stray diagnostic shows up as a line that is not JSON. If the pipe cannot be opened the result is
// empty, which the size check in the first test reports.
std::vector<json> playBlocksMap(const std::string& trace, int frames) {
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless --map '" VESK_FIXTURES_DIR
                            "/maps/blocks.tmj' --input '" VESK_FIXTURES_DIR "/maps/blocks_play.txt' --frames " +
                            std::to_string(frames) + " --trace " + trace + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::vector<json> lines;
    if (!pipe) return lines;
    std::string text;
    // A trace line can be longer than this buffer, so the chunks are joined first and cut into
    // lines only afterwards.
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe.get())) text += buf;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a bad line comes back as a discarded value. Reading stops
        // there and the lines before it are kept.
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            ADD_FAILURE() << "not a trace line: " << line;
            break;
        }
        lines.push_back(std::move(j));
    }
    return lines;
}

// The line is const, so looking up a missing key would be undefined: "sounds" must stay in the
// list of traced names.
bool played(const json& line, const char* sound) {
    for (const json& s : line["sounds"])
        if (s == sound) return true;
    return false;
}

// The frames in which the sound started.
std::vector<int> framesOf(const std::vector<json>& t, const char* sound) {
    std::vector<int> out;
    // A frame is listed once even if the sound started twice in it, and the list is in rising
    // order.
    for (const json& l : t)
        if (played(l, sound)) out.push_back(l["frame"].get<int>());
    return out;
}

// The map is played once for the whole suite, and the tests only read the shared trace.
class BlocksMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        trace_ = new std::vector<json>(playBlocksMap(
            "sounds,global.coins,global.fire,global.hidden,o_char.y,o_char.vspd,obox.sprite,obrick.count,"
            "opiece.count,obrickfall.count,ohit.y,ohit.sprite,obrickhit.hits,obrickhit.hit,obrickhit.angle,"
            "obrickhit.vend,ohidden.sprite,obrickhidden.count,ocoin.count,ocoin.pause,ocoin.angle,opotion.count,"
            "opotion.potion,opotion.start,opotion.yy,opotion.finaly,ostar.count",
            900));
    }
    static void TearDownTestSuite() {
        delete trace_;
        trace_ = nullptr;
    }
    const std::vector<json>& t() const { return *trace_; }
    // One line per frame from frame 0 makes the index the frame number. A frame outside the trace,
    // even a negative one, throws and fails the test.
    const json& at(int frame) const { return t().at(static_cast<std::size_t>(frame)); }
    static std::vector<json>* trace_;
};
std::vector<json>* BlocksMap::trace_ = nullptr;

TEST_F(BlocksMap, EveryBlockIsHitFromBelowWithItsSound) {
    ASSERT_EQ(t().size(), 900u);
    const std::vector<int> bricks = framesOf(t(), "sndbrick");
    // Asserted, not expected, because the tests index this list up to 7: 0 is the box, 1 the
    // brick, 2 to 6 the coin block, 7 the hidden block.
    ASSERT_EQ(bricks.size(), 8u) << "the box, the brick, five coin-block hits and the hidden block";
    for (int f : bricks) {
        EXPECT_EQ(at(f)["o_char.vspd"], 0.0) << "the jump ends at the hit, frame " << f;
        EXPECT_LT(at(f - 1)["o_char.vspd"].get<double>(), 0) << "it was rising, frame " << f;
    }

    // The potion box: used, and a red potion rising for 80 frames.
    const int box = bricks[0];
    EXPECT_EQ(at(box - 1)["obox.sprite"], "spotion");
    EXPECT_EQ(at(box)["obox.sprite"], "spotionoff");
    EXPECT_EQ(at(box)["opotion.potion"], 0.0);
    // The picture starts 40 pixels below its goal and climbs half a pixel a frame, the first step
    // already in the hit frame. The remaining 39.5 take 79 more frames, hence the change from 78
    // to 79 below.
    EXPECT_EQ(at(box)["opotion.yy"].get<double>(), at(box)["opotion.finaly"].get<double>() + 39.5);
    EXPECT_EQ(at(box + 78)["opotion.start"], 0.0);
    EXPECT_EQ(at(box + 79)["opotion.start"], 1.0);

    // The brick: gone into four pieces that are gone 20 frames later.
    const int brick = bricks[1];
    EXPECT_EQ(at(brick - 1)["obrick.count"], 1);
    EXPECT_EQ(at(brick)["obrick.count"], 0);
    EXPECT_EQ(at(brick)["opiece.count"], 4);
    EXPECT_EQ(at(brick + 19)["opiece.count"], 4);
    EXPECT_EQ(at(brick + 20)["opiece.count"], 0);

    // The red potion walked off the box into the hero.
    const std::vector<int> potion = framesOf(t(), "sndpotion");
    ASSERT_EQ(potion.size(), 1u);
    EXPECT_EQ(at(potion[0] - 1)["global.fire"], 0.0);
    EXPECT_EQ(at(potion[0])["global.fire"], 1.0);

    // The hidden block: found, with a green potion.
    const int hidden = bricks[7];
    EXPECT_EQ(at(hidden - 1)["ohidden.sprite"], "");
    EXPECT_EQ(at(hidden - 1)["global.hidden"], 0.0);
    EXPECT_EQ(at(hidden)["ohidden.sprite"], "shidden");
    EXPECT_EQ(at(hidden)["global.hidden"], 1.0);
    EXPECT_EQ(at(hidden)["obrickhidden.count"], 0);
    EXPECT_EQ(at(hidden)["opotion.potion"], 1.0);
}

TEST_F(BlocksMap, TheMultiCoinBlockGivesTenCoinsOverFiveBouncesThenNoMore) {
    const std::vector<int> bricks = framesOf(t(), "sndbrick");
    ASSERT_EQ(bricks.size(), 8u);
    const std::vector<int> coins = framesOf(t(), "sndcoin");
    ASSERT_GE(coins.size(), 5u);
    for (int n = 0; n < 5; ++n) {
        // Skips the potion box and the brick, so n = 0 is the third brick sound.
        const int hit = bricks[2 + n];
        EXPECT_EQ(coins[static_cast<std::size_t>(n)], hit) << "sndcoin with each hit";
        EXPECT_EQ(at(hit)["obrickhit.hits"], 4.0 - n);
        EXPECT_EQ(at(hit)["obrickhit.hit"], 1.0);
        // Read in the hit frame itself, before either coin of this hit has counted.
        const double before = at(hit)["global.coins"].get<double>();
        // The pop coin counts 15 frames after the hit, the bounce's coin in the 16th.
        EXPECT_EQ(at(hit + 14)["global.coins"], before);
        EXPECT_EQ(at(hit + 15)["global.coins"], before + 1);
        EXPECT_EQ(at(hit + 16)["global.coins"], before + 2);
        EXPECT_EQ(at(hit + 16)["obrickhit.hit"], 0.0);
        // The block rests at y 240 and smaller y is higher, so the minimum over the bounce is its
        // peak. The angle moves in steps of 12 degrees, passing 84 and 96 but not 90, so the lift
        // peaks near 17.9 and not at 18.
        double top = 240;
        for (int f = hit + 1; f <= hit + 16; ++f) top = std::min(top, at(f)["ohit.y"].get<double>());
        EXPECT_NEAR(240 - top, 18 * 0.994521895, 1e-6) << "18 x sin 84";
        EXPECT_EQ(at(hit + 16)["ohit.y"], 240.0);
    }
    const int last = bricks[6];
    EXPECT_EQ(at(last)["ohit.sprite"], "spotionoff");
    // Five hits of two coins each make the ten. The used picture is there from the last hit on,
    // while this flag is checked once the bounce has ended.
    EXPECT_EQ(at(last + 16)["obrickhit.vend"], 1.0);
    EXPECT_EQ(at(last + 16)["global.coins"], 10.0);
    EXPECT_EQ(at(bricks[7] - 1)["global.coins"], 10.0) << "the sixth jump took nothing";
}

TEST_F(BlocksMap, CoinsPulseAndAreTakenTheLooseBrickBreaksAtOnce) {
    EXPECT_EQ(at(0)["obrickfall.count"], 0) << "resting on the ground, it breaks in the first frame";
    EXPECT_EQ(at(0)["opiece.count"], 4);
    EXPECT_EQ(at(0)["ocoin.pause"], 0.0);
    // The angle grows by 0.05 a frame, so 100 frames add 5.
    EXPECT_NEAR(at(100)["ocoin.angle"].get<double>() - at(0)["ocoin.angle"].get<double>(), 5, 1e-9);
    EXPECT_EQ(at(0)["ocoin.count"], 3);
    const std::vector<int> coins = framesOf(t(), "sndcoin");
    ASSERT_EQ(coins.size(), 8u) << "five from the block, three on the ground";
    for (std::size_t n = 5; n < 8; ++n) {
        const int f = coins[n];
        // For n = 5, 6 and 7 this gives 2, 1 and 0 coins left, and the next line gives totals of
        // 11, 12 and 13.
        EXPECT_EQ(at(f)["ocoin.count"], 7 - static_cast<int>(n));
        EXPECT_EQ(at(f)["global.coins"], 10.0 + static_cast<double>(n) - 4);
    }
    const std::vector<int> stars = framesOf(t(), "sndsuccess");
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(at(stars[0])["ostar.count"], 2);
}

}  // namespace
