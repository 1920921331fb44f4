// The measure of difficulty: a replay's events moved by a timing error (seeded, a key's events
// in their order), runs played to the flag or to where they fail, and the figures a level gets.
#include <gtest/gtest.h>

#include <map>

#include "level_data.hpp"
#include "leveltools/difficulty.hpp"

namespace {

using vlevels::data;

const std::string kFirstLevels = VESK_FIXTURES_DIR "/maps/first_levels/";

std::vector<rt::ScriptEvent> script(const std::string& text) { return rt::parseInputScript(text, "replay.txt"); }

TEST(Difficulty, TheTimingErrorMovesEachEventWithinItsSizeAndKeepsEachKeysOrder) {
    // Presses and releases close together, as a quick tap of the jump key.
    const std::vector<rt::ScriptEvent> replay = script(
        "0 key-down 39\n10 key-down 38\n11 key-up 38\n12 key-down 38\n13 key-up 38\n300 key-up 39\n");
    for (int error : {0, 1, 3, 8}) {
        SCOPED_TRACE(error);
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            const std::vector<rt::ScriptEvent> moved = vtools::jittered(replay, error, seed);
            ASSERT_EQ(moved.size(), replay.size());
            EXPECT_EQ(vtools::scriptText(moved), vtools::scriptText(vtools::jittered(replay, error, seed)));  // seeded
            std::map<long long, rt::ScriptEvent::Type> lastType;
            for (std::size_t i = 0; i < moved.size(); ++i) {
                EXPECT_GE(moved[i].frame, 0);
                if (i > 0) {
                    EXPECT_GE(moved[i].frame, moved[i - 1].frame);
                }
                // A key goes down, up, down, up: never two presses in a row.
                if (lastType.count(moved[i].id)) {
                    EXPECT_NE(lastType[moved[i].id], moved[i].type) << vtools::scriptText(moved);
                }
                lastType[moved[i].id] = moved[i].type;
            }
            // Each event lies within the error of where the replay has it (one pushed after its
            // key's previous event is still within it, as the replay's own are a frame apart).
            long long spread = 0;
            for (std::size_t i = 0; i < replay.size(); ++i) {
                auto same = std::find_if(moved.begin(), moved.end(), [&](const rt::ScriptEvent& e) { return e.line == replay[i].line; });
                ASSERT_NE(same, moved.end());
                spread = std::max(spread, std::llabs(same->frame - replay[i].frame));
            }
            EXPECT_LE(spread, error);
            if (error == 0) {
                EXPECT_EQ(vtools::scriptText(moved), vtools::scriptText(replay));
            }
        }
    }
}

TEST(Difficulty, AnErrorBelowAFrameMovesAShareOfTheEventsByOneFrame) {
    // Events far apart, so that no key's order pushes one.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += std::to_string(100 + 10 * i) + (i % 2 ? " key-up 39\n" : " key-down 39\n");
    const std::vector<rt::ScriptEvent> replay = script(text);
    // The share of the events a frame off: the error evenly over -(e + 1/2)..+(e + 1/2), rounded.
    const struct {
        double error;
        double movedShare;
    } cases[] = {{0.05, 0.05 / 0.55}, {0.1, 0.1 / 0.6}, {0.25, 1.0 / 3}, {0.5, 0.5}, {0.75, 0.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const std::vector<rt::ScriptEvent> moved = vtools::jittered(replay, c.error, vtools::runSeed(1, c.error, 0));
        ASSERT_EQ(moved.size(), replay.size());
        int early = 0, late = 0;
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const long long by = moved[i].frame - replay[i].frame;
            ASSERT_LE(std::llabs(by), 1) << "event " << i;
            early += by < 0;
            late += by > 0;
        }
        EXPECT_NEAR(static_cast<double>(early + late) / 3000, c.movedShare, 0.03);
        EXPECT_NEAR(early, late, 0.2 * (early + late) + 10);  // as often early as late
    }
    // A whole error draws as it always has: a run's events are those it had, for a figure to be
    // made again; a size below a frame is seeded apart from the whole sizes.
    EXPECT_EQ(vtools::runSeed(1, 2, 3), 1ULL * 1000003 + 2 * 7919 + 3);
    EXPECT_NE(vtools::runSeed(1, 0.25, 0), vtools::runSeed(1, 0.5, 0));
    EXPECT_EQ(vtools::errorText(0.25), "0.25");
    EXPECT_EQ(vtools::errorText(4), "4");
}

