// Platforms and fixtures: the moving and crumbling platforms and their stop marker, the
// falling rocks, the spring and the fire bar.
#pragma once

#include "runtime/kind.hpp"
#include "runtime/room.hpp"

namespace vesk {

void registerPlatformKinds(rt::KindRegistry& kinds);

// A level room read from a map whose path platforms have no path of that name to follow:
// throws rt::MapError naming the map and what is missing.
void checkPlatformPaths(const rt::RoomDef& room);

}  // namespace vesk
