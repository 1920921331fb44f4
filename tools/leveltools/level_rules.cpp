#include "leveltools/level_rules.hpp"

namespace vtools {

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

const std::vector<FieldRange>& fieldRanges() {
    static const std::vector<FieldRange> t = {
        {"ostar", "number", 0, 2, true, {}, "which of the level's three star slots the star fills"},
        {"*", "alpha", 0, 1, false, {}, "1 shows it from the start, where terrain would wait for the camera"},
    };
    return t;
}

const std::vector<ReachableKind>& reachableKinds() {
    static const std::vector<ReachableKind> t = {
        {"o_char", Reach::Free, "the hero"},
        {"ostar", Reach::NotBuried, "a star"},
        {"oflag0", Reach::NotBuried, "the goal flag"},
    };
    return t;
}

}  // namespace vtools
