#include "level/sky.hpp"

namespace vesk {

void Sky::create() {
    boss = 0;
    depth = 100000;
}

void registerSkyKinds(rt::KindRegistry& kinds) { kinds.add<Sky>(Sky::kKind).field("boss", &Sky::boss); }

}  // namespace vesk
