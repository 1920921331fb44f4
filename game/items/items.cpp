/*
 * Passes one registry to the coin, potion and block registrars in turn.
 */
#include "items/items.hpp"

#include "items/blocks.hpp"
#include "items/coin.hpp"
#include "items/potion.hpp"

namespace vesk {

void registerItemKinds(rt::KindRegistry& kinds) {
    registerCoinKinds(kinds);
    registerPotionKinds(kinds);
    registerBlockKinds(kinds);
}

}  // namespace vesk
