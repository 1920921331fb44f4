/*
 * Answers questions about object kinds from constant tables and from the kind registry. The tables
 * say which creation data a kind may carry, which kinds a hero must be able to reach, and which
 * palette group a kind belongs to. Each table is a function-local static, built at the first call
 * and returned by reference, so pointers into it stay good while the program runs. The registry
 * helpers follow parent links, so one name can stand for a whole family, while the palette lookup
 * compares exact names.
 */
#include "leveltools/level_rules.hpp"

#include <memory>

#include "runtime/instance.hpp"
#include "state/game_state.hpp"

namespace vtools {

// In a row that lists texts, or that ends in true for otherWay, the 0, 0 is only filler and not a
// range. The alpha row is a real range that admits the single value 1, since both ends are closed.
const std::vector<FieldRange>& fieldRanges() {
    static const std::vector<FieldRange> t = {
        {"ostar", "number", 0, vesk::kStarsPerLevel - 1, true, {}, "which of the level's three star slots the star fills"},
        {"*", "alpha", 1, 1, false, {}, "1 shows it from the start, where terrain would wait for the camera"},
        {"oboss", "life", 1, 20, true, {}, "the boss's hit points; its own default is 5"},
        {"ofirecastle", "len", 0, 5, true, {}, "the fire bar's length code; 5 shows the picture of 0"},
        {"ofirecastle", "spd", 0, 0, false, {}, "the negative of the default turns it the other way", true},
        {"o_platform_parent", "sprite", 0, 0, false, {"sbridge0", "sbridge1", "sbridge2"}, "the picture of a bridge piece"},
        {"o_platform_parent", "spd", 0, 0, false, {}, "the negative of the default starts it the other way", true},
        {"o_platform_path1", "ind", 0, 1, false, {}, "how far along its path the platform starts"},
        {"o_platform_path2", "ind", 0, 1, false, {}, "how far along its path the platform starts"},
        {"oenemy", "spd", 0, 0, false, {}, "the negative of the default starts it the other way", true},
        {"ofall", "timer", 1, 600, true, {}, "frames of the rock's countdown"},
        {"ofish", "timer", 1, 600, true, {}, "frames of the fish's countdown"},
    };
    return t;
}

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

// "*" is answered before any lookup, so it matches even kNoKind. Otherwise both ids must be known
// before isA() is asked; a name the registry lacks matches nothing.
bool isKindOrMember(const rt::KindRegistry& kinds, rt::KindId kind, const char* name) {
    if (std::string(name) == "*") return true;
    const rt::KindId family = kinds.find(name);
    return kind != rt::kNoKind && family != rt::kNoKind && kinds.isA(kind, family);
}

// Climbs from the kind through its parents, so a field published nearer the kind wins over one of
// the same name further up. The pointer leads to the registry's own entry and not to a copy, so it
// must not outlive that entry. For kNoKind the loop does not run and the result is nullptr.
const rt::FieldAccess* publishedField(const rt::KindRegistry& kinds, rt::KindId kind, const std::string& field) {
    for (rt::KindId k = kind; k != rt::kNoKind; k = kinds.info(k).parent)
        for (const auto& [name, access] : kinds.info(k).fields)
            if (name == field) return &access;
    return nullptr;
}

// Builds a throwaway instance with the kind's factory and reads the field from it, so the default
// is whatever construction leaves there.
rt::Value defaultValue(const rt::KindRegistry& kinds, rt::KindId kind, const std::string& field) {
    const rt::FieldAccess* access = kind == rt::kNoKind ? nullptr : publishedField(kinds, kind, field);
    // The access test has to come first: it is null for kNoKind, which keeps info() from being
    // asked about no kind. The number 0 returned here looks the same as a real default of 0.
    if (!access || !kinds.info(kind).factory) return 0.0;
    const std::unique_ptr<rt::Instance> fresh = kinds.info(kind).factory();
    return access->get(*fresh);
}

// The switch has no default case, so a compiler that warns about unhandled enumerators can point
// out a new group. The empty text is for values outside the enumeration.
const char* groupName(KindGroup g) {
    switch (g) {
        case KindGroup::Terrain: return "terrain";
        case KindGroup::Enemies: return "enemies";
        case KindGroup::Pickups: return "pickups";
        case KindGroup::Blocks: return "blocks";
        case KindGroup::Platforms: return "platforms";
        case KindGroup::Hazards: return "hazards";
        case KindGroup::Markers: return "markers";
        case KindGroup::Scenery: return "scenery";
    }
    return "";
}

// The group also decides whether the empty-stretch rule counts an instance, through playerMeets().
const std::vector<PlacedKind>& kindGroups() {
    using G = KindGroup;
    static const std::vector<PlacedKind> t = {
        {"o_platform", G::Terrain, false},
        {"o_platform_slantl", G::Terrain, false},
        {"o_platform_slantr", G::Terrain, false},
        {"o_platform_oneway", G::Terrain, false},
        {"otube", G::Terrain, false},
        {"oenemy1", G::Enemies, false},
        {"oenemy2", G::Enemies, false},
        {"oturtle", G::Enemies, false},
        {"oturtlesh", G::Enemies, false},
        {"oshell", G::Enemies, false},
        {"ofish", G::Enemies, true},
        {"oboss", G::Enemies, false},
        {"ocoin", G::Pickups, false},
        {"ostar", G::Pickups, false},
        {"opotion", G::Pickups, false},
        {"obox", G::Blocks, false},
        {"obrick", G::Blocks, false},
        {"ohit", G::Blocks, false},
        {"ohidden", G::Blocks, false},
        {"o_platform_lr", G::Platforms, false},
        {"o_platform_lr_start", G::Platforms, false},
        {"o_platform_ud", G::Platforms, false},
        {"o_platform_fall", G::Platforms, false},
        {"o_platform_path1", G::Platforms, false},
        {"o_platform_path2", G::Platforms, false},
        {"ojumper", G::Platforms, false},
        {"ofall1", G::Hazards, false},
        {"ofall2", G::Hazards, false},
        {"ofall3", G::Hazards, false},
        {"ofirecastle", G::Hazards, false},
        {"controller", G::Markers, false},
        {"o_char", G::Markers, false},
        {"obackground", G::Markers, false},
        {"oflag0", G::Markers, false},
        {"ocollision", G::Markers, false},
        {"ocollisionenemy", G::Markers, false},
        {"obossview", G::Markers, false},
        {"ochain", G::Markers, false},
        {"osea", G::Scenery, true},
        {"ohill0", G::Scenery, false},
        {"o_cloud0", G::Scenery, false},
        {"ofish2", G::Scenery, false},
    };
    return t;
}

// Scans for the exact name: a member of a listed kind needs its own row, or the result is nullptr
// and the stretch rule passes over it.
const PlacedKind* placedKind(const std::string& kind) {
    for (const PlacedKind& k : kindGroups())
        if (kind == k.kind) return &k;
    return nullptr;
}

// Terrain answers false because the stretch rule judges the shape of the ground column by column
// instead. A new group also answers false until it is named here.
bool playerMeets(KindGroup g) {
    return g == KindGroup::Enemies || g == KindGroup::Pickups || g == KindGroup::Blocks || g == KindGroup::Platforms ||
           g == KindGroup::Hazards;
}

// Not the same set as the Platforms group: ojumper is absent and ofall is added. Match with
// isKindOrMember() and not by text, since kindGroups() has ofall1, ofall2 and ofall3 but no ofall.
const std::vector<const char*>& movingSolidKinds() {
    static const std::vector<const char*> t = {"o_platform_lr", "o_platform_lr_start", "o_platform_ud", "o_platform_fall",
                                               "o_platform_path1", "o_platform_path2", "ofall"};
    return t;
}

}  // namespace vtools
