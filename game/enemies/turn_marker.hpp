// ocollisionenemy, the turn marker: an invisible box where walkers and turtles reverse. Levels
// place them; a falling rock that lands leaves one where it lies.
#pragma once

#include "runtime/instance.hpp"

namespace vesk {

class TurnMarker : public rt::Instance {
public:
    static constexpr const char* kKind = "ocollisionenemy";
    void create() override { visible = false; }
};

}  // namespace vesk
