/*
 * Larger depths lie further back, so 100000 puts this behind kinds near 0.
 */
#include "level/background.hpp"

namespace vesk {

void Background::create() {
    boss = 0;
    depth = 100000;
}

void registerBackgroundKinds(rt::KindRegistry& kinds) { kinds.add<Background>("obackground").field("boss", &Background::boss); }

}  // namespace vesk
