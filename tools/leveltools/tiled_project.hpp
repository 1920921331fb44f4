// The Tiled project of the game's levels: every kind a map places (level_rules.hpp's
// kindGroups(), no menu kind) as a custom class whose members are the creation data a map may
// give it (fieldRanges()), with their types, defaults and a line on what each does, so that
// Tiled offers the kinds by name with the properties each takes and none of their state. levels/vesk.tiled-project holds
// the classes (Tiled 1.9 and later use them as object and tile classes); for Tiled 1.8, which
// gives objects their properties through object types, it names levels/vesk-objecttypes.json
// with the same kinds. `vesk-levelcheck --write-tiled-project levels/vesk.tiled-project`
// writes both; a test keeps the committed files in step with the registry.
#pragma once

#include <string>

#include "runtime/kind.hpp"

namespace vtools {

inline constexpr const char* kObjectTypesFile = "vesk-objecttypes.json";

std::string tiledProject(const rt::KindRegistry& kinds);
std::string tiledObjectTypes(const rt::KindRegistry& kinds);

}  // namespace vtools
