// The enemies played by the simulator on small fixture maps, from scripted input, read back
// through the trace of their published fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The trace, one line per frame, by frame number.
std::map<int, std::string> simulate(const std::string& map, const std::string& script, int frames,
                                    const std::string& trace) {
    // The process id and the map's name keep test processes that run side by side out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("vesk_enemies_" + std::to_string(::getpid()) + "_" + map);
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the script is completely
    // written before the command below reads it.
    std::ofstream(dir / "input.txt") << script;
    // The paths are quoted for the shell but the trace list is not, so callers must give it
    // without spaces or characters the shell would interpret. The trace comes from the program's
    // standard output.
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless --map '" + VESK_FIXTURES_DIR "/maps/" + map +
                            "' --frames " + std::to_string(frames) + " --input '" + (dir / "input.txt").string() +
                            "' --trace " + trace + " > '" + (dir / "trace.jsonl").string() + "'";
    // An ASSERT cannot be used in a function that returns a value. After a failed run the map is
    // simply empty or short, and the callers' own checks fail on it.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::map<int, std::string> out;
    std::ifstream in(dir / "trace.jsonl");
    // The frame number is read from just after the first colon of each line, so it has to be the
    // first item there; std::stoi throws on anything else.
    std::string line;
    while (std::getline(in, line)) out[std::stoi(line.substr(line.find(':') + 1))] = line;
    fs::remove_all(dir);
    return out;
}

// This is a plain text search, so a part must be spelled as the trace prints it: fields as 1.0,
// counts as 1, a field of an absent object as null. Several items in one part match only when they
// stand in the order they were asked for.
bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// The map is sorted by frame, so the first match is the earliest. The answer -1 means no frame
// matched; callers compare the result with a lower bound, which rejects it as well.
int firstFrameWith(const std::map<int, std::string>& trace, const std::string& part) {
    for (const auto& [frame, line] : trace)
        if (has(line, part)) return frame;
    return -1;
}

// A number of a trace line, by its item; NaN when it is not a number there.
double number(const std::string& line, const std::string& item) {
    // The quotes and the colon make the whole name match, so an item is not found inside a longer
    // one.
    const std::string key = "\"" + item + "\":";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return std::nan("");
    // For an object that is gone the trace holds null, on which std::stod throws. NaN is false in
    // every ordering comparison, so such a frame neither becomes an extreme nor passes a check.
    try {
        return std::stod(line.substr(at + key.size()));
    } catch (const std::exception&) {
        return std::nan("");
    }
}

TEST(EnemiesPlayed, EveryKindPublishesItsFieldsToTheTrace) {
    auto t = simulate("enemies.tmj", "", 2,
                      "oenemy1.die,oenemy1.start,oenemy1.turn,oenemy2.spd,oturtle.sprite,oturtlesh.invert,"
                      "oshell.stop,oshell.timer,oshell.hspeed,ocollisionenemy.count,oenemy1b.die,oturtlec.count,"
                      "ofire.die");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(has(t[0], "\"oenemy1.die\":0.0,\"oenemy1.start\":1.0,\"oenemy1.turn\":1.0,\"oenemy2.spd\":1.0,"
                          "\"oturtle.sprite\":\"sturtlel\",\"oturtlesh.invert\":-1.0,\"oshell.stop\":0.0,"
                          "\"oshell.timer\":6.0,\"oshell.hspeed\":0.0,\"ocollisionenemy.count\":2,"
                          "\"oenemy1b.die\":null,\"oturtlec.count\":0,\"ofire.die\":null"))
        << t[0];
}

