/*
 * Lifts a coin to a height fixed at its creation, then counts and removes it.
 */
#include "items/pop_coin.hpp"

#include "state/context.hpp"

namespace vesk {

void PopCoin::create() { stopY = y - kHeight; }

void PopCoin::step() {
    y = y - kRise;
    // The rise must land on stopY, as 30 / 2 does at the fifteenth Step; a step that jumped past
    // it would never end.
    if (!rt::approxEqual(y, stopY)) return;
    rt::Context& w = world();
    w.sparkBurst(x, y, 5, rt::colours::yellow);
    if (state(w).addCoin() == CoinResult::HundredthCoin) playSound(w, res(w).snd.snd1up);
    destroySelf();
}

void registerPopCoinKinds(rt::KindRegistry& kinds) {
    kinds.add<PopCoin>(PopCoin::kKind).sprite("scoin2").field("finaly", &PopCoin::stopY);
}

}  // namespace vesk
