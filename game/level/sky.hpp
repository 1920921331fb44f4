// obackground: the sky behind a level. The boss levels' set-up sets `boss` for the boss
// backdrop. (For now it leaves the sky to the room's background colour.)
#pragma once

#include "runtime/instance.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Sky : public rt::Instance {
public:
    static constexpr const char* kKind = "obackground";
    double boss = 0;
    void create() override;
};

void registerSkyKinds(rt::KindRegistry& kinds);

}  // namespace vesk