TEST(EnemiesPlayed, TheHeroJumpsOntoTheBeetleWhichFadesWhereItLay) {
    auto t = simulate("enemies.tmj", "0 key-down 39\n22 key-down 38\n40 key-up 39\n", 90,
                      "o_char.vspd,oenemy1.die,oenemy1b.die,oenemy1b.alpha,global.colpi,sounds");
    // The mark 1.0 in die stands for a stomp, where a fireball leaves 2.0. The beetle still exists
    // in this frame; its remnant takes over the mark in the next one.
    const int stomp = firstFrameWith(t, "\"oenemy1.die\":1.0");
    ASSERT_GT(stomp, 0);
    EXPECT_TRUE(has(t[stomp], "\"o_char.vspd\":-5.0")) << t[stomp];
    EXPECT_TRUE(has(t[stomp], "\"sounds\":[\"sndhit\"]")) << t[stomp];
    EXPECT_TRUE(has(t[stomp + 1], "\"oenemy1.die\":null,\"oenemy1b.die\":1.0,\"oenemy1b.alpha\":1.0")) << t[stomp + 1];
    // The remnant starts opaque one frame after the stomp and loses 0.1 a frame, so five frames
    // later it is at 0.5.
    EXPECT_TRUE(has(t[stomp + 6], "\"oenemy1b.alpha\":0.5")) << t[stomp + 6];
    for (const auto& [frame, line] : t) EXPECT_TRUE(has(line, "\"global.colpi\":3.0")) << line;
}

TEST(EnemiesPlayed, AKickedShellKnocksOutATurtleBouncesOffAWallAndComesBackToHurt) {
    auto t = simulate("shell.tmj", "0 key-down 39\n", 140,
                      "oshell.hspeed,oshell.stop,oshell.timer,oturtle.count,oturtlec.count,global.colpi,sounds");
    const int kick = firstFrameWith(t, "\"oshell.stop\":1.0");
    ASSERT_GT(kick, 0);
    EXPECT_TRUE(has(t[kick], "\"oshell.hspeed\":6.0,\"oshell.stop\":1.0,\"oshell.timer\":6.0")) << t[kick];
    EXPECT_TRUE(has(t[kick], "\"sndturtle2\"")) << t[kick];
    // The guard counts down from 6 by one a frame. It has to be over before the shell returns, or
    // the hero would not be hurt at the end of this test.
    EXPECT_TRUE(has(t[kick + 6], "\"oshell.timer\":0.0")) << t[kick + 6];
    const int knockOut = firstFrameWith(t, "\"oturtlec.count\":1");
    ASSERT_GT(knockOut, kick);
    EXPECT_TRUE(has(t[knockOut], "\"oturtle.count\":0")) << t[knockOut];
    // The shell strikes with its sound in one frame, and the turtle is replaced by its remnant in
    // the next, so the sound belongs to the line before.
    EXPECT_TRUE(has(t[knockOut - 1], "\"sndturtle2\"")) << t[knockOut - 1];
    const int bounce = firstFrameWith(t, "\"sndshell\"");
    ASSERT_GT(bounce, knockOut);
    EXPECT_TRUE(has(t[bounce], "\"oshell.hspeed\":-6.0")) << t[bounce];
    const int hurt = firstFrameWith(t, "\"global.colpi\":2.0");
    ASSERT_GT(hurt, bounce);
    EXPECT_TRUE(has(t[hurt], "\"sounds\":[\"sndhit1\"]")) << t[hurt];
}

TEST(EnemiesPlayed, AFireballBurnsTheBeetleForAPopCoin) {
    // The hero of this map carries the fire power as creation data.
    auto t = simulate("fireball.tmj", "0 key-down 39\n1 key-up 39\n2 key-down 32\n3 key-up 32\n", 40,
                      "ofire.y,oenemy1.die,oenemy1b.die,ocoin2.count,global.coins,sounds");
    EXPECT_TRUE(has(t[2], "\"ofire.y\":365.0")) << t[2];
    EXPECT_TRUE(has(t[2], "\"sndfirechar\"")) << t[2];
    EXPECT_TRUE(has(t[7], "\"ofire.y\":352.0")) << "the top of the arc: " << t[7];
    // The frame of the hit already has the fireball gone and the coin there, while the remnant
    // follows a frame later. The coin is counted 15 frames after the hit, when it disappears.
    const int burnt = firstFrameWith(t, "\"oenemy1.die\":2.0");
    ASSERT_GT(burnt, 2);
    EXPECT_TRUE(has(t[burnt], "\"ofire.y\":null")) << t[burnt];
    EXPECT_TRUE(has(t[burnt], "\"ocoin2.count\":1")) << t[burnt];
    EXPECT_TRUE(has(t[burnt + 1], "\"oenemy1b.die\":2.0")) << t[burnt + 1];
    EXPECT_TRUE(has(t[burnt + 15], "\"ocoin2.count\":0,\"global.coins\":1.0")) << t[burnt + 15];
}

