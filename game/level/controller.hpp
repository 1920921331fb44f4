// The level controller: one per level room. It owns the attempt (the stars taken, the death
// stage, the boss stage), moves the camera forward only, runs the death sequence and draws
// the HUD.
#pragma once

#include "runtime/instance.hpp"
#include "runtime/kind.hpp"
#include "runtime/world.hpp"

namespace vesk {

class Controller : public rt::Instance {
public:
    static constexpr double kDeathHop = -7;        // the dead hero's hop, pixels per frame
    static constexpr double kDeathGravity = 0.2;
    static constexpr double kMenuBelow = 100;      // the menu comes once the hero is this far below the room
    static constexpr int kDrawFirst = 1000000;     // the camera moves before anything is drawn

    double xview = 0;
    double stars[3] = {0, 0, 0};
    double boss = 0;
    double restart = 0;

    void create() override;
    void step() override;
    void draw() override;     // the camera
    void drawGui() override;  // the HUD

private:
    void freezeForDeath();
    void showDeathMenu();
};

void registerControllerKinds(rt::KindRegistry& kinds);

}  // namespace vesk
