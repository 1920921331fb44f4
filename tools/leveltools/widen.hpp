// A replay played as a careful player plays it: each key event (a press or a let-go) moved to
// the middle of the frames where the whole replay still holds, so that a hand a little early
// or a little late still makes it. "Holds" is the replay check's verdict (every star, the flag,
// the next room) with no heart and no life lost on the way. For each event in turn, the frames
// it can be moved by, one at a time either way, are tried until the first that spoils the
// replay; the event goes to the middle of what is left, and the events are gone through again
// until none moves.
//
//   rlevel11: pass 1: 61 of 140 events moved (by 5.2 frames on average); pass 2: 12 moved ...
//
// Trying a move plays on from a snapshot of the replay taken before the event, and stops early
// when the world comes back to just what the replay has at the same frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "leveltools/session.hpp"
#include "runtime/simulator.hpp"

namespace vtools {

struct WidenOptions {
    int reach = 40;     // an event is moved by at most this many frames either way in one step
    int passes = 10;    // times through the events, at most
    int threads = 4;    // moves tried side by side
    std::function<void(const std::string&)> progress;  // a line after each pass
};

// Where one event of the replay may lie: its frame moved by `early`..`late` (early <= 0 <= late)
// keeps the replay holding, as far as `reach` looked.
struct EventMargin {
    std::size_t event = 0;  // index in the script
    int early = 0, late = 0;
};

struct WidenResult {
    bool ok = false;                      // the replay given held (else nothing was moved)
    std::string why;                      // when it did not: the replay check's verdict
    std::vector<rt::ScriptEvent> events;  // the replay with its events moved
    int passes = 0, moved = 0;            // passes made, events moved in all
    bool settled = false;                 // the last pass moved nothing
    long long flagFrame = -1, nextRoomFrame = -1;
    std::string nextRoom;
    int stars = 0;
    std::vector<EventMargin> margins;     // of the replay returned, after the last pass
    double meanMargin() const;            // the smaller side of each event's margin, on average
};

WidenResult widenReplay(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                        const std::vector<rt::ScriptEvent>& replay, const WidenOptions& options);

// The widened replay as an input script, its header saying what it does.
std::string widenedScript(const WidenResult& r, const std::string& level);

}  // namespace vtools
