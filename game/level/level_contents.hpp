// What every level map must hold for the game to run it: the instances it needs once each,
// and how its stars are numbered. The game refuses a map that breaks these rules
// (missingContents) and the level check reads the same tables to tell the designer.
#pragma once

#include <string>
#include <vector>

#include "state/room_facts.hpp"

namespace vesk {

// A kind a level holds exactly once.
struct RequiredKind {
    const char* kind;
    const char* what;  // "the hero", for messages
    bool bossOnly;     // only in the levels that end in a boss fight
};
// The controller, the hero, the sky and the goal flag in every level; the boss, its gate and
// the camera's limit at the arena in the boss levels.
const std::vector<RequiredKind>& requiredKinds();
// Whether the level must hold the kind, given its facts.
inline bool requiredIn(const RequiredKind& r, const RoomFacts& facts) { return !r.bossOnly || facts.boss; }

// A level whose stars are numbered other than 0, 1 and 2 (the kStarsPerLevel slots), each once.
struct StarException {
    int level;
    std::vector<int> numbers;  // sorted
};
const std::vector<StarException>& starExceptions();

// The numbers the level's ostar instances carry, sorted: 0, 1 and 2, unless the level is one
// of the exceptions (level 13 has two stars numbered 1).
const std::vector<int>& starNumbers(int level);
// The same as a designer reads it: "0, 1 and 2".
std::string starNumbersText(const std::vector<int>& numbers);

}  // namespace vesk
