/*
 * Each look is chosen by comparing the game state's holiday with kHalloween, so the helpers hold
 * no state of their own.
 */
#include "ads/theme.hpp"

#include "state/context.hpp"

namespace vesk {

bool halloween(rt::Context& w) { return state(w).holiday == kHalloween; }

rt::SpriteId themed(rt::Context& w, rt::SpriteId normal, rt::SpriteId halloweenLook) {
    return halloween(w) ? halloweenLook : normal;
}

double themedFrame(rt::Context& w, double normal, double halloweenLook) {
    return halloween(w) ? halloweenLook : normal;
}

rt::Colour sceneryTint(rt::Context& w) { return halloween(w) ? kMoonlit : rt::colours::white; }

void toggleTheme(rt::Context& w) {
    GameState& g = state(w);
    g.themeHintDismissed = true;
    // Set before the restart, so that the instances created by it read the new theme.
    g.holiday = halloween(w) ? "" : kHalloween;
    w.restartRoom();
}

}  // namespace vesk
