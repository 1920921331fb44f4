// The replay finder on a small level: it finds a route through every star to the flag and
// into the next room, the replay check accepts what it wrote, the same search finds the same
// route with any number of threads, and it says why when no route can exist.
#include <gtest/gtest.h>

#include "level_data.hpp"
#include "leveltools/level_state.hpp"
#include "leveltools/replay_check.hpp"
#include "leveltools/session.hpp"
#include "leveltools/solver.hpp"

namespace {

using vlevels::data;
const std::string& kFixtures = vlevels::kCheckFixtures;

vtools::SolveResult solve(const std::string& map, int threads, bool allStars = true, long long budget = 2000,
                         int beam = 60) {
    std::vector<rt::RoomDef> rooms = vlevels::roomsWith(kFixtures + map);
    vtools::SolveOptions o;
    o.threads = threads;
    o.beamWidth = beam;
    o.allStars = allStars;
    o.frameBudget = budget;
    int reports = 0;
    o.progress = [&](const vtools::SolveProgress& p) {
        ++reports;
        EXPECT_GT(p.framesSearched, 0);
    };
    vtools::SolveResult r = vtools::solveLevel(data(), rooms, "rlevel5", o);
    EXPECT_GT(reports, 0) << "progress is reported as the search goes";
    return r;
}

// The route through every star, searched once for the tests below.
const vtools::SolveResult& allStars() {
    static const vtools::SolveResult r = solve("good.tmj", 3);
    return r;
}

TEST(Solver, FindsARouteThroughEveryStarThatTheReplayCheckAccepts) {
    const vtools::SolveResult& r = allStars();
    ASSERT_TRUE(r.found) << r.why;
    EXPECT_EQ(r.stars, 3);
    EXPECT_LT(r.flagFrame, r.nextRoomFrame);
    const std::string script = r.script("rlevel5");
    EXPECT_EQ(script.rfind("# rlevel5 from its start", 0), 0u) << script;
    std::vector<rt::RoomDef> rooms = vlevels::roomsWith(kFixtures + "good.tmj");
    vtools::ReplayVerdict v = vtools::checkReplay(data(), rooms, "rlevel5", rt::parseInputScript(script, "found.txt"));
    ASSERT_TRUE(v.ok) << v.what;
    EXPECT_EQ(v.flagFrame, r.flagFrame);
    EXPECT_EQ(v.nextRoomFrame, r.nextRoomFrame);
    EXPECT_EQ(v.stars, 3);

    // Deterministic: one thread or three, the same route.
    EXPECT_EQ(solve("good.tmj", 1).script("rlevel5"), script);
}

TEST(Solver, WithoutTheStarsTheRouteIsShorter) {
    vtools::SolveResult any = solve("good.tmj", 2, false);
    ASSERT_TRUE(any.found) << any.why;
    EXPECT_LE(any.flagFrame, allStars().flagFrame);
}

TEST(Solver, TakesNoRouteThatCostsALife) {
    // Two rocks that stay hang beside a ledge with a star on it; one landed is the step up.
    // A rock landing on the hero costs a life and leaves its hearts alone: the route found
    // waits for the rocks to land, as the level replays must.
    const std::string map = "solve-rocks-that-cost-a-life.tmj";
    vtools::SolveResult r = solve(map, 2, true, 2000, 300);
    ASSERT_TRUE(r.found) << r.why;
    vtools::Session s(data(), vlevels::roomsWith(kFixtures + map), "rlevel5");
    const int lives = vtools::levelState(s.world()).lives;
    std::size_t next = 0;
    for (long long f = 0; f < r.flagFrame; ++f) {
        for (; next < r.events.size() && r.events[next].frame == f; ++next) s.apply(r.events[next]);
        s.frame();
        ASSERT_EQ(vtools::levelState(s.world()).lives, lives) << "a life lost at frame " << f;
    }
}

TEST(Solver, SaysWhyWhenNoRouteExists) {
    // The hero stands in the ground and a star is buried in it: no route takes every star.
    vtools::SolveResult r = solve("placement-buried-outside-stuck.tmj", 2, true, 300);
    EXPECT_FALSE(r.found);
    EXPECT_NE(r.why.find("within 300 frames"), std::string::npos) << r.why;
}

TEST(Solver, TheDefaultBudgetFollowsTheRoomsLength) {
    // 20,000 pixels of flat ground: walking to the flag takes more than 5,600 frames.
    std::vector<rt::RoomDef> rooms = vlevels::roomsWith(kFixtures + "solver-a-long-walk.tmj");
    vtools::SolveOptions o;
    o.threads = 2;
    o.beamWidth = 4;
    o.macroFrames = 30;
    o.allStars = false;
    vtools::SolveResult r = vtools::solveLevel(data(), rooms, "rlevel5", o);
    EXPECT_TRUE(r.found) << r.why;
    EXPECT_EQ(r.frameBudget, vtools::defaultFrameBudget(20000));
    EXPECT_GT(r.flagFrame, 5600);

    // A budget given is kept to, and the search says that was what stopped it.
    o.frameBudget = 600;
    r = vtools::solveLevel(data(), rooms, "rlevel5", o);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.stop, vtools::SolveResult::Stop::Frames);
    EXPECT_NE(r.why.find("within 600 frames"), std::string::npos) << r.why;
    EXPECT_EQ(r.help(o), "a longer route needs more frames: try --budget 1200");
}

TEST(Solver, TheClockIsReadBeforeEveryMacroNotOnlyBetweenSteps) {
    // With no time at all not one macro is played: a step over a crowded room can take longer
    // than the whole time given.
    std::vector<rt::RoomDef> rooms = vlevels::roomsWith(kFixtures + "good.tmj");
    vtools::SolveOptions o;
    o.threads = 2;
    o.secondsLimit = 0;
    vtools::SolveResult r = vtools::solveLevel(data(), rooms, "rlevel5", o);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.stop, vtools::SolveResult::Stop::Seconds);
    EXPECT_EQ(r.last.framesSearched, 0);
    EXPECT_NE(r.why.find("within 0 seconds"), std::string::npos) << r.why;
    EXPECT_NE(r.help(o).find("--seconds"), std::string::npos) << r.help(o);
}

}  // namespace
