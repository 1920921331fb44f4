/*
 * Turns a room's name and map properties into the RoomFacts the rest of the game reads. A
 * front-end name is settled by a fixed table; for other rooms a level number is found first, the
 * defaults for that number are filled in, and the map's own properties then override them. A
 * property of the wrong type or out of range ends in an rt::MapError. Nothing is kept between
 * calls, so the result depends on the room and the room list passed in.
 */
#include "state/room_facts.hpp"

#include <cctype>
#include <cmath>

#include "runtime/tiled.hpp"
#include "state/game_state.hpp"

namespace vesk {

namespace {

struct FrontEndRoom {
    const char* name;
    RoomRole role;
    // Ends up in RoomFacts::world, so rmenu2 reports world 2; 0 for a room without a page.
    int page;
};

constexpr FrontEndRoom kFrontEnd[] = {
    {"rinit", RoomRole::Boot, 0},        {"rtrevolan", RoomRole::Splash, 0}, {"rmenu", RoomRole::Menu, 0},
    {"rmenu1", RoomRole::LevelSelect, 1}, {"rmenu2", RoomRole::LevelSelect, 2}, {"rmenu3", RoomRole::LevelSelect, 3},
    {"rmenu4", RoomRole::Closing, 0},
};

constexpr int kLevelsPerWorld = 10;

// The digits of a room name ("rlevel12" is 12); 0 without digits.
int numberInName(const std::string& name) {
    int n = 0;
    for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        n = n * 10 + (c - '0');
        // Stopping here keeps n * 10 within an int, as n is at most 1000000 before another digit
        // is added. Digits from anywhere in the name are joined, so "r1level2" gives 12.
        if (n > 1000000) return 0;
    }
    return n;
}

bool hasRoom(const std::vector<rt::RoomDef>& rooms, const std::string& name) {
    for (const rt::RoomDef& r : rooms)
        if (r.name == name) return true;
    return false;
}

}  // namespace

const char* worldName(int world) {
    static constexpr const char* kNames[] = {"MEADOWVALE", "SALTWIND COAST", "CINDER SPANS"};
    return world >= 1 && world <= 3 ? kNames[world - 1] : "";
}

void declareRoomProperties(rt::KindRegistry& kinds) {
    for (const char* p : {"level", "boss", "banner", "backdrop", "music", "next"}) kinds.addRoomProperty(p);
}

RoomFacts levelFacts(int level) {
    RoomFacts f;
    f.role = RoomRole::Level;
    f.level = level;
    // Level 10 gives 9 / 10 + 1 = 1 and level 11 gives 10 / 10 + 1 = 2. The guard matters for 0,
    // where -1 / 10 truncates to 0 and would give world 1.
    f.world = level >= 1 ? (level - 1) / kLevelsPerWorld + 1 : 0;
    f.boss = level >= 1 && level <= kLevelCount && level % kLevelsPerWorld == 0;
    // The first level and the boss levels of worlds 1 and 2 show no banner.
    f.banner = level >= 2 && level <= kLevelCount && level != 10 && level != 20;
    f.backdrop = f.boss ? Backdrop::Boss : Backdrop::Sky;
    f.music = f.boss ? Music::Boss : Music::Title;
    f.next = level >= 1 && level < kLevelCount ? "rlevel" + std::to_string(level + 1) : kClosingRoom;
    return f;
}

RoomFacts roomFacts(const rt::RoomDef& room, const std::vector<rt::RoomDef>& rooms) {
    for (const FrontEndRoom& fe : kFrontEnd) {
        if (room.name != fe.name) continue;
        RoomFacts f;
        f.role = fe.role;
        f.world = fe.page;
        return f;
    }
    const std::string file = room.source.empty() ? room.name : room.source;
    auto fail = [&](const std::string& prop, const std::string& what) {
        throw rt::MapError(file + ": map property \"" + prop + "\" " + what);
    };
    auto number = [&](const std::string& prop, const rt::Value& v) {
        if (!std::holds_alternative<double>(v)) fail(prop, "must be a number, not the text \"" + std::get<std::string>(v) + "\"");
        return std::get<double>(v);
    };
    auto flag = [&](const std::string& prop, const rt::Value& v) {
        double d = number(prop, v);
        if (d != 0 && d != 1) fail(prop, "must be true or false");
        return d == 1;
    };
    auto text = [&](const std::string& prop, const rt::Value& v) {
        if (!std::holds_alternative<std::string>(v)) fail(prop, "must be a text");
        return std::get<std::string>(v);
    };

    int level = numberInName(room.name);
    // The level is read in a pass of its own because levelFacts fills every field; taking it in
    // the loop below would make the result depend on the order of the properties.
    for (const auto& [name, value] : room.properties) {
        if (name != "level") continue;
        double d = number(name, value);
        // The floor test turns away 2.5, and also NaN, which equals nothing, before the cast to
        // int.
        if (d != std::floor(d) || d < 1 || d > kLevelCount)
            fail(name, "must be a whole number from 1 to " + std::to_string(kLevelCount));
        level = static_cast<int>(d);
    }
    RoomFacts f = levelFacts(level >= 1 && level <= kLevelCount ? level : 0);
    if (f.level == 0) f.next = kClosingRoom;
    for (const auto& [name, value] : room.properties) {
        if (name == "boss") {
            // Changes the flag alone: level 5 with boss set keeps the Sky backdrop and Title music
            // unless the map gives those too.
            f.boss = flag(name, value);
        } else if (name == "banner") {
            f.banner = flag(name, value);
        } else if (name == "backdrop") {
            std::string t = text(name, value);
            if (t != "sky" && t != "boss") fail(name, "must be \"sky\" or \"boss\", not \"" + t + "\"");
            f.backdrop = t == "boss" ? Backdrop::Boss : Backdrop::Sky;
        } else if (name == "music") {
            std::string t = text(name, value);
            if (t != "title" && t != "boss") fail(name, "must be \"title\" or \"boss\", not \"" + t + "\"");
            f.music = t == "boss" ? Music::Boss : Music::Title;
        } else if (name == "next") {
            f.next = text(name, value);
            // With an empty list there is nothing to compare with, and the name is taken
            // unchecked.
            if (!rooms.empty() && !hasRoom(rooms, f.next)) fail(name, "names no room: \"" + f.next + "\"");
        }
    }
    // Until every level has its map, a completion whose next level has none leads to the
    // closing page, as after the last level.
    if (!rooms.empty() && !hasRoom(rooms, f.next)) f.next = kClosingRoom;
    return f;
}

}  // namespace vesk
