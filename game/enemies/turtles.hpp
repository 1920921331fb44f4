// The turtles: walkers that leave a shell when stomped. They walk as the spiky ball does (on
// the ground and in the air alike) and turn at every marker they touch, also while falling.
//
//   oturtle    the green turtle: turns its picture round when it reverses; fireballs burn it
//   oturtlesh  the steel turtle: mirrors itself when it reverses; fireballs are lost on it
//
// A stomped turtle becomes a resting shell 2 pixels higher; a knocked-out one tumbles away.
#pragma once

#include "enemies/walkers.hpp"

namespace vesk {

class Shell;

// The C++ base of the two turtles, not a kind.
class Turtle : public Walker {
public:
    static constexpr double kShellRise = 2;  // the shell appears this much higher than the turtle

protected:
    void touchHero(Hero& hero) override;
    void turnAtMarker() override;
    void leaveRemains() override;
    // Its look once it has turned to walk the other way.
    virtual void turnPicture() = 0;
    // What the shell it leaves looks like.
    virtual void dressShell(Shell& /*shell*/) {}
};

class GreenTurtle : public Turtle {
public:
    static constexpr const char* kKind = "oturtle";
    void create() override;

protected:
    Hazard hazard() const override { return Hazard::Turtle; }
    void turnPicture() override;
};

class SteelTurtle : public Turtle {
public:
    static constexpr const char* kKind = "oturtlesh";
    double invert = -1;  // the factor its horizontal scale takes at every turn

protected:
    Hazard hazard() const override { return Hazard::SteelTurtle; }
    void turnPicture() override { setScale(xscale() * invert, yscale()); }
    void dressShell(Shell& shell) override;
};

// The turtles and the shell.
void registerTurtleKinds(rt::KindRegistry& kinds);

}  // namespace vesk
