// The progress file veskstats.ini: the music setting, the unlocked levels and the stars.
// It is used in exactly three open-use-close groups: boot reads everything, the goal flag
// writes a level's stars and the next level's unlock, the music button writes the setting.
#pragma once

#include <string>

#include "runtime/services.hpp"
#include "state/game_state.hpp"

namespace vesk {

inline constexpr const char* kProgressFile = "veskstats.ini";
inline constexpr const char* kSettings = "settings";
inline constexpr const char* kStats = "stats";

std::string levelsKey(int i);              // "levels[i]"
std::string levelstarsKey(int i, int n);   // "levelstars[i,n]"

// Boot: music, the 31 unlock flags and the 93 star flags. A value that is not a flag the
// game could have written (0 or 1) reads as the key's default, key by key, so a damaged
// file never unlocks or loses anything by accident. Level 1 is always unlocked.
void loadProgress(rt::IniStore& ini, GameState& g);

// The goal flag of level (1..30): merges this attempt's stars into row level-1, unlocks
// entry `level`, and writes the three star keys and the unlock key.
void saveCompletion(rt::IniStore& ini, GameState& g, int level, const double (&stars)[kStarsPerLevel]);

// The music button: writes the setting.
void saveMusic(rt::IniStore& ini, int music);

}  // namespace vesk
