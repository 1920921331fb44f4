/*
 * Swings a coin's scale while it waits and, at the hero's touch, adds it to the game state's count
 * and removes it; one flag holds back both.
 */
#include "items/coin.hpp"

#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

void Coin::step() {
    if (!frozen) pulse(angle);
}

// Steps owed to a frozen coin are dropped, not saved up, so its phase stays where it was.
void Coin::catchUp(std::uint64_t steps) {
    if (!frozen) pulse(angle, steps);
}

void Coin::collect(Hero&) {
    if (frozen) return;
    rt::Context& w = world();
    const Sounds& snd = res(w).snd;
    w.sparkBurst(x, y, 5, rt::colours::yellow);
    // The hundredth coin sounds the new life as well as the coin.
    if (state(w).addCoin() == CoinResult::HundredthCoin) playSound(w, snd.snd1up);
    playSound(w, snd.sndcoin);
    destroySelf();
}

void registerCoinKinds(rt::KindRegistry& kinds) {
    kinds.add<Coin>(Coin::kKind)
        .sprite("scoin")
        .freezes()
        .stepsLikeAClock(Pickup::kPulseLargest)
        .field("pause", &Coin::frozen)
        .field("angle", &Coin::angle)
        .touches<Hero>(&Coin::collect);
}

}  // namespace vesk
