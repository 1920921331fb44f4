#include "state/context.hpp"

namespace vesk {

void Game::enter(const rt::Context& world) { facts_ = roomFacts(world.room(), world.rooms()); }

const Res& Game::res(const rt::Manifest& manifest) {
    if (res_.manifest != &manifest) res_.resolve(manifest);
    return res_;
}

}  // namespace vesk
