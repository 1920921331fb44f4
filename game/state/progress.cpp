/*
 * Keeps progress as numeric keys in an ini file, each load or save opening and closing the store
 * around its own work. Levels count from 1 but the arrays from 0, so level 5 has its stars in row
 * 4, and completing it sets unlock entry 5.
 */
#include "state/progress.hpp"

namespace vesk {

namespace {

// The stored value when it is a flag, else the default.
int readFlag(rt::IniStore& ini, const char* section, const std::string& key, int def) {
    double v = ini.readNumber(section, key, def);
    // Testing before the cast matters: 0.5 would otherwise be cut to a valid-looking 0.
    if (v == 0 || v == 1) return static_cast<int>(v);
    return def;
}

}  // namespace

std::string levelsKey(int i) { return "levels[" + std::to_string(i) + "]"; }

std::string levelstarsKey(int i, int n) { return "levelstars[" + std::to_string(i) + "," + std::to_string(n) + "]"; }

void loadProgress(rt::IniStore& ini, GameState& g) {
    ini.open(kProgressFile);
    g.music = readFlag(ini, kSettings, "music", 1);
    for (int i = 0; i < kLevelSlots; ++i) g.levels[i] = readFlag(ini, kStats, levelsKey(i), 0);
    // Comes after the loop, so a stored 0 cannot lock the first level.
    g.levels[0] = 1;
    for (int i = 0; i < kLevelSlots; ++i)
        for (int n = 0; n < kStarsPerLevel; ++n) g.levelstars[i][n] = readFlag(ini, kStats, levelstarsKey(i, n), 0);
    ini.close();
}

void saveCompletion(rt::IniStore& ini, GameState& g, int level, const double (&stars)[kStarsPerLevel]) {
    if (level < 1 || level > kLevelCount) return;
    ini.open(kProgressFile);
    auto& row = g.levelstars[level - 1];
    for (int n = 0; n < kStarsPerLevel; ++n) {
        // A star once won stays: a row of 1,0,0 with new stars 0,1,0 becomes 1,1,0.
        if (row[n] == 0 && stars[n] == 1) row[n] = 1;
        ini.writeNumber(kStats, levelstarsKey(level - 1, n), row[n]);
    }
    // For level 30 this is entry 30, the extra slot that kLevelSlots provides.
    g.levels[level] = 1;
    ini.writeNumber(kStats, levelsKey(level), 1);
    ini.close();
}

void saveMusic(rt::IniStore& ini, int music) {
    ini.open(kProgressFile);
    ini.writeNumber(kSettings, "music", music);
    ini.close();
}

}  // namespace vesk