TEST(EnemiesPlayed, TheBossArenaHoldsTheCameraAndTheHeroJumpsOntoTheBoss) {
    // Walking right from the start; a jump at frame 244 comes down on the boss, which has
    // woken when the camera neared it and stands out its first 150 frames.
    auto t = simulate("boss.tmj", "0 key-down 39\n244 key-down 38\n", 420,
                      "camera.x,oboss.start,oboss.timer,oboss.life,oboss.timelife,o_char.vspd,ochain.y,"
                      "controller.boss,obackground.boss,omountains.count,obossview.count,sounds");
    ASSERT_EQ(t.size(), 420u);
    EXPECT_TRUE(has(t[0], "\"oboss.start\":0.0,\"oboss.timer\":150.0,\"oboss.life\":5.0,\"oboss.timelife\":0.0"))
        << t[0];
    EXPECT_TRUE(has(t[0], "\"ochain.y\":120.0,\"controller.boss\":0.0,\"obackground.boss\":1.0,"
                          "\"omountains.count\":0,\"obossview.count\":1"))
        << t[0];
    double furthest = 0;
    // The order of the arguments matters: std::max returns its first when the comparison is false,
    // so a NaN from a line without the number leaves the maximum as it was.
    for (const auto& [frame, line] : t) furthest = std::max(furthest, number(line, "camera.x"));
    EXPECT_EQ(furthest, 600) << "the camera stops at the marker";
    const int woke = firstFrameWith(t, "\"oboss.start\":1.0");
    ASSERT_GT(woke, 0);
    // It looks at the view as the frame before left it: within half its width of the right edge.
    EXPECT_GT(number(t[woke - 1], "camera.x") + 854 + 50, 1100) << t[woke - 1];
    EXPECT_LE(number(t[woke - 2], "camera.x") + 854 + 50, 1100) << t[woke - 2];
    const int stomp = firstFrameWith(t, "\"oboss.life\":4.0");
    ASSERT_GT(stomp, 244);
    EXPECT_TRUE(has(t[stomp], "\"oboss.timelife\":120.0,\"o_char.vspd\":-5.0")) << t[stomp];
    EXPECT_FALSE(has(t[stomp], "sndhit")) << "a stomp plays no sound: " << t[stomp];
    // The timer starts at 150 and drops by one for each frame since the waking. A hop would have
    // started it anew, so this equality shows that the boss was still standing.
    EXPECT_EQ(number(t[stomp], "oboss.timer"), 150 - (stomp - woke)) << "it had not hopped yet";
    EXPECT_TRUE(has(t[stomp + 120], "\"oboss.timelife\":0.0")) << t[stomp + 120];
    EXPECT_EQ(firstFrameWith(t, "\"controller.boss\":1.0"), -1);
}

