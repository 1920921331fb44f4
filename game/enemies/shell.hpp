// oshell, a turtle's shell. It rests until the hero touches it, then slides away from the hero
// at 6 pixels per frame, bouncing off terrain and tubes and knocking out the active enemies in
// its path, until the hero comes down on it and stops it again. For 6 frames after a kick it
// neither hurts the hero nor can be stopped, so the hero who kicked it is never caught.
#pragma once

#include "enemies/enemy.hpp"

namespace vesk {

class Hero;

class Shell : public Enemy {
public:
    static constexpr const char* kKind = "oshell";
    static constexpr double kKick = 6;    // sliding speed
    static constexpr double kGuard = 6;   // frames after a kick in which it is harmless
    static constexpr double kReach = 4;   // how far towards a pushing hero it feels for a kick
    static constexpr double kFall = 0.4;  // gravity once the footing is lost

    bool moving = false;  // published as `stop`: sliding, not resting
    double timer = kGuard;

    void create() override;
    void step() override;

    bool sliding() const { return moving; }

    // Meets another shell: of two sliding shells one is knocked out; a sliding one knocks out
    // a resting one.
    void meetShell(Shell& partner);
    // Slides into a walker or a turtle.
    void strike(Enemy& enemy);

private:
    // The hero's mask would meet the shell's, moved `ahead` pixels on: towards a hero who
    // pushes against it, or where the hero will be after its next fall step.
    bool meets(const Hero& hero, double ahead) const;
    void kickedBy(const Hero& hero);
    void slideInto(Hero& hero);
    void bounce();
    void footing();
};

}  // namespace vesk
