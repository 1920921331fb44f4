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
    long long hurtFrame = -1;  // the first frame the hero had fewer hearts or lives than at the start
};

// Frames the hero may stand still, in the same place, before the replay counts as stuck: 20
// seconds, longer than any wait a level asks for (a platform coming round, a shell coming back).
inline constexpr long long kStuckFrames = 1200;

// The replay check frame by frame: told of each frame played, it says when the replay is
// done, well or badly. A copy of it taken with a snapshot of the world goes on from there.
class ReplayJudge {
public:
    // `w` stands at the level's start; `lastEvent` is the frame of the script's last event.
    ReplayJudge(rt::World& w, const std::string& level, long long lastEvent);
    // A script whose last event lies elsewhere (a replay with one of its keys moved).
    void setLastEvent(long long lastEvent);
    long long limit() const { return limit_; }
    // After frame `f` was played; true when the verdict is in.
    bool afterFrame(rt::World& w, long long f);
    // When the frames ran out (`limit()` reached without a verdict).
    void outOfFrames(rt::World& w);
    const ReplayVerdict& verdict() const { return v_; }

private:
    bool fail(long long frame, std::string what);
    ReplayVerdict v_;
    std::string level_, next_;
    const rt::RoomDef* room_ = nullptr;
    int startHearts_ = 0, startLives_ = 0, starCount_ = 0;
    long long lastEvent_ = 0, limit_ = 0;
    double stillX_ = 0, stillY_ = 0;
    long long stillSince_ = 0;
    bool done_ = false;
};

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
