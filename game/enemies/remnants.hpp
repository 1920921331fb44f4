// What a defeated enemy leaves for a moment: its picture, flattened where it was stomped or
// dazed where it was knocked out. A stomped one fades where it lay; a knocked-out one turns
// upside down and drops out of the bottom of the room. Remnants are no enemies: nothing
// hits them, and the pause does not stop them.
//
//   oenemy1b  left by oenemy1 (and the boss): fades when stomped, tumbles after a hop otherwise
//   oenemy2b  left by oenemy2: tumbles after a hop
//   oturtlec  left by a turtle or a shell: tumbles, dropping at once
#pragma once

#include "enemies/enemy.hpp"
#include "state/resources.hpp"

namespace vesk {

class Remnant : public rt::Instance {
public:
    static constexpr double kHop = -5;      // the knocked-out walker's hop
    static constexpr double kFade = 0.1;    // alpha lost per frame by a stomped one
    static constexpr double kFall = 0.4;    // added to the vertical speed every frame by a tumbling one
    static constexpr double kUpsideDown = 180;

    Enemy::State defeat = Enemy::State::Alive;  // how the enemy was defeated; published as `die`

    void create() override { animSpeed = 0; }
    // The creator's part: the picture and frame it shows, how the enemy was defeated and the
    // vertical speed it leaves with.
    void show(rt::SpriteId look, double lookFrame, Enemy::State how, double leaveSpeed);

protected:
    // Turns by `turnStep` degrees a frame until upside down, falls, and is gone below the room.
    void tumble(double turnStep);
};

class BeetleRemnant : public Remnant {
public:
    static constexpr const char* kKind = "oenemy1b";
    static constexpr double kTurn = 9;
    void step() override;
};

class SpikyRemnant : public Remnant {
public:
    static constexpr const char* kKind = "oenemy2b";
    void step() override;
};

class TurtleRemnant : public Remnant {
public:
    static constexpr const char* kKind = "oturtlec";
    static constexpr double kTurn = 10;
    void step() override { tumble(kTurn); }
};

// The picture a defeated enemy leaves: the flat one where it was stomped, the dazed one where
// it was knocked out. A picture with no defeated look of its own (a shell's) is kept as it is.
rt::SpriteId defeatedLook(const Sprites& s, rt::SpriteId look, Enemy::State how);

void registerRemnantKinds(rt::KindRegistry& kinds);

}  // namespace vesk
