// What a boss level's arena is built from besides its terrain: the gate that bars the way on
// to the goal until the boss is beaten, and the marker where the camera stops so that the
// arena stays on screen. Neither has behaviour of its own: the controller's boss stage
// raises the gate and removes the marker once the gate is up.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// ochain, the gate: a column of chain pieces, seven (280 pixels) unless the map gives its
// `yscale`, standing from its y downward. It is solid, so the hero cannot walk through it,
// and the boss turns back at it.
class Gate : public rt::Instance {
public:
    static constexpr const char* kKind = "ochain";
    static constexpr double kPieces = 7;
    static constexpr double kRise = 2;  // pixels per frame while it opens
    static constexpr int kDepth = 1;    // just behind the terrain and the hero

    void create() override;
    void draw() override;

    // Up out of the way: its top has reached the room's top.
    bool open() const { return y <= 0; }
    void rise() { y -= kRise; }
};

// obossview, the boss marker: invisible; while it exists the camera's left edge goes no
// further right than its x.
class BossView : public rt::Instance {
public:
    static constexpr const char* kKind = "obossview";
    void create() override;
};

void registerArenaKinds(rt::KindRegistry& kinds);

}  // namespace vesk
