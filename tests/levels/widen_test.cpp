// Replays played with a margin: on a short level with one pit, a jump pressed on the last
// frame that clears it is moved to the middle of the frames that do, the replay still holds,
// each key is still pressed before it is let go, and a replay that does not hold is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "level_data.hpp"
#include "leveltools/replay_check.hpp"
#include "leveltools/widen.hpp"

namespace {

using vlevels::data;

// A floor with a pit four tiles wide (x 560..720), the three stars on the way and the flag after.
const std::string kPit = vlevels::kCheckFixtures + "widen-a-pit.tmj";

std::vector<rt::ScriptEvent> script(const std::string& text) { return rt::parseInputScript(text, "replay.txt"); }

// The frame of the jump key's press.
long long jumpAt(const std::vector<rt::ScriptEvent>& s) {
    for (const rt::ScriptEvent& e : s)
        if (e.type == rt::ScriptEvent::KeyDown && e.id == rt::keys::up) return e.frame;
    return -1;
}

// The script with the jump key's press moved by `shift` frames.
std::vector<rt::ScriptEvent> jumpMoved(std::vector<rt::ScriptEvent> s, int shift) {
    for (rt::ScriptEvent& e : s)
        if (e.type == rt::ScriptEvent::KeyDown && e.id == rt::keys::up) e.frame += shift;
    return s;
}

bool holds(const std::vector<rt::RoomDef>& rooms, const std::vector<rt::ScriptEvent>& s) {
    const vtools::ReplayVerdict v = vtools::checkReplay(data(), rooms, "rlevel5", s);
    return v.ok && v.hurtFrame < 0;
}

TEST(Widen, AJumpOnTheLastFrameThatClearsThePitGoesToTheMiddle) {
    const std::vector<rt::RoomDef> rooms = vlevels::roomsWith(kPit);
    // The jump on the last frame that clears the pit: a frame later the hero falls in.
    const std::vector<rt::ScriptEvent> edge = script("0 key-down 39\n134 key-down 38\n164 key-up 38\n600 key-up 39\n");
    ASSERT_TRUE(holds(rooms, edge));
    ASSERT_FALSE(holds(rooms, jumpMoved(edge, 1)));

    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        vtools::WidenOptions o;
        o.threads = threads;
        int passes = 0;
        o.progress = [&](const std::string&) { ++passes; };
        const vtools::WidenResult r = vtools::widenReplay(data(), rooms, "rlevel5", edge, o);
        ASSERT_TRUE(r.ok) << r.why;
        EXPECT_EQ(passes, r.passes);
        EXPECT_TRUE(r.settled) << "the last pass moves nothing";
        ASSERT_TRUE(holds(rooms, r.events));
        EXPECT_EQ(r.stars, 3);
        EXPECT_EQ(r.nextRoom, "rlevel6");

        // Now the press can come a few frames early or late and the hero still clears the pit.
        for (int shift : {-4, -2, -1, 1, 2, 4}) EXPECT_TRUE(holds(rooms, jumpMoved(r.events, shift))) << "jump moved by " << shift;
        // And the margins it reports are the replay's: one frame beyond them it spoils.
        const long long jump = jumpAt(r.events);
        const auto m = std::find_if(r.margins.begin(), r.margins.end(), [&](const vtools::EventMargin& em) {
            return r.events[em.event].frame == jump && r.events[em.event].id == rt::keys::up;
        });
        ASSERT_NE(m, r.margins.end());
        EXPECT_LE(m->early, -4);
        EXPECT_GE(m->late, 4);
        EXPECT_LE(std::abs(m->early + m->late), 1) << "in the middle";
        EXPECT_FALSE(holds(rooms, jumpMoved(r.events, m->late + 1)));
        EXPECT_FALSE(holds(rooms, jumpMoved(r.events, m->early - 1)));

        // Each key still goes down before it comes up, in the script's order.
        std::map<long long, bool> held;
        long long last = 0;
        for (const rt::ScriptEvent& e : r.events) {
            EXPECT_GE(e.frame, last);
            last = e.frame;
            EXPECT_NE(held[e.id], e.type == rt::ScriptEvent::KeyDown) << "key " << e.id << " at frame " << e.frame;
            held[e.id] = e.type == rt::ScriptEvent::KeyDown;
        }
        // The script written plays as the result says.
        const std::string text = vtools::widenedScript(r, "rlevel5");
        const vtools::ReplayVerdict v = vtools::checkReplay(data(), rooms, "rlevel5", script(text));
        ASSERT_TRUE(v.ok) << v.what;
        EXPECT_EQ(v.flagFrame, r.flagFrame);
        EXPECT_EQ(v.nextRoomFrame, r.nextRoomFrame);
    }
}

TEST(Widen, AReplayThatDoesNotHoldIsLeftAsItIs) {
    const std::vector<rt::RoomDef> rooms = vlevels::roomsWith(kPit);
    const vtools::WidenResult r =
        vtools::widenReplay(data(), rooms, "rlevel5", script("0 key-down 39\n100 key-down 38\n130 key-up 38\n600 key-up 39\n"), {});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.why.find("fell into a pit"), std::string::npos) << r.why;
    EXPECT_TRUE(r.events.empty());
}

}  // namespace
