// The level controller: one per level room. It owns the attempt (the stars taken, the death
// stage, the boss stage), creates the pause button, sets the camera to follow the hero, adds
// the mountains behind a level without a sea, runs the death sequence, shows the death menu
// and draws the HUD.
//
// The boss stage, `boss`: 0 while the fight lasts (the camera stops at the boss marker) and
// after it; 1 from the boss's end while the gate rises, the camera held still; 2 for the one
// frame after the gate is found up, in which the hero runs again, faster, the marker goes
// and the camera follows the hero past the arena.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class LevelController : public rt::Instance {
public:
    static constexpr const char* kKind = "controller";
    static constexpr double kMenuBelow = 100;  // the menu comes once the hero is this far below the room
    // The values of `boss`.
    static constexpr double kFight = 0, kGateRising = 1, kGateUp = 2;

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
    // The boss is gone: the gate starts to rise and the camera holds still.
    void openGate();

private:
    void bossStage();
    void freezeForDeath();
    void showDeathMenu();
};

void registerControllerKinds(rt::KindRegistry& kinds);

}  // namespace vesk
