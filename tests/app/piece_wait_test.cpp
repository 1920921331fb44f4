// The web host's wait for a room's pieces: which rooms are ready as pieces come, how far
// the waiting bar is filled, and that the bar is what is drawn meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/piece_wait.hpp"
#include "runtime/recording.hpp"
#include "wiring/rooms.hpp"

namespace {

const char* kPlan = R"({"pieces": [
  {"name": "start", "for": ["splash", "menu", "level"], "files": ["/s.png"], "bytes": 100},
  {"name": "menus", "for": ["menu", "level"], "files": ["/ui.png"], "bytes": 300},
  {"name": "levels", "for": ["level"], "files": ["/hero.png"], "bytes": 600},
  {"name": "boss", "for": ["boss"], "files": ["/boss.ogg"], "bytes": 1000}
]})";

std::vector<rt::RoomDef> rooms() {
    std::vector<rt::RoomDef> r = vesk::frontEndRooms();
    for (int n : {1, 10}) {
        rt::RoomDef level;
        level.name = "rlevel" + std::to_string(n);
        r.push_back(level);
    }
    return r;
}

const rt::RoomDef& room(const std::vector<rt::RoomDef>& all, const std::string& name) {
    for (const rt::RoomDef& r : all)
        if (r.name == name) return r;
    throw std::runtime_error("no room " + name);
}

TEST(PieceWait, EachRoomIsReadyOnceThePiecesForItsKindHaveCome) {
    vesk::PieceWait wait(rt::PiecePlan::parse(kPlan, "plan"));
    const std::vector<rt::RoomDef> all = rooms();
    // After each piece comes: which rooms are ready.
    struct Step {
        int arrives;  // -1: none yet
        std::vector<std::string> ready, waiting;
    };
    const std::vector<Step> steps = {
        {-1, {}, {"rinit", "rtrevolan", "rmenu", "rlevel1"}},
        {0, {"rinit", "rtrevolan"}, {"rmenu", "rmenu1", "rmenu4", "rlevel1"}},
        {1, {"rmenu", "rmenu2", "rmenu4"}, {"rlevel1", "rlevel10"}},
        {2, {"rlevel1"}, {"rlevel10"}},  // level 10 is a boss level: it waits for the boss's piece
        {3, {"rlevel10"}, {}},
    };
    for (const Step& s : steps) {
        if (s.arrives >= 0) wait.plan().arrived(s.arrives);
        for (const std::string& r : s.ready) EXPECT_TRUE(wait.ready(room(all, r), all)) << r << " after " << s.arrives;
        for (const std::string& r : s.waiting) EXPECT_FALSE(wait.ready(room(all, r), all)) << r << " after " << s.arrives;
    }
}

TEST(PieceWait, TheBarFillsByTheBytesThatHaveComeOfThePiecesTheRoomWaitsFor) {
    vesk::PieceWait wait(rt::PiecePlan::parse(kPlan, "plan"));
    const std::vector<rt::RoomDef> all = rooms();
    wait.plan().arrived(0);
    auto received = [](int i) -> std::uint64_t { return i == 1 ? 150 : i == 2 ? 9999 : 0; };
    // The main menu waits for start (100, come) and menus (150 of 300): 250 of 400.
    EXPECT_DOUBLE_EQ(wait.progress(room(all, "rmenu"), all, received), 250.0 / 400);
    // Level 1: start, menus and levels (more than its size received counts as its size).
    EXPECT_DOUBLE_EQ(wait.progress(room(all, "rlevel1"), all, received), 850.0 / 1000);
    EXPECT_DOUBLE_EQ(wait.progress(room(all, "rtrevolan"), all, nullptr), 1.0);

    rt::RecordingRenderer r;
    vesk::PieceWait::draw(r, 854, 480, 0.25);
    const auto rects = r.callsOfType(rt::RecordingRenderer::DrawCall::Type::Rect);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(r.viewWidth(), 854);
    const rt::Box track = rects[0].box, done = rects[1].box;
    EXPECT_NEAR(track.left + track.right, 854, 1) << "centred";
    EXPECT_NEAR(track.top + track.bottom, 480, 1);
    EXPECT_EQ(done.left, track.left);
    EXPECT_NEAR(done.right - done.left, (track.right - track.left) * 0.25, 1);
    vesk::PieceWait::draw(r, 854, 480, 0);
    EXPECT_EQ(r.callsOfType(rt::RecordingRenderer::DrawCall::Type::Rect).size(), 1u) << "nothing filled yet";
}

}  // namespace
