// The walking enemies. A walker waits until the camera brings it into view, then walks left
// and right at a pixel per frame, reversing only at turn markers, and falls where it loses
// its footing. It hurts the hero who touches it, and once defeated it is replaced at its next
// unpaused Step by what it leaves. In the main menu a tap knocks it out, and it is removed
// once it has walked past the room's right end.
//
//   oenemy1  the beetle: stomped from above; walks only while it stands on terrain
//   oenemy2  the spiky ball: hurts from every side, above too; keeps walking while it falls
//
// Walker is the C++ base of the walkers and the turtles, not a kind: test for the kinds.
#pragma once

#include "enemies/enemy.hpp"
#include "player/hurt_rules.hpp"
#include "state/facing.hpp"

namespace vesk {

class Hero;
class Shell;
class TurnMarker;

class Walker : public Enemy {
public:
    static constexpr double kSpeed = 1;
    static constexpr double kFall = 1;         // gravity once the footing is lost
    static constexpr double kAnimation = 0.1;  // frames per frame
    static constexpr double kMenuMargin = 20;  // the menu removes walkers this far past its right end

    // The way it walks (with a positive speed). Published as `turn`: 1 left, -1 right (any
    // number but 1 walks right).
    Facing heading = Facing::Left;
    double spd = kSpeed;
    static double turnNumber(Facing heading) { return heading == Facing::Left ? 1 : -1; }
    static Facing headingOf(double turn) { return turn == 1 ? Facing::Left : Facing::Right; }

    void create() override;
    void step() override;
    void onPointerPressed() override;

    // The hero is above when its origin is higher than this enemy's top half.
    bool heroAbove(const Hero& hero) const;

    // Its contacts: the hero, and the turn markers.
    virtual void touchHero(Hero& hero) = 0;
    virtual void turnAtMarker() { heading = opposite(heading); }

protected:
    virtual bool walksInTheAir() const { return true; }
    // Its row of the hurt rules.
    virtual Hazard hazard() const = 0;
    // Replaced by what it leaves (it is destroyed right after).
    virtual void leaveRemains() = 0;

    bool onTerrain() const;  // terrain directly below
    // Falling onto it from above stomps it (the hero bounces, `stompSound` plays); resting on
    // it does nothing; any other touch hurts.
    void stompOrHurt(Hero& hero, rt::SoundId stompSound);
    // Its hit on the hero (its row of the hurt rules).
    void hurt(Hero& hero);

private:
    void walk();
    void wake();
};

class Beetle : public Walker {
public:
    static constexpr const char* kKind = "oenemy1";
    void create() override;

protected:
    bool walksInTheAir() const override { return false; }
    Hazard hazard() const override { return Hazard::Beetle; }
    void touchHero(Hero& hero) override;
    void turnAtMarker() override;
    void leaveRemains() override;
};

class SpikyBall : public Walker {
public:
    static constexpr const char* kKind = "oenemy2";
    void create() override;

protected:
    Hazard hazard() const override { return Hazard::SpikyBall; }
    void touchHero(Hero& hero) override { hurt(hero); }
    void leaveRemains() override;
};

// Registers a walking enemy kind of the family with the fields and the contacts every walker
// has: it hurts (or is stomped by) the hero, turns at the markers and is knocked out by a
// sliding shell (those classes are complete where the kinds are registered).
template <class T>
rt::KindBuilder<T> addWalker(rt::KindRegistry& kinds, const char* sprite) {
    rt::KindBuilder<T> b = kinds.add<T>(T::kKind, Enemy::kKind);
    b.sprite(sprite)
        .field("turn", &T::heading, &Walker::turnNumber, &Walker::headingOf)
        .field("spd", &T::spd)
        .template touches<Hero>(&Walker::touchHero)
        .template touches<TurnMarker>(&Walker::turnAtMarker)
        .template hitBy<Shell>();
    return b;
}

// The walkers, the turn marker and the remnants.
void registerWalkerKinds(rt::KindRegistry& kinds);

}  // namespace vesk
