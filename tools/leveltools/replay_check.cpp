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
    for (const rt::PlacedInstance& p : room.instances) {
        if (p.kind != "ostar") continue;
        double n = 0;
        for (const auto& [field, value] : p.creationData)
            if (field == "number" && std::holds_alternative<double>(value)) n = std::get<double>(value);
        if (static_cast<int>(n) == number) {
            const std::string& w = p.where;
            const auto colon = w.find(": ");
            return colon == std::string::npos ? w : w.substr(colon + 2);
        }
    }
    return "a star";
}

ReplayVerdict neverReached(ReplayVerdict& v, long long frame, const LevelState& st, long long lastEvent) {
    v.frame = frame;
    v.what = "the hero never reached the flag: the script ends at frame " + std::to_string(lastEvent) + " and the hero stops at " +
             at(st.x, st.y) + ", " + formatNumber(std::round(std::fabs(st.flagX - st.x))) + " pixels from the flag";
    return v;
}

}  // namespace

ReplayVerdict checkReplay(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                          const std::vector<rt::ScriptEvent>& script) {
    Session s(data, rooms, level);
    rt::World& w = s.world();
    const rt::RoomDef& room = w.room();
    const std::string next = vesk::facts(w).next;
    ReplayVerdict v;
    const long long lastEvent = script.empty() ? 0 : script.back().frame;
    // Time enough after the last key for the finish walk to leave the room.
    const long long limit = lastEvent + 1200;
    LevelState start = levelState(w);
    const int startHearts = start.hearts, starCount = static_cast<int>(start.starsLeft.size());
    double stillX = start.x, stillY = start.y;
    long long stillSince = 0;
    std::size_t e = 0;
    auto fail = [&](long long frame, std::string what) {
        v.frame = frame;
        v.what = std::move(what);
        return v;
    };
    for (long long f = 0; f < limit; ++f) {
        for (; e < script.size() && script[e].frame <= f; ++e)
            if (script[e].frame == f) s.apply(script[e]);
        s.frame();
        if (w.roomName() != level) {
            if (v.flagFrame < 0) return fail(f, "the level was left for " + w.roomName() + " before the hero reached the flag");
            if (w.roomName() != next) return fail(f, "the finish walk led to " + w.roomName() + ", not to " + next);
            v.ok = true;
            v.frame = v.nextRoomFrame = f + 1;
            v.nextRoom = w.roomName();
            return v;
        }
        const LevelState st = levelState(w);
        if (!st.hasHero) return fail(f, "the hero is gone");
        if (st.dead) {
            if (st.y >= w.roomHeight()) return fail(f, "the hero died: it fell into a pit at x " + formatNumber(std::round(st.x)));
            return fail(f, "the hero died at " + at(st.x, st.y) + " (hearts " + std::to_string(startHearts) + " -> 0)");
        }
        if (v.flagFrame < 0 && st.completed) {
            v.flagFrame = f;
            v.stars = starCount - static_cast<int>(st.starsLeft.size());
            if (!st.starsLeft.empty()) {
                std::vector<int> missed;
                for (const StarLeft& sl : st.starsLeft) missed.push_back(sl.number);
                std::sort(missed.begin(), missed.end());
                std::string list;
                for (int n : missed) list += (list.empty() ? "" : ", ") + std::string("number ") + std::to_string(n) + " (" + starPlace(room, n) + ")";
                return fail(f, "the hero reached the flag but missed " +
                                   std::string(missed.size() == 1 ? "a star: " : "stars: ") + list);
            }
        }
        if (v.flagFrame >= 0) continue;
        if (std::fabs(st.x - stillX) > 1 || std::fabs(st.y - stillY) > 1) {
            stillX = st.x;
            stillY = st.y;
            stillSince = f;
        } else if (f - stillSince >= kStuckFrames) {
            // Still while the script goes on giving keys: stuck; else the script stopped short.
            if (stillSince + 1 < lastEvent)
                return fail(stillSince, "the hero is stuck at " + at(st.x, st.y) + ": it has not moved for " +
                                            std::to_string(kStuckFrames) + " frames");
            return neverReached(v, stillSince, st, lastEvent);
        }
    }
    if (v.flagFrame >= 0)
        return fail(limit, "the hero reached the flag at frame " + std::to_string(v.flagFrame) + " but the next room " + next +
                               " was never entered");
    return neverReached(v, limit, levelState(w), lastEvent);
}

std::string verdictText(const ReplayVerdict& v, const std::string& scriptPath, const std::string& level) {
    if (!v.ok) return scriptPath + ": " + level + ": frame " + std::to_string(v.frame) + ": " + v.what;
    return scriptPath + ": " + level + ": the flag at frame " + std::to_string(v.flagFrame) + " with " +
           std::to_string(v.stars) + (v.stars == 1 ? " star" : " stars") + "; frame " + std::to_string(v.nextRoomFrame) +
           " is the first in " + v.nextRoom;
}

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
        const std::string level = room.name;
        const std::string script = (std::filesystem::path(replaysDir) / (level + ".txt")).string();
        if (!std::filesystem::exists(script)) {
            out.push_back({"replay", map, "", "no replay " + script + "; make one with vesk-solve " + map + " --out " + script});
            return out;
        }
        std::vector<rt::RoomDef> rooms = data.roomsWith(std::move(room), levelsDir);
        const ReplayVerdict v = checkReplay(data, rooms, level, rt::loadInputScript(script));
        if (!v.ok) out.push_back({"replay", map, "", verdictText(v, script, level)});
        else if (played) *played = verdictText(v, script, level);
    } catch (const std::exception& e) {
        // The game refuses the map in its room order, or the replay cannot be read.
        out.push_back({"replay", map, "", std::string("not played: ") + e.what()});
    }
    return out;
}

}  // namespace vtools
