// What the game knows about a room, worked out once when the room is entered: its role in
// the game and, for a level, its number, world, whether it ends in a boss fight, whether the
// banner advert shows, its backdrop and music, and the room a completion leads to. Handlers
// read these; nothing parses room names after entry.
#pragma once

#include <string>
#include <vector>

#include "runtime/kind.hpp"
#include "runtime/room.hpp"

namespace vesk {

enum class RoomRole { Boot, Splash, Menu, LevelSelect, Level, Closing };
enum class Backdrop { Sky, Boss };
enum class Music { Title, Boss };

struct RoomFacts {
    RoomRole role = RoomRole::Level;
    int level = 0;  // 1..30 for the game's levels; 0 for a level room outside the thirty
    int world = 0;  // 1..3 with the level; the page of a level-select room
    bool boss = false;    // ends in a boss fight behind a gate
    bool banner = false;  // the banner advert shows
    Backdrop backdrop = Backdrop::Sky;
    Music music = Music::Title;
    std::string next;  // where a completion leads: the next level, or the closing page

    bool isLevel() const { return role == RoomRole::Level; }
};

// The map properties a level map may give to override the table: `level`, `boss`,
// `banner`, `backdrop` ("sky" or "boss"), `music` ("title" or "boss") and `next`.
void declareRoomProperties(rt::KindRegistry& kinds);

// The facts of level `level` (1..30) from the game's table.
RoomFacts levelFacts(int level);

// The facts of a room: the front-end rooms by name, every other room a level, its number
// from the `level` map property or the digits of its name (rlevel12 is 12), the rest from
// the table unless the map gives it. `rooms` is the room order, for the next room. Throws
// rt::MapError naming the room's file for a property of the wrong type or out of range.
RoomFacts roomFacts(const rt::RoomDef& room, const std::vector<rt::RoomDef>& rooms);

inline constexpr const char* kClosingRoom = "rmenu4";

// The worlds' names, as the title card at a level's start shows them: 1 the grassland that
// ends in a castle, 2 the sea and the sky over it, 3 the bridges over fire. Empty for a
// world outside the three.
const char* worldName(int world);

}  // namespace vesk