TEST(EnemiesPlayed, TheWholeBossFightToTheGoalWithTheGateAndTheCameraOnTheirTimeline) {
    std::ifstream in(VESK_FIXTURES_DIR "/maps/boss_fight.txt");
    std::stringstream script;
    script << in.rdbuf();
    auto t = simulate("boss.tmj", script.str(), 1700,
                      "oboss.life,oboss.count,oenemy1b.die,ochain.y,controller.boss,camera.x,o_char.spd,"
                      "obossview.count,global.colpi,global.levels");
    // Five stomps; the last is the frame the boss's life reaches 0.
    std::vector<int> stomps;
    for (int life = 4; life >= 0; --life)
        stomps.push_back(firstFrameWith(t, "\"oboss.life\":" + std::to_string(life) + ".0"));
    // Each stomp must come at least 120 frames after the one before, the length of the blinking.
    // The bound of 1 for the first stomp, and those derived from it, also reject a stomp that was
    // not found.
    for (std::size_t i = 0; i < stomps.size(); ++i) ASSERT_GE(stomps[i], i ? stomps[i - 1] + 120 : 1) << "not while it blinks: " << i;
    const int last = stomps.back();
    for (const auto& [frame, line] : t) EXPECT_FALSE(has(line, "\"global.colpi\":0.0")) << line;
    EXPECT_TRUE(has(t[last], "\"o_char.spd\":0.0")) << "the hero hangs: " << t[last];
    // 240 frames of blinking out, then the remnant and the gate rising 2 a frame from 120 with
    // the camera held, one frame that finds it up and one that frees the hero.
    EXPECT_TRUE(has(t[last + 239], "\"oboss.count\":1")) << t[last + 239];
    // The gate needs 60 frames for its 120 pixels at 2 a frame, so it is up at 300 frames after
    // the last stomp. The controller's stage goes to 2 one frame later and back to 0 in the frame
    // after that.
    EXPECT_TRUE(has(t[last + 240], "\"oboss.count\":0,\"oenemy1b.die\":2.0,\"ochain.y\":120.0,\"controller.boss\":1.0"))
        << t[last + 240];
    EXPECT_TRUE(has(t[last + 300], "\"ochain.y\":0.0,\"controller.boss\":1.0,\"camera.x\":600.0")) << t[last + 300];
    EXPECT_TRUE(has(t[last + 301], "\"controller.boss\":2.0,\"camera.x\":600.0")) << t[last + 301];
    EXPECT_TRUE(has(t[last + 302], "\"controller.boss\":0.0")) << t[last + 302];
    EXPECT_TRUE(has(t[last + 302], "\"o_char.spd\":4.0,\"obossview.count\":0")) << t[last + 302];
    // The camera is checked in every frame up to the last held one, since the release in the very
    // next frame is what lets it pass 600.
    for (int f = 0; f <= last + 301; ++f) EXPECT_LE(number(t[f], "camera.x"), 600) << t[f];
    EXPECT_GT(number(t[last + 302], "camera.x"), 600) << "the camera follows past the marker";
    // On to the goal: level 10 is completed.
    const int done = firstFrameWith(t, "\"global.levels\":[1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,1.0");
    EXPECT_GT(done, last + 302);
}

TEST(EnemiesPlayed, ByTheSeaTheFishLeapAndTheSeaSwellsWithNoMountainsBehind) {
    auto t = simulate("sea.tmj", "", 160, "ofish.y,ofish.image_angle,ofish.stop,osea.yscale,omountains.count,ofish2.x");
    double top = 1e9, angleAtTop = 0, swell = 0;
    int topFrame = -1, swellFrame = -1;
    for (const auto& [frame, line] : t) {
        if (number(line, "ofish.y") < top) {
            top = number(line, "ofish.y");
            angleAtTop = number(line, "ofish.image_angle");
            topFrame = frame;
        }
        if (number(line, "osea.yscale") > swell) {
            swell = number(line, "osea.yscale");
            swellFrame = frame;
        }
        EXPECT_TRUE(has(line, "\"omountains.count\":0")) << line;
    }
    // The first fish waits at y 540; frame 0 is its first leap step.
    EXPECT_NEAR(540 - top, 408.85, 1e-6);
    // The leap takes 74 steps to its top, and with the first step in frame 0 the last of them is
    // frame 73. The 28 steps spent turning by then make the angle of -98.
    EXPECT_EQ(topFrame, 73);
    EXPECT_NEAR(angleAtTop, -98, 1e-9);
    EXPECT_NEAR(swell, 1.2, 0.005);
    EXPECT_EQ(swellFrame, 62);
    const int waiting = firstFrameWith(t, "\"ofish.stop\":1.0");
    ASSERT_GT(waiting, topFrame);
    EXPECT_TRUE(has(t[waiting], "\"ofish.y\":540.0,\"ofish.image_angle\":-185.5")) << t[waiting];
    EXPECT_LT(number(t[100], "ofish2.x"), number(t[0], "ofish2.x")) << "the big fish swims towards the hero";
}

}  // namespace
