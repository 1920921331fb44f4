// The tables behind the level check (level_check.hpp): the kinds a level must hold, the
// creation data a level may carry with its ranges, and the kinds a hero must be able to
// reach. A kind added to the game gets its lines here:
//   - creation data its placed instances may carry: a line in fieldRanges() (kind or family,
//     field, range or the texts allowed, what it means); a field with no line is refused;
//   - a kind the hero must reach (a coin, a block, a key...): a line in reachableKinds();
//   - a kind every level (or every boss level) must hold: a line in the game's
//     requiredKinds() (game/level/level_contents.cpp), which the game enforces too;
//   - a kind a designer places: a line in kindGroups() (its group in Tiled's palette, and
//     whether a player meets it, for the empty-stretch rule).
#pragma once

#include <string>
#include <vector>

#include "runtime/kind.hpp"

namespace vtools {

struct FieldRange {
    const char* kind;   // a kind or a family (its members too); "*" for every kind
    const char* field;
    double lo, hi;      // numbers: the closed range
    bool whole;         // numbers: whole numbers only
    std::vector<std::string> texts;  // text fields: the values allowed
    const char* meaning;
    bool otherWay = false;  // numbers: only the negative of the kind's own default (lo, hi unused)
};
const std::vector<FieldRange>& fieldRanges();

enum class Reach {
    Free,       // stands free: its mask touches no solid terrain (the hero: it could not move)
    NotBuried,  // some of its mask lies outside solid terrain, where the hero can touch it
    Bumpable,   // a block: some of the strip under it is free, so a hero's head can hit it
};
struct ReachableKind {
    const char* kind;  // a kind or a family
    Reach reach;
    const char* what;
};
const std::vector<ReachableKind>& reachableKinds();

// Whether the kind is `name`, or a member of the family `name`; "*" names every kind.
bool isKindOrMember(const rt::KindRegistry& kinds, rt::KindId kind, const char* name);

// The published field of the kind (or of its families), or nullptr; and the value a placed
// instance of the kind holds in it before its creation data (0 when it has none).
const rt::FieldAccess* publishedField(const rt::KindRegistry& kinds, rt::KindId kind, const std::string& field);
rt::Value defaultValue(const rt::KindRegistry& kinds, rt::KindId kind, const std::string& field);

// How far below the room's bottom edge the kinds that belong there may lie: a fish deeper
// than its leap (about 409 pixels) would never come up into the room.
inline constexpr double kBelowTheRoom = 400;

// The groups of Tiled's palette, in its order.
enum class KindGroup { Terrain, Enemies, Pickups, Blocks, Platforms, Hazards, Markers, Scenery };
const char* groupName(KindGroup g);  // "terrain", "enemies", ...

struct PlacedKind {
    const char* kind;
    KindGroup group;
    bool belowRoom;  // it belongs below the room's bottom edge (the sea, a fish waiting to leap)
};
// Every kind a level map may place; the kinds the game makes by itself (remnants, sensors,
// fireballs, the menus' kinds) have no line.
const std::vector<PlacedKind>& kindGroups();
const PlacedKind* placedKind(const std::string& kind);

// Whether a player meets the kind on its way: something to take, dodge, stomp, bump or ride.
bool playerMeets(KindGroup g);

// The solid kinds that move (platforms, rocks): they must start clear of terrain, or they
// never move, and the terrain's pictures must not count them as ground.
const std::vector<const char*>& movingSolidKinds();

}  // namespace vtools
