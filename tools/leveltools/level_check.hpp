// The level check: what a level map must be beyond loading, in the words of a designer who
// has it open in Tiled. Each finding names the map, the object (its Tiled object id, or the
// tile's layer and cell) with its kind, and the rule it breaks:
//
//   levels/rlevel4.tmj: object 12 (ostar) [stars]: number 3 is not a star slot of the level (0, 1 or 2)
//
// The rules (levelRules() lists them, with a line each):
//   loads      the map loads as the game loads it (a malformed file, an unknown kind or field)
//   contents   exactly one controller, hero, sky and goal flag; in boss levels one boss, gate
//              and camera limit
//   stars      the level's stars are numbered 0, 1 and 2, each once (level 13: 0, 1, 1, 2)
//   fields     creation data only of fields a level may carry, with values in range
//   placement  nothing outside the room; the hero not inside solid terrain; stars, coins and the
//              flag not buried in solid terrain where no hero could reach them; blocks free below
//   pits       every gap in the ground lets a falling hero out of the bottom of the room (the
//              floor of death below it) or has a floor it can climb out of; the room's
//              bottom edge is within the view
//
// What each kind may carry and which kinds must be reachable are tables in level_rules.cpp:
// a kind added to the game needs a line there, nothing else.
#pragma once

#include <string>
#include <vector>

#include "leveltools/session.hpp"

namespace vtools {

struct Finding {
    std::string rule;     // "stars", "pits", ...
    std::string where;    // "levels/rlevel1.tmj: object 4", or the map alone
    std::string kind;     // the object's kind; empty for the map as a whole
    std::string message;  // what is wrong and what to do
    std::string text() const;
};

struct RuleInfo {
    const char* name;
    const char* says;
};
const std::vector<RuleInfo>& levelRules();

// Checks one level map file; levelsDir is the game's levels folder (for tilesets).
std::vector<Finding> checkLevelMap(const GameData& data, const std::string& path, const std::string& levelsDir);

// The rules over a room already read (a map or a room built in code).
std::vector<Finding> checkLevelRoom(const GameData& data, const rt::RoomDef& room);

// The findings a level is known to have until it is rebuilt, one finding a line as the check
// prints it but with the map's file name for its path ("rlevel1.tmj [stretch]: x 1200..."),
// '#' starting a comment (levels/known-findings.txt). Known findings are shown, not counted;
// a line no finding matches any more is a finding of its own, so the list only shrinks.
class KnownFindings {
public:
    KnownFindings() = default;
    static KnownFindings load(const std::string& file);  // std::runtime_error if unreadable
    // Takes the finding off the list of the map it names; false when it is not listed.
    bool take(const Finding& f);
    // What is left listed for the map once its findings are taken, each as a finding.
    std::vector<Finding> stale(const std::string& mapPath) const;

private:
    std::string file_;
    std::vector<std::pair<std::string, bool>> lines_;  // the line, and whether a finding matched it
};

}  // namespace vtools
