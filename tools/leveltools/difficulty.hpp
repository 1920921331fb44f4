// The measure of a level's difficulty: its replay played many times with a human's timing
// error, every key event moved by a few frames either way (seeded, so a figure can be made
// again), at several sizes of error. How often the hero still reaches the flag, how often it
// loses a heart on the way, and where (x ranges) the runs that fail end, per level:
//
//   rlevel4: +-2 frames: flag 92% (46/50), heart lost 20%; +-4 frames: flag 61% ...
//            failures cluster at x 2400..2800 (14 of 39), x 6000..6400 (9)
//
// A level's difficulty is the share of runs, over all the sizes, that do not reach the flag:
// 0 for a level no timing error spoils, 1 for one that only the exact replay finishes. Sizes
// below a frame are a share of the events a frame early or late (see jittered()).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "leveltools/session.hpp"
#include "runtime/simulator.hpp"

namespace vtools {

struct DifficultyOptions {
    // The sizes: from a steady hand (at 0.05 one event in eleven is a frame off) to a loose one
    // (every event anywhere within 4 frames either way). The small sizes tell apart the levels
    // that the large ones all spoil: the figure then still rises where a level asks more.
    std::vector<double> errors = {0.05, 0.1, 0.25, 0.5, 1, 2, 4};
    int runs = 100;                       // runs at each size
    std::uint64_t seed = 1;
    int threads = 4;
    double clusterWidth = 400;            // pixels of one x range of failures
};

// One run: the replay with its events moved.
struct JitteredRun {
    bool flag = false;       // the hero reached the goal flag
    bool heartLost = false;  // it lost a heart (or died) before the flag
    bool failed() const { return !flag; }
    double failX = 0;        // where a failed run ended: the death, or where the hero stopped
    std::string how;         // "fell into a pit", "died", "stuck", "stopped short"
};

struct ErrorFigures {
    double error = 0;  // frames
    int runs = 0, flags = 0, heartsLost = 0;
};

struct FailureCluster {
    double from = 0, to = 0;
    int runs = 0;
};

struct LevelDifficulty {
    std::string level;
    std::vector<ErrorFigures> byError;
    std::vector<FailureCluster> clusters;  // most failures first
    int failures = 0;
    std::vector<std::pair<std::string, int>> how;  // how the failed runs ended, most first
    double difficulty() const;  // failed runs / runs, over all sizes
};

// The replay's events, each moved by a whole number of frames from -error to +error; a key's
// events keep their order (a key is let go after it is pressed), no event before frame 0.
// An error below a frame, or between two whole frames, is a timing error drawn evenly from
// -(error + 1/2) to +(error + 1/2) frames and rounded to the frame: at 0.25 a third of the
// events are a frame early or late, at 1 (as for every whole error) each of -1, 0 and +1 is
// as likely.
std::vector<rt::ScriptEvent> jittered(const std::vector<rt::ScriptEvent>& script, double error, std::uint64_t seed);

// The seed of run `run` at an error of `error` frames, from the options' seed.
std::uint64_t runSeed(std::uint64_t seed, double error, int run);

// An error size as it is written: "1", "0.25".
std::string errorText(double error);

// A script in the simulator's format (for a run to be played again with `vesk --input`).
std::string scriptText(const std::vector<rt::ScriptEvent>& script);

// Plays a script from the level's start until the flag, a death, a stuck hero or the end.
JitteredRun playJittered(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                         const std::vector<rt::ScriptEvent>& script);

LevelDifficulty measureDifficulty(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                                  const std::vector<rt::ScriptEvent>& replay, const DifficultyOptions& options);

// The figures as lines (for the terminal), and as a row of the README's table.
std::string difficultyText(const LevelDifficulty& d);
std::string difficultyTableHeader(const DifficultyOptions& options);
std::string difficultyTableRow(const LevelDifficulty& d);

}  // namespace vtools
