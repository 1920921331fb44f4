// A room as data: its size, view, background, placed instances with their creation data,
// and its motion paths. Rooms come from Tiled maps (runtime/tiled.hpp) or are built in code.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/kind.hpp"
#include "runtime/path.hpp"
#include "runtime/types.hpp"

namespace rt {

struct PlacedInstance {
    std::string kind;
    double x = 0, y = 0;
    // Field assignments that run right after the instance's Create, in this order.
    std::vector<std::pair<std::string, Value>> creationData;
    std::string where;  // "levels/rlevel1.tmj: object 12", for messages
};

struct RoomDef {
    std::string name;
    int width = 854, height = 480;
    int viewWidth = 854, viewHeight = 480;
    double viewX = 0, viewY = 0;  // where the camera starts
    Colour background = colours::black;
    std::vector<PlacedInstance> instances;  // created in this order
    std::vector<Path> paths;
    std::string source;  // the file it came from, if any
    // The game's own map properties (KindRegistry::addRoomProperty), as the map gives them.
    std::vector<std::pair<std::string, Value>> properties;
    // A room that is read from its file when it is entered, not before: entering it calls
    // loadContents, which fills the room in from the file (instances, paths and all, under
    // the same name; it throws, a MapError, when the file is wrong), and leaving it for
    // another room lets its instances and paths go again. Empty: the room holds its
    // contents already.
    std::function<void(RoomDef&)> loadContents;
};

}  // namespace rt
