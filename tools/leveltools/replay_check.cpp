/*
 * Plays an input script through a fresh session and judges the run: the stars taken, the flag
 * reached, then the right next room entered. checkReplay() applies the events due, steps one frame
 * and hands the world to the judge, until the judge has a verdict or the frame limit is reached.
 * The judge measures each frame against the state it read before the first one.
 * checkLevelAndReplay() puts the map's own check in front and turns a bad verdict into a finding.
 */
#include "leveltools/replay_check.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "leveltools/level_state.hpp"
#include "runtime/types.hpp"
#include "state/context.hpp"

namespace vtools {

namespace {

using rt::formatNumber;

std::string at(double x, double y) { return "(" + formatNumber(std::round(x)) + ", " + formatNumber(std::round(y)) + ")"; }

// Where each star of the level stands in its map, by number.
std::string starPlace(const rt::RoomDef& room, int number) {
    // If two stars share a number, the first one in the map answers for both. A star without a
    // number in its creation data counts as 0.
    for (const rt::PlacedInstance& p : room.instances) {
        if (p.kind != "ostar") continue;
        double n = 0;
        for (const auto& [field, value] : p.creationData)
            if (field == "number" && std::holds_alternative<double>(value)) n = std::get<double>(value);
        if (static_cast<int>(n) == number) {
            const std::string& w = p.where;
            // Drops the map's path: "levels/rlevel4.tmj: object 12" becomes "object 12".
            const auto colon = w.find(": ");
            return colon == std::string::npos ? w : w.substr(colon + 2);
        }
    }
    return "a star";
}

// The distance is horizontal only; a difference in height does not show in it.
std::string neverReachedText(const LevelState& st, long long lastEvent) {
    return "the hero never reached the flag: the script ends at frame " + std::to_string(lastEvent) + " and the hero stops at " +
           at(st.x, st.y) + ", " + formatNumber(std::round(std::fabs(st.flagX - st.x))) + " pixels from the flag";
}

}  // namespace

// Must be built before the first frame is played, because the hearts, lives and stars found now
// are the baseline for the whole run. room_ is read only while the level is still the current
// room.
ReplayJudge::ReplayJudge(rt::World& w, const std::string& level, long long lastEvent)
    : level_(level), next_(vesk::facts(w).next), room_(&w.room()) {
    const LevelState start = levelState(w);
    startHearts_ = start.hearts;
    startLives_ = start.lives;
    starCount_ = static_cast<int>(start.starsLeft.size());
    stillX_ = start.x;
    stillY_ = start.y;
    setLastEvent(lastEvent);
}

// Moves the limit along with the last key: a last key at frame 900 gives a limit of 2100, so
// frames 0 to 2099 are played.
void ReplayJudge::setLastEvent(long long lastEvent) {
    lastEvent_ = lastEvent;
    // Time enough after the last key for the finish walk to leave the room.
    limit_ = lastEvent + 1200;
}

// Returns true so that afterFrame() can record the failure and stop in one statement. ok is left
// alone, since only the successful room change sets it.
bool ReplayJudge::fail(long long frame, std::string what) {
    v_.frame = frame;
    v_.what = std::move(what);
    done_ = true;
    return true;
}

// Returns true once the verdict is final; later calls change nothing.
bool ReplayJudge::afterFrame(rt::World& w, long long f) {
    if (done_) return true;
    // Tested before the level's state is read, because after a room change the hero and stars
    // found would be those of another room.
    if (w.roomName() != level_) {
        if (v_.flagFrame < 0) return fail(f, "the level was left for " + w.roomName() + " before the hero reached the flag");
        if (w.roomName() != next_) return fail(f, "the finish walk led to " + w.roomName() + ", not to " + next_);
        v_.ok = true;
        // Frame f made the change, so f + 1 is the first frame played in the new room.
        v_.frame = v_.nextRoomFrame = f + 1;
        v_.nextRoom = w.roomName();
        done_ = true;
        return true;
    }
    const LevelState st = levelState(w);
    if (!st.hasHero) return fail(f, "the hero is gone");
    // Keeps only the first loss and lets the run go on; checkLevelAndReplay() decides what a hit
    // means.
    if (v_.hurtFrame < 0 && (st.hearts < startHearts_ || st.lives < startLives_)) v_.hurtFrame = f;
    if (st.dead) {
        if (st.y >= w.roomHeight()) return fail(f, "the hero died: it fell into a pit at x " + formatNumber(std::round(st.x)));
        return fail(f, "the hero died at " + at(st.x, st.y) + " (hearts " + std::to_string(startHearts_) + " -> 0)");
    }
    if (v_.flagFrame < 0 && st.completed) {
        v_.flagFrame = f;
        // Three stars at the start and one left gives 2. Any star left fails the run here, without
        // waiting for the finish walk.
        v_.stars = starCount_ - static_cast<int>(st.starsLeft.size());
        if (!st.starsLeft.empty()) {
            std::vector<int> missed;
            for (const StarLeft& sl : st.starsLeft) missed.push_back(sl.number);
            std::sort(missed.begin(), missed.end());
            std::string list;
            for (int n : missed) list += (list.empty() ? "" : ", ") + std::string("number ") + std::to_string(n) + " (" + starPlace(*room_, n) + ")";
            return fail(f, "the hero reached the flag but missed " + std::string(missed.size() == 1 ? "a star: " : "stars: ") + list);
        }
    }
    // After the flag, standing still is no longer judged; the frame limit catches a finish walk
    // that leads nowhere.
    if (v_.flagFrame >= 0) return false;
    // Compares with the place where the stillness began, not with the last frame, so slow movement
    // adds up: at 0.3 pixels a frame the fourth frame makes 1.2 and restarts the count.
    if (std::fabs(st.x - stillX_) > 1 || std::fabs(st.y - stillY_) > 1) {
        stillX_ = st.x;
        stillY_ = st.y;
        stillSince_ = f;
    } else if (f - stillSince_ >= kStuckFrames) {
        // Still while the script goes on giving keys: stuck; else the script stopped short.
        if (stillSince_ + 1 < lastEvent_)
            return fail(stillSince_, "the hero is stuck at " + at(st.x, st.y) + ": it has not moved for " +
                                         std::to_string(kStuckFrames) + " frames");
        // With the last key at frame 800, stillness since 500 is stuck (501 < 800), but since 799
        // it lands here (800 < 800 is false). Both report the frame where the stillness began.
        fail(stillSince_, "");
        v_.what = neverReachedText(st, lastEvent_);
        return true;
    }
    return false;
}

// For a run that used up its frames with no verdict. The hero is then still in the level, since
// leaving it settles the verdict either way.
void ReplayJudge::outOfFrames(rt::World& w) {
    if (done_) return;
    if (v_.flagFrame >= 0) {
        fail(limit_, "the hero reached the flag at frame " + std::to_string(v_.flagFrame) + " but the next room " + next_ +
                         " was never entered");
        return;
    }
    fail(limit_, neverReachedText(levelState(w), lastEvent_));
}

// The script must be in frame order: its last entry is taken as the last key, and an event whose
// frame has already gone by is skipped without being applied.
ReplayVerdict checkReplay(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                          const std::vector<rt::ScriptEvent>& script) {
    Session s(data, rooms, level);
    rt::World& w = s.world();
    ReplayJudge judge(w, level, script.empty() ? 0 : script.back().frame);
    std::size_t e = 0;
    for (long long f = 0; f < judge.limit(); ++f) {
        for (; e < script.size() && script[e].frame <= f; ++e)
            if (script[e].frame == f) s.apply(script[e]);
        s.frame();
        if (judge.afterFrame(w, f)) return judge.verdict();
    }
    judge.outOfFrames(w);
    return judge.verdict();
}

std::string verdictText(const ReplayVerdict& v, const std::string& scriptPath, const std::string& level) {
    if (!v.ok) return scriptPath + ": " + level + ": frame " + std::to_string(v.frame) + ": " + v.what;
    return scriptPath + ": " + level + ": the flag at frame " + std::to_string(v.flagFrame) + " with " +
           std::to_string(v.stars) + (v.stars == 1 ? " star" : " stars") + "; frame " + std::to_string(v.nextRoomFrame) +
           " is the first in " + v.nextRoom;
}

// Only a "loads" finding stops the replay; a map that breaks other rules is still played. At most
// one replay finding is added, and played, which may be null, is written only for a successful run
// without a hit.
std::vector<Finding> checkLevelAndReplay(const GameData& data, const std::string& map, const std::string& levelsDir,
                                         const std::string& replaysDir, std::string* played) {
    std::vector<Finding> out = checkLevelMap(data, map, levelsDir);
    if (replaysDir.empty()) return out;
    const bool entered = std::none_of(out.begin(), out.end(), [](const Finding& f) { return f.rule == "loads"; });
    if (!entered) {
        out.push_back({"replay", map, "", "not played: the map does not load (see above)"});
        return out;
    }
    try {
        rt::RoomDef room = data.loadMap(map, levelsDir);
        // Copied before room is moved into roomsWith() below. The name also picks the script, so
        // rlevel1 looks for rlevel1.txt.
        const std::string level = room.name;
        const std::string script = (std::filesystem::path(replaysDir) / (level + ".txt")).string();
        if (!std::filesystem::exists(script)) {
            out.push_back({"replay", map, "", "no replay " + script + "; make one with vesk-solve " + map + " --out " + script});
            return out;
        }
        std::vector<rt::RoomDef> rooms = data.roomsWith(std::move(room), levelsDir);
        const ReplayVerdict v = checkReplay(data, rooms, level, rt::loadInputScript(script));
        if (!v.ok) out.push_back({"replay", map, "", verdictText(v, script, level)});
        else if (v.hurtFrame >= 0)
            out.push_back({"replay", map, "",
                           script + ": " + level + ": the hero loses a heart at frame " + std::to_string(v.hurtFrame) +
                               " on the way to the flag; a level's replay plays it as a good player does, without a hit"});
        else if (played) *played = verdictText(v, script, level);
    } catch (const std::exception& e) {
        // The game refuses the map in its room order, or the replay cannot be read.
        out.push_back({"replay", map, "", std::string("not played: ") + e.what()});
    }
    return out;
}

}  // namespace vtools
