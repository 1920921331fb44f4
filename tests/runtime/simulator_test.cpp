// The simulator: input scripts, traces, and byte-identical runs.
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/simulator.hpp"
#include "test_world.hpp"

namespace {

// Walks while right is held, jumps on a press, and draws random sparks: enough to show
// that input, randomness and motion all replay exactly.
class Runner : public rt::Instance {
public:
    double jumps = 0;
    // The latest three rolls, overwritten in turn, so that a trace taken every few frames still
    // shows several draws.
    double luck[3] = {0, 0, 0};
    void step() override {
        rt::Context& w = world();
        if (w.input().held(rt::keys::right)) x += 3.5;
        // A press counts in the frame the key goes down, unlike held, so keeping the key down does
        // not add a jump every frame.
        if (w.input().pressed(rt::keys::up)) {
            vspeed = -10;
            ++jumps;
        }
        // y grows downwards and 300 is the ground: gravity pulls only while the runner is above
        // it.
        gravity = y < 300 ? 0.4 : 0;
        // The test for a downward speed keeps the landing from cancelling a jump just begun, when
        // y is still 300 but vspeed is -10.
        if (y >= 300 && vspeed > 0) {
            vspeed = 0;
            y = 300;
        }
        luck[static_cast<int>(w.frameCount() % 3)] = static_cast<double>(w.random().integer(1, 6));
    }
};

struct SimFixture : rttest::TestWorld {
    SimFixture() {
        // Traces find values by these registered names, as in "orunner.jumps"; a field left out
        // here could not be traced.
        kinds.add<Runner>("orunner").sprite("box20c").field("jumps", &Runner::jumps).field("luck", &Runner::luck);
        rt::RoomDef r;
        r.name = "rsim";
        r.instances.push_back({"orunner", 100, 300, {}, "sim"});
        build({r});
    }
    // The simulator is new in each call but the world is the fixture's own, so comparing two runs
    // from the start takes two fixtures.
    std::string run(const std::string& script, std::vector<std::string> trace, long long frames, long long every = 1) {
        rt::SimulatorOptions o;
        o.frames = frames;
        o.script = rt::parseInputScript(script, "script.txt");
        o.trace = std::move(trace);
        o.traceEvery = every;
        rt::Simulator sim(*world, o, draw, nullptr, nullptr);
        std::ostringstream out;
        sim.run(out);
        return out.str();
    }
};

TEST(Simulator, ScriptDrivesTheFramesItNames) {
    SimFixture f;
    std::string out = f.run(
        "# walk two frames, then jump\n"
        "0 key-down 39\n"
        "2 key-up 39   # trailing comment\n"
        "\n"
        "3 key-down 38\n",
        {"orunner.x", "orunner.jumps", "orunner.count"}, 5);
    std::istringstream lines(out);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    ASSERT_EQ(got.size(), 5u);
    // Events apply before the Step of the frame they name: the key goes down in frame 0 and x has
    // already moved from 100 to 103.5. The count is the number of instances of the kind, without
    // being a registered field.
    EXPECT_EQ(got[0], R"({"frame":0,"room":"rsim","orunner.x":103.5,"orunner.jumps":0.0,"orunner.count":1})");
    EXPECT_NE(got[1].find(R"("orunner.x":107.0)"), std::string::npos) << got[1];
    // Released in frame 2, so x stays at 100 + 2 * 3.5 = 107.
    EXPECT_NE(got[2].find(R"("orunner.x":107.0)"), std::string::npos) << got[2];
    EXPECT_NE(got[3].find(R"("orunner.jumps":1.0)"), std::string::npos) << got[3];
}

TEST(Simulator, SameSeedAndScriptGiveByteIdenticalOutput) {
    const std::string script = "0 key-down 39\n10 key-down 38\n11 key-up 38\n40 key-up 39\n";
    // A temporary fixture for each run gives each a newly built world, with the generator at its
    // start.
    std::string first = SimFixture().run(script, {"orunner.x", "orunner.y", "orunner.luck", "camera.x"}, 120, 7);
    std::string second = SimFixture().run(script, {"orunner.x", "orunner.y", "orunner.luck", "camera.x"}, 120, 7);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find(R"("orunner.luck":[)"), std::string::npos) << "arrays print as JSON arrays";
    // Frames 0, 7, 14 and so on up to 119 = 17 * 7 are printed, which makes 18 lines.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 18) << "every 7th of 120 frames";
}

TEST(Simulator, BadScriptsAndTracesAreErrorsThatSayWhere) {
    struct Case {
        const char* script;
        // A part of the message. Script lines are counted from 1, so the bad second line is
        // reported as script.txt:2.
        const char* expect;
    } cases[] = {
        {"x key-down 39\n", "script.txt:1:"},
        {"0 key-down\n", "script.txt:1:"},
        {"0 key-down 39\n5 jump\n", "script.txt:2: unknown event"},
        {"0 key-down 300\n", "out of range"},
        {"0 touch-down 1 10\n", "takes 3 value(s)"},
        {"-1 touch-up 1\n", "not a frame number"},
        {"0 touch-move 1 a 5\n", "not a number"},
    };
    for (const auto& c : cases) {
        try {
            rt::parseInputScript(c.script, "script.txt");
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const rt::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
    // A script saved by an editor that starts it with a UTF-8 byte order mark reads as without.
    const auto marked = rt::parseInputScript("\xef\xbb\xbf" "0 key-down 39\n3 key-up 39\n", "marked.txt");
    ASSERT_EQ(marked.size(), 2u);
    // The mark is dropped before the first number is read; left in place, it would make that
    // number unreadable.
    EXPECT_EQ(marked[0].frame, 0);
    EXPECT_EQ(marked[1].frame, 3);
    try {
        rt::parseInputScript("0 key-down 39\n\xef\xbb\xbf" "1 key-up 39\n", "late.txt");
        ADD_FAILURE() << "a mark past the start is a stray character";
    } catch (const rt::ScriptError& e) {
        // The mark sticks to the 1 after it and the two are quoted as one word, with the invisible
        // bytes shown by value.
        EXPECT_NE(std::string(e.what()).find("late.txt:2: \"\\xef\\xbb\\xbf1\""), std::string::npos) << e.what();
    }
    SimFixture f;
    // In turn: a field the kind lacks, an unknown kind, a count of an unknown kind (an error, not
    // zero), an unknown global, and a name without a dot.
    for (const char* item : {"orunner.nofield", "onokind.x", "onokind.count", "global.lifes", "nodot"}) {
        EXPECT_THROW(f.run("", {item}, 1), rt::ScriptError) << item;
    }
}

}  // namespace
