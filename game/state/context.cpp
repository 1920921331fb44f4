#include "state/context.hpp"

namespace vesk {

void Game::enter(const rt::Context& world) {
    facts_ = roomFacts(world.room(), world.rooms());
    effects.clear();
    // The room is entered at the end of a frame (or before the first): its first frame is the next.
    enteredAt_ = world.frameCount();
}

int Game::framesInRoom(const rt::Context& world) const {
    return static_cast<int>(world.frameCount() - enteredAt_) - 1;
}

namespace {
struct SavedGame {
    GameState state;
    RoomFacts facts;
    ScreenEffects effects;
    std::uint64_t enteredAt;
};
}  // namespace

std::any Game::saveState() const { return SavedGame{state, facts_, effects, enteredAt_}; }

void Game::restoreState(const std::any& saved) {
    const auto& s = std::any_cast<const SavedGame&>(saved);
    state = s.state;
    facts_ = s.facts;
    effects = s.effects;
    enteredAt_ = s.enteredAt;
}

const Res& Game::res(const rt::Manifest& manifest) {
    // Manifests are compared by address, so the names are looked up again only for a different
    // one.
    if (res_.manifest != &manifest) res_.resolve(manifest);
    return res_;
}

}  // namespace vesk
