// The replay finder: a beam search over the game's own simulator. From the level's start it
// tries short input macros (walk left, stand or walk right, each with the jump key held or
// let go, for a few frames), restoring world snapshots to branch, and keeps the most
// promising worlds of each step: the shortest remaining route through the stars not yet
// taken to the goal flag, no more than a few worlds per patch of the room (so the beam
// spreads out rather than crowding into one dead end), never one where the hero died, and
// never two that hash the same. Since it plays the real game, it stays right when a rule
// changes; nothing of the physics is modelled here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "leveltools/session.hpp"
#include "runtime/simulator.hpp"

namespace vtools {

struct SolveProgress {
    int step = 0;                   // macros played from the start
    long long frame = 0;            // the frame the beam has reached
    long long framesSearched = 0;   // frames simulated in all
    double bestDistance = 0;        // the best world's remaining route, in pixels
    int bestStars = 0;              // stars its hero has taken
    double bestX = 0, bestY = 0;    // where its hero stands
    std::size_t beam = 0;           // worlds kept
    double seconds = 0;
};

struct SolveOptions {
    bool allStars = true;        // the route must take every star of the level
    long long frameBudget = 0;   // frames from the start to the flag, at most; 0: by the room's length
    int macroFrames = 6;         // frames one macro holds its keys
    int beamWidth = 300;         // worlds kept at each step
    int perCell = 2;             // of them, at most this many per 20 x 20 patch and star count
    int threads = 4;             // worlds searching side by side
    double secondsLimit = 300;   // kept to within a macro of one world
    std::function<void(const SolveProgress&)> progress;  // after every step
};

// The frames a route may take by default: walking the room's length twice over (3.5 pixels a
// frame), and half a minute more for waits and the boss.
long long defaultFrameBudget(double roomWidth);

struct SolveResult {
    bool found = false;
    std::string why;                       // when not found
    // What stopped the search, when not found: so many frames, so many seconds, or no route left.
    enum class Stop { None, Frames, Seconds, DeadEnd } stop = Stop::None;
    long long frameBudget = 0;             // the budget it searched with
    std::vector<rt::ScriptEvent> events;   // key events, frames from 0
    long long flagFrame = -1;              // the frame the hero grabbed the pole
    long long nextRoomFrame = -1;          // the first frame played in the next room
    std::string nextRoom;
    int stars = 0;
    SolveProgress last;
    // What would help a search that failed, by what stopped it: the option of vesk-solve to
    // give, with a value ("a longer route needs more frames: try --budget 19000").
    std::string help(const SolveOptions& options) const;
    // The replay in the simulator's script format, with a header saying what it does.
    std::string script(const std::string& level) const;
};

SolveResult solveLevel(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                       const SolveOptions& options);

}  // namespace vtools
