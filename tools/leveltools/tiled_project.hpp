// The Tiled project of the game's levels: every kind of the registry as a custom class whose
// members are the kind's published fields, with their types and defaults, so that Tiled
// offers the kinds by name with the properties each takes. levels/vesk.tiled-project holds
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
