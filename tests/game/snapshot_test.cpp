// Snapshots of a world playing the game: restoring one and playing on gives, frame for frame,
// the trace that playing straight on gave, through a star, the goal flag, the room change and
// a death in the next level; into the same world or into another one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_world.hpp"
#include "runtime/simulator.hpp"
#include "runtime/snapshot.hpp"
#include "wiring/rooms.hpp"

namespace {

using vtest::GameWorld;

// Everything a trace can show, as the golden replays trace it.
const std::vector<std::string> kTrace = {
    "o_char.x", "o_char.y", "o_char.vspd", "o_char.jumped", "o_char.timelife", "o_char.vend", "o_char.sprite",
    "o_char.frame", "o_char.alpha", "o_char.restart", "controller.stars", "controller.restart", "oflag1.y",
    "ostar.angle", "camera.x", "camera.y", "global.coins", "global.lifes", "global.colpi", "global.levels",
    "global.levelstars", "sounds", "instances"};

std::vector<rt::RoomDef> levelMaps(GameWorld& g) {
    // Levels 1 and 2 as they were first built, kept for these tests.
    std::vector<rt::RoomDef> all = vesk::gameRooms(g.kinds, g.assets, VESK_FIXTURES_DIR "/maps/first_levels");
    std::vector<rt::RoomDef> levels;
    for (auto& r : all)
        if (!r.source.empty()) levels.push_back(std::move(r));
    return levels;
}

// Plays level 1 from its start with the scripted play-through (which goes on into level 2
// and falls into its first pit), one trace line per frame.
struct Play {
    GameWorld g;
    std::vector<rt::ScriptEvent> script = rt::loadInputScript(VESK_FIXTURES_DIR "/maps/first_levels/level1_playthrough.txt");
    std::unique_ptr<rt::Simulator> sim;
    long long frame = 0;

    Play() {
        g.start(levelMaps(g), "rlevel1");
        attach(*g.world, g.audio);
    }
    void attach(rt::World& w, rt::RecordingAudio& audio) {
        rt::SimulatorOptions o;
        o.trace = kTrace;
        sim = std::make_unique<rt::Simulator>(w, o, g.renderer, nullptr,
                                              [&audio] { return audio.startedNamesThisFrame(); });
    }
    // Runs frames up to (not including) `to`, returning their trace lines.
    std::vector<std::string> until(rt::World& w, long long to) {
        std::vector<std::string> lines;
        for (; frame < to; ++frame) {
            for (const rt::ScriptEvent& e : script) {
                if (e.frame != frame) continue;
                if (e.type == rt::ScriptEvent::KeyDown) w.input().keyDown(static_cast<int>(e.id));
                if (e.type == rt::ScriptEvent::KeyUp) w.input().keyUp(static_cast<int>(e.id));
            }
            w.frame(g.renderer);
            lines.push_back(sim->traceLine(frame));
        }
        return lines;
    }
};

void expectSameTrace(const std::vector<std::string>& straight, const std::vector<std::string>& replayed, long long from) {
    ASSERT_EQ(straight.size(), replayed.size());
    for (std::size_t i = 0; i < straight.size(); ++i)
        ASSERT_EQ(straight[i], replayed[i]) << "the first difference, " << i << " frames after frame " << from;
}

TEST(Snapshot, RestoreThenPlayGivesTheSameTraceAsPlayingStraightOn) {
    // Taken at the start, on the way to the first star, just before the flag, in the finish
    // walk and in level 2 before its pit.
    const long long kEnd = 1700;
    for (long long at : {0LL, 250LL, 1000LL, 1200LL, 1480LL}) {
        SCOPED_TRACE("snapshot at frame " + std::to_string(at));
        Play p;
        p.until(*p.g.world, at);
        rt::Snapshot s = rt::Snapshot::take(*p.g.world);
        std::vector<std::string> straight = p.until(*p.g.world, kEnd);
        ASSERT_NE(straight.back().find("\"room\":\"rlevel2\""), std::string::npos);
        ASSERT_NE(straight.back().find("\"global.colpi\":0.0"), std::string::npos) << "the hero falls in level 2";
        // Twice from the same snapshot: restoring leaves it as it was. The advert the death
        // brought is the host's, on its screen, not the world's: closed before going back.
        for (int round = 0; round < 2; ++round) {
            p.g.ads.closeInterstitial();
            s.restore(*p.g.world);
            p.frame = at;
            expectSameTrace(straight, p.until(*p.g.world, kEnd), at);
        }
    }
}

TEST(Snapshot, AnotherWorldOfTheSameGamePlaysOnFromIt) {
    Play p;
    p.until(*p.g.world, 600);
    rt::Snapshot s = rt::Snapshot::take(*p.g.world);
    std::vector<std::string> straight = p.until(*p.g.world, 1500);

    // A second world over the same kinds and rooms, with its own game and services.
    rt::RecordingAudio audio(p.g.assets);
    rt::MemoryIniStore ini;
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, rt::AdMode::Frames);
    rt::RecordingUrlOpener urls;
    rt::NullDevice device;
    vesk::HostConfig config;
    config.seed = 99;
    vesk::Host host(p.g.kinds, p.g.assets, vesk::HostServices{&audio, &ini, &ads, &net, &urls, &device}, config);
    std::vector<rt::RoomDef> rooms = vesk::frontEndRooms();
    for (auto& r : levelMaps(p.g)) rooms.push_back(std::move(r));
    rt::World& other = host.start(std::move(rooms));
    other.finishFrame();
    s.restore(other);
    EXPECT_EQ(other.roomName(), "rlevel1");
    EXPECT_EQ(vesk::state(other).hearts, 3);
    p.attach(other, audio);
    p.frame = 600;
    std::vector<std::string> there = p.until(other, 1500);
    expectSameTrace(straight, there, 600);
}

TEST(Snapshot, TheHashFollowsTheStateNotTheRoute) {
    Play p;
    p.until(*p.g.world, 300);
    const std::uint64_t at300 = rt::Snapshot::hash(*p.g.world);
    rt::Snapshot s = rt::Snapshot::take(*p.g.world);
    EXPECT_EQ(rt::Snapshot::hash(*p.g.world), at300) << "taking a snapshot changes nothing";
    p.until(*p.g.world, 301);
    EXPECT_NE(rt::Snapshot::hash(*p.g.world), at300);
    s.restore(*p.g.world);
    EXPECT_EQ(rt::Snapshot::hash(*p.g.world), at300);
    p.g.hero().jump += 1;  // a published field of one instance
    EXPECT_NE(rt::Snapshot::hash(*p.g.world), at300);
}

}  // namespace