TEST(Difficulty, ARunEndsAtTheFlagOrWhereItFails) {
    const std::vector<rt::RoomDef> level1 = vlevels::roomsWith(kFirstLevels + "rlevel1.tmj");
    const vtools::JitteredRun good = vtools::playJittered(data(), level1, "rlevel1", rt::loadInputScript(kFirstLevels + "rlevel1.txt"));
    EXPECT_TRUE(good.flag);
    EXPECT_FALSE(good.heartLost);

    // Walking right into level 2's first pit.
    const std::vector<rt::RoomDef> level2 = vlevels::roomsWith(kFirstLevels + "rlevel2.tmj");
    const vtools::JitteredRun pit = vtools::playJittered(data(), level2, "rlevel2", script("0 key-down 39\n"));
    EXPECT_FALSE(pit.flag);
    EXPECT_TRUE(pit.heartLost);
    EXPECT_EQ(pit.how, "fell into a pit");
    EXPECT_NEAR(pit.failX, 653, 1);

    // A script that stops after a few steps.
    const vtools::JitteredRun shortOne = vtools::playJittered(data(), level1, "rlevel1", script("0 key-down 39\n20 key-up 39\n"));
    EXPECT_FALSE(shortOne.flag);
    EXPECT_FALSE(shortOne.heartLost);
    EXPECT_EQ(shortOne.how, "stopped short");
}

TEST(Difficulty, ALevelsFiguresCountTheRunsAndGroupWhereTheyFail) {
    const std::vector<rt::RoomDef> level2 = vlevels::roomsWith(kFirstLevels + "rlevel2.tmj");
    vtools::DifficultyOptions opt;
    opt.errors = {0, 3};
    opt.runs = 4;
    opt.threads = 2;
    // Level 2 as first built, walked straight into its first pit: every run fails there.
    const vtools::LevelDifficulty d = vtools::measureDifficulty(data(), level2, "rlevel2", script("0 key-down 39\n"), opt);
    ASSERT_EQ(d.byError.size(), 2u);
    for (const vtools::ErrorFigures& e : d.byError) {
        EXPECT_EQ(e.runs, 4);
        EXPECT_EQ(e.flags, 0);
        EXPECT_EQ(e.heartsLost, 4);
    }
    EXPECT_EQ(d.failures, 8);
    EXPECT_DOUBLE_EQ(d.difficulty(), 1.0);
    ASSERT_EQ(d.clusters.size(), 1u);
    EXPECT_EQ(d.clusters[0].from, 400);
    EXPECT_EQ(d.clusters[0].to, 800);
    EXPECT_EQ(d.clusters[0].runs, 8);
    EXPECT_NE(vtools::difficultyText(d).find("8 failed runs (8 fell into a pit) end at x 400..800 (8)"), std::string::npos)
        << vtools::difficultyText(d);
    EXPECT_EQ(vtools::difficultyTableRow(d), "| rlevel2 | 0% | 100% | 0% | 100% | 1.000 | x 400..800 (8) |\n");

    // The exact replay of level 1 reaches the flag every time.
    opt.errors = {0};
    const vtools::LevelDifficulty easy = vtools::measureDifficulty(data(), vlevels::roomsWith(kFirstLevels + "rlevel1.tmj"), "rlevel1",
                                                                   rt::loadInputScript(kFirstLevels + "rlevel1.txt"), opt);
    EXPECT_EQ(easy.byError[0].flags, 4);
    EXPECT_EQ(easy.difficulty(), 0);
    EXPECT_TRUE(easy.clusters.empty());
}

}  // namespace
