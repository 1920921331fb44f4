// opiece, a piece of debris: flies straight along the direction and speed its creator gave
// it, shrinking away in 20 frames. A brick, a loose brick, a falling rock and the splash
// screen's brick break into a burst of four.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Debris : public rt::Instance {
public:
    static constexpr const char* kKind = "opiece";
    static constexpr double kShrink = 0.05;  // scale lost per frame
    void step() override;
};

// Four pieces at (x, y), fanned out downwards: directions from 200 to 320 degrees, speeds from
// 2 to 5 pixels per frame. With a sprite given, the pieces show it instead of their own; with
// a kind given (one built on Debris), the pieces are of that kind.
void debrisBurst(rt::Context& world, double x, double y, rt::SpriteId sprite = {}, rt::KindId kind = rt::kNoKind);

void registerDebrisKinds(rt::KindRegistry& kinds);

}  // namespace vesk
