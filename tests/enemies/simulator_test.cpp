// The enemies played by the simulator on small fixture maps, from scripted input, read back
// through the trace of their published fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The trace, one line per frame, by frame number.
std::map<int, std::string> simulate(const std::string& map, const std::string& script, int frames,
                                    const std::string& trace) {
    const fs::path dir = fs::temp_directory_path() / ("vesk_enemies_" + std::to_string(::getpid()) + "_" + map);
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << script;
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless --map '" + VESK_FIXTURES_DIR "/maps/" + map +
                            "' --frames " + std::to_string(frames) + " --input '" + (dir / "input.txt").string() +
                            "' --trace " + trace + " > '" + (dir / "trace.jsonl").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::map<int, std::string> out;
    std::ifstream in(dir / "trace.jsonl");
    std::string line;
    while (std::getline(in, line)) out[std::stoi(line.substr(line.find(':') + 1))] = line;
    fs::remove_all(dir);
    return out;
}

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

int firstFrameWith(const std::map<int, std::string>& trace, const std::string& part) {
    for (const auto& [frame, line] : trace)
        if (has(line, part)) return frame;
    return -1;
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
    const int stomp = firstFrameWith(t, "\"oenemy1.die\":1.0");
    ASSERT_GT(stomp, 0);
    EXPECT_TRUE(has(t[stomp], "\"o_char.vspd\":-5.0")) << t[stomp];
    EXPECT_TRUE(has(t[stomp], "\"sounds\":[\"sndhit\"]")) << t[stomp];
    EXPECT_TRUE(has(t[stomp + 1], "\"oenemy1.die\":null,\"oenemy1b.die\":1.0,\"oenemy1b.alpha\":1.0")) << t[stomp + 1];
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
    EXPECT_TRUE(has(t[kick + 6], "\"oshell.timer\":0.0")) << t[kick + 6];
    const int knockOut = firstFrameWith(t, "\"oturtlec.count\":1");
    ASSERT_GT(knockOut, kick);
    EXPECT_TRUE(has(t[knockOut], "\"oturtle.count\":0")) << t[knockOut];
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
    const int burnt = firstFrameWith(t, "\"oenemy1.die\":2.0");
    ASSERT_GT(burnt, 2);
    EXPECT_TRUE(has(t[burnt], "\"ofire.y\":null")) << t[burnt];
    EXPECT_TRUE(has(t[burnt], "\"ocoin2.count\":1")) << t[burnt];
    EXPECT_TRUE(has(t[burnt + 1], "\"oenemy1b.die\":2.0")) << t[burnt + 1];
    EXPECT_TRUE(has(t[burnt + 15], "\"ocoin2.count\":0,\"global.coins\":1.0")) << t[burnt + 15];
}

}  // namespace
