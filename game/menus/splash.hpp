// The maker's splash screen rtrevolan: a wall of bricks over the maker's picture shatters
// brick by brick, the jingle plays, and after 300 frames (or at a tap once no brick is
// left) the main menu opens. The first tap breaks every brick at once.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// otrevolan: the maker's picture, the splash's timer and its taps.
class SplashTimer : public rt::Instance {
public:
    static constexpr const char* kKind = "otrevolan";
    static constexpr double kFrames = 300;
    static constexpr double kJingleAt = 90;  // timer value at which the jingle starts
    double timer = kFrames;
    void create() override { depth = 10; }  // behind its bricks
    void step() override;
};

// obricktrevolan: breaks after a random 60 to 150 frames into four pieces, with a sound
// that several bricks breaking at once share.
class SplashBrick : public rt::Instance {
public:
    static constexpr const char* kKind = "obricktrevolan";
    static constexpr int kSoonest = 60, kLatest = 150;
    double timer = 0;
    void create() override;
    void step() override;
    void destroy() override;
    void breakNow() { timer = 0; }
};

// The splash's set-up: the run's lives and powers, the title theme, the night sky of the
// Halloween theme.
void splashSetup(rt::Context& world);

void registerSplashKinds(rt::KindRegistry& kinds);

}  // namespace vesk
