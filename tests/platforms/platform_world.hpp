// What the platform and fixture tests share beside the flat level (vtest::flatLevel): the
// values of creation data.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../game/game_world.hpp"
#include "platforms/fixtures.hpp"
#include "platforms/platform_kinds.hpp"
#include "platforms/rocks.hpp"

namespace vtest {

inline rt::Value number(double v) { return rt::Value(v); }
inline rt::Value text(const char* s) { return rt::Value(std::string(s)); }

}  // namespace vtest
