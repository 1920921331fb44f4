// The level controller: one per level room. It owns the attempt (the stars taken, the death
// stage, the boss stage), creates the pause button, sets the camera to follow the hero,
// runs the death sequence, shows the death menu and draws the HUD.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class LevelController : public rt::Instance {
public:
    static constexpr const char* kKind = "controller";
    static constexpr double kMenuBelow = 100;  // the menu comes once the hero is this far below the room

    double stars[3] = {0, 0, 0};
    double boss = 0;
    double restart = 0;

    void create() override;
    void step() override;
    void drawGui() override;  // the HUD

    // The camera's left edge: the view never scrolls back past it.
    double xview() const { return world().camera().leftEdge(); }
    // A star of the level was taken in this attempt.
    void takeStar(int number);

private:
    void freezeForDeath();
    void showDeathMenu();
};

void registerControllerKinds(rt::KindRegistry& kinds);

}  // namespace vesk
