// oplaceholder: stands in for the splash, the main menu and the level-select pages until
// they are built, so that the room flow works end to end. It shows the room's title and
// leads where the real screen's main button would.
#pragma once

#include "runtime/instance.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class StandInScreen : public rt::Instance {
public:
    static constexpr const char* kKind = "oplaceholder";
    static constexpr double kSplashFrames = 300;
    double timer = 0;
    void step() override;
    void draw() override {}
    void drawGui() override;
};

void registerStandInKinds(rt::KindRegistry& kinds);

}  // namespace vesk
