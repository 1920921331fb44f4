// The game state: the fields that live for a whole run of the program, across rooms.
// Only music, levels and levelstars are kept in the progress file (state/progress.hpp).
#pragma once

#include <array>
#include <string>

namespace vesk {

inline constexpr int kLevelCount = 30;
inline constexpr int kLevelSlots = 31;  // levels[30] and levelstars[30] belong to no level
inline constexpr int kStarsPerLevel = 3;
inline constexpr const char* kHalloween = "halloween";

// What a coin brought when it was counted.
enum class CoinResult { Counted, HundredthCoin };

struct GameState {
    int music = 1;             // 1 music on, 0 off
    std::string holiday;       // "" or kHalloween
    // The traces and the hooks publish them under the names in brackets (wiring/game.cpp).
    bool themeHintDismissed = false;  // [halloclick] the theme hint was dismissed in this run
    int completionsSinceAdvert = 0;   // [levelpass] completions since the last completion advert
    std::array<int, kLevelSlots> levels{};  // entry i not 0: level i + 1 is unlocked
    std::array<std::array<int, kStarsPerLevel>, kLevelSlots> levelstars{};
    int lives = 0;                  // [lifes] lives besides the current one
    int hearts = 0;                 // [colpi] hearts of the current life; 0 = dead
    int coins = 0;                  // 0..99
    bool firePower = false;         // [fire] the fireball power
    bool hiddenBlockFound = false;  // [hidden] the hidden block of this level was found

    static constexpr int kCoinsPerLife = 100;
    static constexpr int kMostLives = 99;  // coins and potions add no life beyond this
    static constexpr int kHearts = 3;

    // The coin rules. Each source of coins keeps its own rule at the hundredth coin.
    // A coin or a pop coin: a life (up to 99), the coins start again, the hearts refill.
    CoinResult addCoin() {
        if (++coins < kCoinsPerLife) return CoinResult::Counted;
        if (lives < kMostLives) lives += 1;
        coins = 0;
        hearts = kHearts;
        return CoinResult::HundredthCoin;
    }
    // The last coin of a multi-coin block's bounce: a life (up to 99), the hearts unchanged.
    CoinResult addBlockCoin() {
        if (++coins < kCoinsPerLife) return CoinResult::Counted;
        if (lives < kMostLives) lives += 1;
        coins = 0;
        return CoinResult::HundredthCoin;
    }
    // A coin of the goal banner's bonus: a life with no cap, the hearts refill.
    CoinResult addBonusCoin() {
        if (++coins < kCoinsPerLife) return CoinResult::Counted;
        lives += 1;
        coins = 0;
        hearts = kHearts;
        return CoinResult::HundredthCoin;
    }
};

}  // namespace vesk
