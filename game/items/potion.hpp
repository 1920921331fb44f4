// opotion, a potion released by a block: it rises out of the block for 80 frames, then walks
// to the right, turning at terrain and tubes and falling off ledges. The red one gives the
// hero the fire power, the green one a life. Stars, pop coins and potions take no notice of
// the pause.
#pragma once

#include "items/pickup.hpp"
#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class HiddenBlock;

class Potion : public Pickup {
public:
    static constexpr const char* kKind = "opotion";
    static constexpr double kRise = 40;         // pixels the picture rises out of the block
    static constexpr double kRiseStep = 0.5;    // pixels per frame
    static constexpr double kWalk = 2;          // pixels per frame, to the right at first
    static constexpr double kGravity = 0.4;
    static constexpr int kDepthReleased = -1;   // in front of the terrain once out
    static constexpr int kDepthRising = 1;      // behind its block while it rises out of it

    enum class Colour { Red = 0, Green = 1 };  // published as `potion`

    Colour potion = Colour::Red;
    bool released = false;  // [start]
    double shownY = 0;     // [yy] where the rising picture is drawn
    double releaseY = 0;   // [finaly] where the potion is released

    // A block lets a potion out at (x, y).
    static rt::Ref<Potion> release(rt::Context& world, double x, double y, Colour colour);

    void create() override;
    // Runs before drawing: the rise (or, once out, the footing and the turns), then the turn
    // at terrain or a tube just ahead, which the next frame's motion would run into.
    void step() override;
    void draw() override;
    void collect(Hero& hero) override;
    // Let out of a block that stands inside a hidden one: it goes out of it.
    void pushOutOfHiddenBlock(const HiddenBlock& block);

private:
    rt::SpriteId picture() const;
    void rise();
    void walk();
};

void registerPotionKinds(rt::KindRegistry& kinds);

}  // namespace vesk
