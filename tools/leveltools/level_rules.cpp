/*
 * Holds the three tables that drive the level check, so that a rule is changed by editing a row
 * and not the checker. Each table is a static built on first use and handed out by const
 * reference, and its text goes straight into the messages.
 */
#include "leveltools/level_rules.hpp"

namespace vtools {

// Names are matched exactly, and findings for missing or extra objects come out in row order.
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

// Order counts where rows overlap: for a given field, the first row whose kind or family fits is
// used. Text rows leave the numbers at 0, and numeric rows leave the list of texts empty.
const std::vector<FieldRange>& fieldRanges() {
    static const std::vector<FieldRange> t = {
        {"ostar", "number", 0, 2, true, {}, "which of the level's three star slots the star fills"},
        {"*", "alpha", 0, 1, false, {}, "1 shows it from the start, where terrain would wait for the camera"},
        {"oboss", "life", 1, 20, true, {}, "the boss's hit points; its own default is 5"},
        {"ofirecastle", "len", 0, 5, true, {}, "the fire bar's length code; 5 shows the picture of 0"},
        {"ofirecastle", "spd", -8, 8, false, {}, "degrees a frame; the negative of the default turns it the other way"},
        {"o_platform_parent", "sprite", 0, 0, false, {"sbridge0", "sbridge1", "sbridge2"}, "the picture of a bridge piece"},
        {"o_platform_parent", "spd", -8, 8, false, {}, "pixels a frame; the negative of the default starts it the other way"},
        {"o_platform_path1", "ind", 0, 1, false, {}, "how far along its path the platform starts"},
        {"o_platform_path2", "ind", 0, 1, false, {}, "how far along its path the platform starts"},
        {"oenemy", "spd", -8, 8, false, {}, "pixels a frame; the negative of the default starts it the other way"},
        {"ofall", "timer", 1, 600, true, {}, "frames of the rock's countdown"},
        {"ofish", "timer", 1, 600, true, {}, "frames of the fish's countdown"},
    };
    return t;
}

// The first row that fits a placed object is the only one applied, so a kind needs to stand before
// any family that contains it.
const std::vector<ReachableKind>& reachableKinds() {
    static const std::vector<ReachableKind> t = {
        {"o_char", Reach::Free, "the hero"},
        {"ostar", Reach::NotBuried, "a star"},
        {"oflag0", Reach::NotBuried, "the goal flag"},
        {"ocoin", Reach::NotBuried, "a coin"},
        {"obox", Reach::Bumpable, "the potion box"},
        {"obrick", Reach::Bumpable, "a brick"},
        {"ohit", Reach::Bumpable, "the multi-coin block"},
        {"ohidden", Reach::Bumpable, "the hidden block"},
    };
    return t;
}

}  // namespace vtools
