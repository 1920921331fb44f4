// The blocks the hero bumps from below, each a pair: the block the level places (a member of
// the terrain family: the hero and the enemies stand on it) and the invisible sensor it makes
// just below itself, which feels the hero's head and carries out the hit.
//
//   obox    the potion box: a red potion, once; then a plain block
//   obrick  the brick: shatters, knocking out an enemy standing on it
//   ohit    the multi-coin block: five hits, two coins each, bouncing after each hit
//   ohidden the hidden block: unseen until a rising hero finds it; a green potion, once a run
//           of levels (the found block stays away until a completion or the menus clear it)
//
// And obrickfall, a loose brick that breaks where it rests on terrain.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

class Hero;

// The visible half of a pair. Blocks replace the terrain family's Create (they are seen
// from the start) and keep its Step (far behind the camera they go).
class Block : public Terrain {
public:
    static constexpr double kSensorBelow = 39;  // the sensor's top row is the block's bottom row

    // What a sensor does to its block.
    void showSpent();                    // a used potion box, a spent multi-coin block
    void lift(double offset) { y = ystart - offset; }  // the multi-coin block's bounce

protected:
    // Stands as solid terrain, makes the sensor at (x + dx, y + dy) and tells it who its block is.
    template <class S>
    void makeSensor(double dx, double dy);
};

class PotionBox : public Block {
public:
    static constexpr const char* kKind = "obox";
    void create() override;
};

class BrickBlock : public Block {
public:
    static constexpr const char* kKind = "obrick";
    void create() override;
};

class CoinBlock : public Block {
public:
    static constexpr const char* kKind = "ohit";
    void create() override;
};

class HiddenBlock : public Block {
public:
    static constexpr const char* kKind = "ohidden";
    void create() override;
    void reveal();  // found: seen, and terrain from now on
};

// The invisible half: a thin strip along the underside of its block.
class BlockSensor : public rt::Instance {
public:
    rt::Handle father;  // the block that made it

    void create() override { visible = false; }

protected:
    // Its block; when the block has gone with the terrain behind the camera, the sensor goes
    // too and this is nullptr.
    rt::Ref<Block> block();
    // The hero's head at the underside: touching the strip moved a pixel down, or, for a
    // rising hero, as far below as it will rise in this frame.
    bool headAt(const Hero& hero) const;
    void pushHeroOut(Hero& hero) const;  // down until the strip no longer touches it
    void knockOutEnemyOn(const Block& b) const;  // one enemy standing on the block
};

// obrick2: the sensor of the potion box and of the brick. It tells them apart by the block's
// picture: the potion box shows its own.
class BoxSensor : public BlockSensor {
public:
    static constexpr const char* kKind = "obrick2";
    void step() override;
};

// obrickhit: the multi-coin block's sensor, which also bounces the block.
class CoinBlockSensor : public BlockSensor {
public:
    static constexpr const char* kKind = "obrickhit";
    static constexpr int kHits = 5;
    static constexpr double kBounceHeight = 18;  // pixels at the top of the bounce
    static constexpr double kBounceStep = 12;    // degrees per frame: sixteen frames a bounce

    int hits = kHits;  // hits left
    bool bouncing = false;  // published as `hit`
    double angle = 0;  // of the bounce, degrees
    bool spent = false;     // published as `vend`: nothing more happens

    void step() override;

private:
    void takeHit(Hero& hero, Block& b);
    void bounce(Block& b);
};

// obrickhidden: the hidden block's sensor, felt only by a hero rising from below it.
class HiddenBlockSensor : public BlockSensor {
public:
    static constexpr const char* kKind = "obrickhidden";
    void step() override;
};

// obrickfall: breaks into debris, taking its block with it (if it has one), as soon as it
// rests on terrain. No sound.
class LooseBrick : public rt::Instance {
public:
    static constexpr const char* kKind = "obrickfall";
    rt::Handle father;
    void step() override;
};

void registerBlockKinds(rt::KindRegistry& kinds);

}  // namespace vesk
