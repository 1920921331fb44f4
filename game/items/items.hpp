// Registration of the blocks and the pickups that have no registration line of their own.
#pragma once

#include "runtime/kind.hpp"

namespace vesk {

// The coin, the potion, the four blocks with their sensors and the loose brick.
void registerItemKinds(rt::KindRegistry& kinds);

}  // namespace vesk
