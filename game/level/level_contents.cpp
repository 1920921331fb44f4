/*
 * Holds the fixed tables of what a level map must contain, and the lookup and wording built on
 * them. The tables are function statics, so the references handed out stay valid.
 */
#include "level/level_contents.hpp"

namespace vesk {

const std::vector<RequiredKind>& requiredKinds() {
    static const std::vector<RequiredKind> t = {
        {"controller", "the level controller", false},
        {"o_char", "the hero", false},
        {"obackground", "the sky", false},
        {"oflag0", "the goal flag", false},
        {"oboss", "the boss", true},
        {"ochain", "the boss's gate", true},
        {"obossview", "the camera's limit at the arena", true},
    };
    return t;
}

const std::vector<StarException>& starExceptions() {
    // Keep the numbers sorted: missingContents() sorts the map's own and compares the two lists
    // one by one.
    static const std::vector<StarException> t = {
        {13, {0, 1, 1, 2}},
    };
    return t;
}

const std::vector<int>& starNumbers(int level) {
    static const std::vector<int> everyLevel = {0, 1, 2};
    for (const StarException& e : starExceptions())
        if (e.level == level) return e.numbers;
    return everyLevel;
}

// {0, 1, 1, 2} gives "0, 1, 1 and 2"; an empty list gives an empty string.
std::string starNumbersText(const std::vector<int>& numbers) {
    std::string s;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        s += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    return s;
}

}  // namespace vesk
