/*
 * Runs one attempt at a level as two stages that step() advances: the boss stage while the hero
 * plays, then the death stage once the hearts are gone. Other code reports events through
 * takeStar() and openGate(), and the HUD and the goal pole read the stars back. Once the death
 * stage leaves Playing the boss stage stands still, so a gate caught halfway stops there.
 */
#include "level/controller.hpp"

#include "ads/interstitial.hpp"
#include "level/arena.hpp"
#include "level/hud.hpp"
#include "level/pause_menu.hpp"
#include "level/scenery.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

void LevelController::create() {
    rt::Context& w = world();
    GameState& g = state(w);
    const RoomFacts& f = facts(w);
    // The attempt starts with the stars saved by earlier completions.
    for (int n = 0; n < kStarsPerLevel; ++n) stars[n] = f.level >= 1 ? g.levelstars[f.level - 1][n] : 0;
    bossStage = BossStage::Fighting;
    death = DeathStage::Playing;
    w.create<PauseButton>(0, 0);
    w.camera().follow(w.kinds().of<Hero>());
    if (w.connectivity().online()) w.ads().loadInterstitial();
    // An advert already due is shown on entry, but entering does not count towards the next one;
    // the death menu and the goal pole do the counting.
    if (auto ads = w.first<InterstitialScheduler>()) ads->showIfDue();
    // The mountains stand behind every level but those by the sea and the boss arenas.
    if (!f.boss && !roomHasSea(w)) w.create<Mountains>(0, w.roomHeight());
}

// Numbers outside the slots are ignored, and a star taken twice stays 1. Nothing is saved here:
// the goal pole copies the array when the level is completed.
void LevelController::takeStar(int number) {
    if (number >= 0 && number < kStarsPerLevel) stars[number] = 1;
}

void LevelController::step() {
    rt::Context& w = world();
    if (death == DeathStage::Playing) {
        followBossStage();
        if (state(w).hearts == 0) freezeForDeath();
    } else if (death == DeathStage::Falling) {
        auto hero = w.first<Hero>();
        // A hero that no longer exists counts as fallen, so the menu still comes.
        if (!hero || hero->y > w.roomHeight() + kMenuBelow) showDeathMenu();
    }
}

void LevelController::openGate() {
    bossStage = BossStage::GateRising;
    world().camera().hold(true);
}

double LevelController::bossNumber(BossStage stage) {
    switch (stage) {
        case BossStage::GateRising:
            return 1;
        case BossStage::GateUp:
            return 2;
        case BossStage::Fighting:
        case BossStage::Over:
            break;
    }
    return 0;
}

// Over is published as 0 and so reads back as Fighting; followBossStage() does nothing in either.
LevelController::BossStage LevelController::bossStageOf(double number) {
    return number == 1 ? BossStage::GateRising : number == 2 ? BossStage::GateUp : BossStage::Fighting;
}

void LevelController::followBossStage() {
    rt::Context& w = world();
    if (bossStage == BossStage::GateRising) {
        // Every gate still down rises; once one is up (or there is none) the camera is let go.
        bool up = w.count<Gate>() == 0;
        // In one step a gate is either tested or moved: from y 100 it needs 50 steps to reach 0,
        // and the 51st finds it open.
        w.each<Gate>([&](Gate& g) {
            if (g.open())
                up = true;
            else
                g.rise();
        });
        if (up) {
            bossStage = BossStage::GateUp;
            w.camera().hold(false);
        }
    } else if (bossStage == BossStage::GateUp) {
        // The gate is up: the hero runs on, faster, and the camera goes past the arena.
        if (auto hero = w.first<Hero>()) hero->runAgain();
        w.each<BossView>([](BossView& v) { v.destroySelf(); });
        w.camera().clearStop();
        // Leaving GateUp in the same step keeps runAgain() to a single call.
        bossStage = BossStage::Over;
    }
}

void LevelController::freezeForDeath() {
    rt::Context& w = world();
    w.freezeForDeath();
    // Everything falls through everything now.
    w.eachInstance([](rt::Instance& i) { i.solid = false; });
    death = DeathStage::Falling;
}

void LevelController::showDeathMenu() {
    rt::Context& w = world();
    createDeathMenu(w);
    if (auto ads = w.first<InterstitialScheduler>()) {
        ads->count();
        ads->showIfDue();
    }
    // With MenuShown step() has nothing left to do, so the menu is created and the advert counted
    // once per death.
    death = DeathStage::MenuShown;
}

void LevelController::drawGui() { drawHud(*this); }

void registerControllerKinds(rt::KindRegistry& kinds) {
    kinds.add<LevelController>(LevelController::kKind)
        .computed("xview", [](const LevelController& c) { return c.xview(); })
        .field("stars", &LevelController::stars)
        .field("boss", &LevelController::bossStage, &LevelController::bossNumber, &LevelController::bossStageOf)
        .field("restart", &LevelController::death);
}

}  // namespace vesk
