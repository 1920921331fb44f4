// The level controller: one per level room. It owns the attempt (the stars taken, the death
// stage, the boss stage), creates the pause button, sets the camera to follow the hero, adds
// the mountains behind a level without a sea, runs the death sequence, shows the death menu
// and draws the HUD.
//
// The boss stage: Fighting while the fight lasts (the camera stops at the boss marker);
// GateRising from the boss's end while the gate rises, the camera held still; GateUp for the
// one frame after the gate is found up, in which the hero runs again, faster, the marker goes
// and the camera follows the hero past the arena; Over after it. It is published as `boss`:
// 0 fighting and over, 1 the gate rising, 2 the gate up.
//
// The death stage, published as `restart`: 0 playing, 1 once the death freeze has begun
// (until the hero has fallen far enough for the menu), 2 once the death menu shows.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class LevelController : public rt::Instance {
public:
    static constexpr const char* kKind = "controller";
    static constexpr double kMenuBelow = 100;  // the menu comes once the hero is this far below the room
    enum class BossStage { Fighting, GateRising, GateUp, Over };
    enum class DeathStage { Playing = 0, Falling = 1, MenuShown = 2 };
    // `boss` as it is published, and read back (0 is taken as the fight).
    static double bossNumber(BossStage stage);
    static BossStage bossStageOf(double number);

    double stars[3] = {0, 0, 0};
    BossStage bossStage = BossStage::Fighting;
    DeathStage death = DeathStage::Playing;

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
    void followBossStage();
    void freezeForDeath();
    void showDeathMenu();
};

void registerControllerKinds(rt::KindRegistry& kinds);

}  // namespace vesk
