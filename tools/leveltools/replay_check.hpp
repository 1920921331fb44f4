// The replay check: plays a level's replay (levels/replays/NAME.txt, an input script) from
// the level's start as if entered from the main menu, and says whether it does what a replay
// must: the hero takes every star, reaches the goal flag without dying and the finish walk
// enters the next room. A failure names the frame and what went wrong:
//
//   levels/replays/rlevel2.txt: rlevel2: frame 734: the hero died: it fell into a pit at x 1650
#pragma once

#include <string>
#include <vector>

#include "leveltools/level_check.hpp"
#include "leveltools/session.hpp"
#include "runtime/simulator.hpp"

namespace vtools {

struct ReplayVerdict {
    bool ok = false;
    long long frame = -1;  // where it went wrong, or the first frame in the next room
    std::string what;      // what went wrong (empty when ok)
    long long flagFrame = -1;
    long long nextRoomFrame = -1;
    std::string nextRoom;
    int stars = 0;
};

// Frames the hero may stand still, in the same place, before the replay counts as stuck: 20
// seconds, longer than any wait a level asks for (a platform coming round, a shell coming back).
inline constexpr long long kStuckFrames = 1200;

// `level` names the room in `rooms` the replay starts in; `script` is the replay.
ReplayVerdict checkReplay(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                          const std::vector<rt::ScriptEvent>& script);

// The verdict as a line: "FILE: LEVEL: frame F: what" or the figures of a good replay.
std::string verdictText(const ReplayVerdict& v, const std::string& scriptPath, const std::string& level);

// The level check of one map and, with a replays folder, the replay rule: the map's replay
// replaysDir/NAME.txt is played whatever the map's other findings, unless the map cannot be
// entered, and then a finding says the replay was not played. A good replay's figures go to
// `played` (when given).
std::vector<Finding> checkLevelAndReplay(const GameData& data, const std::string& map, const std::string& levelsDir,
                                         const std::string& replaysDir, std::string* played = nullptr);

}  // namespace vtools
