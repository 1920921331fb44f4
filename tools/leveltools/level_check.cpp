/*
 * Checks a level map against the level rules and returns each breach as a Finding that says where
 * it is and what to change. checkLevelMap loads a map file and passes the room to checkLevelRoom,
 * whose Checker first applies the rules that need only the map, then enters the level in a Session
 * and tests the live world. An early failure to load or enter ends the check, since the later
 * rules build on it. KnownFindings holds accepted findings: take marks the lines that still occur,
 * and stale then reports the unmarked ones, so take must see a map's findings first.
 */
#include "leveltools/level_check.hpp"

#include <algorithm>
#include <memory>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "leveltools/level_flow.hpp"
#include "leveltools/level_rules.hpp"
#include "level/level_contents.hpp"
#include "platforms/platform_kinds.hpp"
#include "platforms/platforms.hpp"
#include "player/hero.hpp"
#include "terrain/terrain.hpp"
#include "runtime/tiled.hpp"
#include "runtime/types.hpp"
#include "state/game_state.hpp"
#include "state/room_facts.hpp"
#include "wiring/rooms.hpp"

namespace vtools {

// Joins the parts as "where (kind) [rule]: message", for example "levels/rlevel1.tmj: object 4
// (ostar) [fields]: property ...". Findings about the whole map have an empty kind and get no
// parentheses. KnownFindings compares this text character by character, so a change to its layout
// or to the wording of a message stops accepted lines from matching.
std::string Finding::text() const {
    std::string s = where;
    if (!kind.empty()) s += " (" + kind + ")";
    return s + " [" + rule + "]: " + message;
}

namespace {

// Commas between items and "and" before the last: three items give "a, b and c", two give "a and
// b", one stands alone and none gives an empty string.
std::string listOf(const std::vector<std::string>& items) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) s += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return s;
}

// The contents and stars rules as the game's tables give them: "exactly one controller,
// o_char, obackground and oflag0; boss levels one oboss, ochain, obossview".
const char* contentsRule() {
    // Built once, on the first call, and kept for the life of the program, because callers receive
    // only a char pointer into it; a plain local string would leave that pointer dangling.
    static const std::string says = [] {
        std::vector<std::string> every;
        std::string boss;
        for (const vesk::RequiredKind& r : vesk::requiredKinds())
            if (r.bossOnly)
                boss += (boss.empty() ? "" : ", ") + std::string(r.kind);
            else
                every.push_back(r.kind);
        return "exactly one " + listOf(every) + "; boss levels one " + boss;
    }();
    return says.c_str();
}

// "the stars are numbered 0, 1 and 2, each once (level 13: 0, 1, 1 and 2)"
const char* starsRule() {
    static const std::string says = [] {
        // Level 0 stands here for a level without an exception; the levels that differ are
        // appended from starExceptions().
        std::string s = "the stars are numbered " + vesk::starNumbersText(vesk::starNumbers(0)) + ", each once";
        for (const vesk::StarException& e : vesk::starExceptions())
            s += " (level " + std::to_string(e.level) + ": " + vesk::starNumbersText(e.numbers) + ")";
        return s;
    }();
    return says.c_str();
}

}  // namespace

// The first string of each entry is the rule key that findings carry. Checker repeats those keys
// as literals in its calls to mapFinding and objectFinding, so a key renamed here must be renamed
// there too. The key "known", used by KnownFindings::stale, is not in this table.
const std::vector<RuleInfo>& levelRules() {
    static const std::vector<RuleInfo> rules = {
        {"loads", "the map loads as the game loads it (a path platform needs its path, the room its file's name)"},
        {"contents", contentsRule()},
        {"stars", starsRule()},
        {"fields", "creation data only of fields a level may carry, with values in range"},
        {"placement", "nothing outside the room (the sea and fish may lie below it); the hero, platforms and rocks free of "
                      "terrain; stars, coins, blocks and the flag within reach"},
        {"pictures", "no platform, rock or block changes the picture the set-up gives a terrain tile"},
        {"runs", "every moving platform can go on: one going to and fro or up and down is not caught between stop markers "
                 "or terrain a step either way of where it starts, and a path platform's path never runs into terrain"},
        {"pits", "every gap in the ground drops the hero out of the room or can be climbed out of; the room ends within the view"},
        {"apex", "a held jump from anything the hero can stand on keeps its head inside the view"},
        {"stretch", "no stretch wider than the view where the player meets nothing: no enemy, hazard, pickup, block, "
                    "platform or jump"},
    };
    return rules;
}

namespace {

// The side of a terrain cell in pixels. The pits rule counts ground in these cells, and the
// pictures rule uses it for the ring of neighbours around a tile.
constexpr double kTile = 40;
constexpr double kUnderside = 8;  // the strip under a block where a rising head meets it

using rt::formatNumber;

// "object 4" out of "levels/rlevel1.tmj: object 4", for lists in messages.
std::string shortWhere(const rt::PlacedInstance& p, const std::string& path) {
    // rfind with start 0 can match only at the very beginning, so this is a prefix test; the 2
    // skips the colon and the space. Text without the prefix comes back whole.
    if (p.where.rfind(path + ": ", 0) == 0) return p.where.substr(path.size() + 2);
    return p.where;
}

// Whether the kind (by name) is `name` or a member of the family `name`.
bool isKindOrMember(const rt::KindRegistry& kinds, const std::string& kind, const char* name) {
    // The vtools:: is needed: inside this unnamed namespace the function's own name hides the
    // overload that takes a kind id, and an unqualified call would not find it.
    return vtools::isKindOrMember(kinds, kinds.find(kind), name);
}

// Runs the rules over one room and gathers what they find. It keeps references to the game data
// and the room, and placedInstances hands out pointers into room_.instances, so both must outlive
// the checker and the room must not change while it runs.
class Checker {
public:
    // path_ is the prefix that stripPath and shortWhere cut from messages, and the place
    // mapFinding reports. A room with no source file is known by its name instead.
    Checker(const GameData& data, const rt::RoomDef& room)
        : data_(data), kinds_(data.kinds), room_(room), path_(room.source.empty() ? room.name : room.source) {}

    // The order matters. The facts come first because contents and stars depend on them, and those
    // two and fields need only the map, so their findings are already in out_ if the level then
    // cannot be entered. The rules from placement onward share the world of a single session,
    // which has to stay alive until the last of them is done.
    std::vector<Finding> run() {
        vesk::RoomFacts facts;
        try {
            facts = vesk::roomFacts(room_, {});
        } catch (const rt::MapError& e) {
            mapFinding("loads", stripPath(e.what()));
            return out_;
        }
        // What the game refuses at start-up beyond the contents, which have their own rules.
        try {
            vesk::checkPlatformPaths(room_);
        } catch (const rt::MapError& e) {
            mapFinding("loads", stripPath(e.what()) + "; draw it (levels/README.md, path platforms), or the game refuses the map");
            return out_;
        }
        contents(facts);
        stars(facts);
        fields();
        std::unique_ptr<Session> session;
        try {
            // Entering the level runs far more than the map reader, so any standard exception is
            // caught here and turned into a finding, not only MapError.
            session = sessionOf(room_);
        } catch (const std::exception& e) {
            mapFinding("loads", std::string("the level cannot be entered: ") + stripPath(e.what()));
            return out_;
        }
        placement(session->world());
        pictures(session->world());
        runs(session->world());
        pits(session->world());
        for (Finding& f : flowFindings(session->world(), room_, path_)) out_.push_back(std::move(f));
        return out_;
    }

    std::string stripPath(const std::string& msg) const {
        return msg.rfind(path_ + ": ", 0) == 0 ? msg.substr(path_.size() + 2) : msg;
    }

private:
    // Puts the room behind the front-end rooms and starts the session at it by name. It takes any
    // room, not just room_, because pictures also enters a reduced copy of the level. The caller
    // owns the session, and the world and its instances last only as long as it does.
    std::unique_ptr<Session> sessionOf(const rt::RoomDef& room) const {
        std::vector<rt::RoomDef> rooms = vesk::frontEndRooms();
        rooms.push_back(room);
        return std::make_unique<Session>(data_, std::move(rooms), room.name);
    }

    // Leaves the kind empty and names the map itself as the place, which gives texts such as
    // "levels/rlevel1.tmj [pits]: ...". KnownFindings::stale relies on the space after the file
    // name in this form.
    void mapFinding(const char* rule, const std::string& message) { out_.push_back({rule, path_, "", message}); }
    void objectFinding(const char* rule, const rt::PlacedInstance& p, const std::string& message) {
        out_.push_back({rule, p.where, p.kind, message});
    }

    // ---- contents -----------------------------------------------------------------------

    void contents(const vesk::RoomFacts& facts) {
        // Groups the placed objects by exact kind name, keeping their short places so that a
        // finding about duplicates can list them all.
        std::map<std::string, std::vector<std::string>> placed;
        for (const rt::PlacedInstance& p : room_.instances) placed[p.kind].push_back(shortWhere(p, path_));
        for (const vesk::RequiredKind& r : vesk::requiredKinds()) {
            // Kinds that this level does not call for, such as the boss kinds in an ordinary
            // level, are passed over entirely, so having one of them is no finding here.
            if (!vesk::requiredIn(r, facts)) continue;
            // Indexing the map adds an empty list for a kind that was never placed, which is what
            // the empty case below reports.
            const std::vector<std::string>& at = placed[r.kind];
            if (at.size() == 1) continue;
            if (at.empty())
                mapFinding("contents", std::string("needs one ") + r.kind + " (" + r.what + "), has none; place one");
            else
                mapFinding("contents", std::string("needs exactly one ") + r.kind + " (" + r.what + "), has " +
                                           std::to_string(at.size()) + ": " + listOf(at) + "; keep one");
        }
    }

    // ---- stars --------------------------------------------------------------------------

    double starNumber(const rt::PlacedInstance& p) const {
        // Takes the first property called number that holds a numeric value. A star without one,
        // or with text in it, counts as number 0.
        for (const auto& [field, value] : p.creationData)
            if (field == "number" && std::holds_alternative<double>(value)) return std::get<double>(value);
        return 0;  // the star's own default
    }

    // Compares, for each number, how many stars carry it with how many the level wants. With 0, 1
    // and 2 wanted and stars 0, 1 and 1 placed, there are two findings: number 1 is given to 2
    // stars, and no star has number 2. On level 13, which wants 0, 1, 1 and 2, a single star 1 is
    // a finding, because need is 2 there.
    void stars(const vesk::RoomFacts& facts) {
        const std::vector<int>& want = vesk::starNumbers(facts.level);
        const std::string slots = vesk::starNumbersText(want);
        std::map<int, std::vector<std::string>> byNumber;
        for (const rt::PlacedInstance& p : room_.instances) {
            if (p.kind != "ostar") continue;
            const double n = starNumber(p);
            // Only whole numbers inside the range reach the cast, so 1.5, -1 or a huge value can
            // neither be rounded into a valid slot nor overflow the int.
            if (n == std::floor(n) && n >= 0 && n < vesk::kStarsPerLevel)
                byNumber[static_cast<int>(n)].push_back(shortWhere(p, path_));
            // Any other number is the fields rule's to report.
        }
        for (int n = 0; n < vesk::kStarsPerLevel; ++n) {
            const auto need = static_cast<std::size_t>(std::count(want.begin(), want.end(), n));
            const std::vector<std::string>& have = byNumber[n];
            if (have.size() == need) continue;
            if (have.empty())
                mapFinding("stars", "no star has number " + std::to_string(n) + "; the level's stars are numbered " + slots +
                                        ": give one ostar the property number " + std::to_string(n));
            else
                mapFinding("stars", "number " + std::to_string(n) + " is given to " + std::to_string(have.size()) +
                                        " stars (" + listOf(have) + "); the level's stars are numbered " + slots);
        }
    }

    // ---- creation data ------------------------------------------------------------------

    std::vector<const FieldRange*> rangesFor(const std::string& kind) const {
        // Collects the rows for the kind itself and for every family it belongs to, in table
        // order. That order counts, because fields takes the first row whose field name fits.
        std::vector<const FieldRange*> out;
        for (const FieldRange& r : fieldRanges())
            if (isKindOrMember(kinds_, kind, r.kind)) out.push_back(&r);
        return out;
    }

    // Works from the properties the map sets, so a property left out is never a finding. A
    // property with no row for its kind is refused by name, with the permitted ones listed; one
    // with a row has its value checked.
    void fields() {
        for (const rt::PlacedInstance& p : room_.instances) {
            const std::vector<const FieldRange*> ranges = rangesFor(p.kind);
            for (const auto& [field, value] : p.creationData) {
                const FieldRange* r = nullptr;
                for (const FieldRange* c : ranges)
                    if (field == c->field) {
                        r = c;
                        break;
                    }
                if (!r) {
                    std::vector<std::string> allowed;
                    for (const FieldRange* c : ranges) allowed.push_back(std::string(c->field) + " (" + c->meaning + ")");
                    objectFinding("fields", p,
                                  "property '" + field + "' is creation data no level carries; " + p.kind + " takes " +
                                      (allowed.empty() ? "none" : "only " + listOf(allowed)) + ". Remove the property");
                    continue;
                }
                checkValue(p, field, value, *r);
            }
        }
    }

    // Tries three forms in turn: a number that may only be the default with its sign turned, a
    // text from a fixed list, and a number within a range. Each of the first two returns once it
    // applies, so the range test at the end sees only plain numbers.
    void checkValue(const rt::PlacedInstance& p, const std::string& field, const rt::Value& value, const FieldRange& r) {
        if (r.otherWay && std::holds_alternative<double>(value)) {
            const rt::Value own = defaultValue(kinds_, kinds_.find(p.kind), field);
            // A field whose default is 2 may be set only to -2; writing the default 2 itself is
            // refused as well. A default that is not a number counts as 0.
            const double d = std::get<double>(value), other = -(std::holds_alternative<double>(own) ? std::get<double>(own) : 0.0);
            if (d == other) return;
            objectFinding("fields", p, "property '" + field + "' is " + formatNumber(d) + "; a level may set it only to " +
                                           formatNumber(other) + " (" + r.meaning + "), nothing else. Remove the property "
                                           "or give it " + formatNumber(other));
            return;
        }
        if (const std::string* text = std::get_if<std::string>(&value)) {
            if (std::find(r.texts.begin(), r.texts.end(), *text) != r.texts.end()) return;
            objectFinding("fields", p, "property '" + field + "' is '" + *text + "'; it takes " + listOf(r.texts));
            return;
        }
        const double d = std::get<double>(value);
        const bool whole = d == std::floor(d);
        // Both ends of the range are allowed. A fraction fails only where the row asks for whole
        // numbers: with 0 to 3, the value 1.5 passes in an ordinary row and fails in a whole one.
        if (d >= r.lo && d <= r.hi && (whole || !r.whole)) return;
        // Chooses the wording by the width of the range. Equal ends give "only 1"; whole numbers
        // at most 5 apart are listed, so 0 to 2 reads "0, 1 and 2"; anything wider reads "a whole
        // number from 0 to 10", or "a number from ..." where fractions are allowed.
        std::string range = r.whole && r.hi - r.lo <= 5 ? "" : (r.whole ? "a whole number " : "a number ");
        if (r.lo == r.hi) {
            range = "only " + formatNumber(r.lo);
        } else if (r.whole && r.hi - r.lo <= 5) {
            std::vector<std::string> values;
            for (double v = r.lo; v <= r.hi; v += 1) values.push_back(formatNumber(v));
            range = listOf(values);
        } else {
            range += "from " + formatNumber(r.lo) + " to " + formatNumber(r.hi);
        }
        objectFinding("fields", p, "property '" + field + "' is " + formatNumber(d) + ", out of range: it takes " + range +
                                       " (" + r.meaning + ")");
    }

    // ---- placement ----------------------------------------------------------------------

    // The live instance each placed one became, found by its kind and where it started.
    std::vector<std::pair<const rt::PlacedInstance*, rt::Instance*>> placedInstances(rt::World& w) const {
        // Keyed by the starting position rather than the present one, so that an instance which
        // has moved since it was created is still found. The coordinates are compared exactly.
        std::map<std::tuple<std::string, double, double>, std::vector<rt::Instance*>> live;
        w.eachInstance([&](rt::Instance& i) {
            live[{kinds_.info(i.kind()).name, i.xstart, i.ystart}].push_back(std::addressof(i));
        });
        std::map<std::tuple<std::string, double, double>, std::size_t> used;
        std::vector<std::pair<const rt::PlacedInstance*, rt::Instance*>> out;
        for (const rt::PlacedInstance& p : room_.instances) {
            auto key = std::make_tuple(p.kind, p.x, p.y);
            auto it = live.find(key);
            // Objects of the same kind on the same spot share a key. The counter pairs the first
            // placed with the first live one, the second with the second and so on, so no live
            // instance is handed out twice; any placed ones left over are skipped.
            std::size_t& n = used[key];
            if (it == live.end() || n >= it->second.size()) continue;  // gone in its own Create
            out.emplace_back(&p, it->second[n++]);
        }
        return out;
    }

    // Asks about a point by way of a box a millionth of a pixel wide, since the world's query
    // takes a shape with an extent. The instance passed as self is left out of the test; null
    // leaves out nothing.
    static bool solidPoint(rt::World& w, double px, double py, const rt::Instance* self) {
        rt::Shape s;
        s.aabb = rt::Box{px, py, px + 1e-6, py + 1e-6};
        return w.solidAt(s, self);
    }

    // Whether every point of the box (on a grid of at most 4 pixels) lies in solid terrain.
    static bool buried(rt::World& w, const rt::Box& b, const rt::Instance* self) {
        // Samples stay half a pixel inside the box, so that its very edges, where it merely
        // touches its neighbours, do not decide the result.
        const double inset = 0.5;
        // A 40 by 40 box gets 10 steps each way, 11 by 11 points 3.9 pixels apart. The minimum of
        // 1 keeps the divisions below valid for a box without width or height.
        const int nx = std::max(1, static_cast<int>(std::ceil((b.right - b.left) / 4))),
                  ny = std::max(1, static_cast<int>(std::ceil((b.bottom - b.top) / 4)));
        for (int ix = 0; ix <= nx; ++ix)
            for (int iy = 0; iy <= ny; ++iy) {
                double px = b.left + inset + (b.right - b.left - 2 * inset) * ix / nx;
                double py = b.top + inset + (b.bottom - b.top - 2 * inset) * iy / ny;
                // One free point settles it: an object that shows even slightly out of the terrain
                // does not count as buried.
                if (!solidPoint(w, px, py, self)) return false;
            }
        return true;
    }

    std::string boxText(const rt::Box& b) const {
        return "x " + formatNumber(b.left) + ".." + formatNumber(b.right) + ", y " + formatNumber(b.top) + ".." +
               formatNumber(b.bottom);
    }

    // Takes every placed object that became a live instance and tests first whether it is in the
    // room at all, then whether a moving solid starts in terrain, then what its kind needs to be
    // reached. An object outside the room gets that one finding and no others.
    void placement(rt::World& w) {
        const double W = w.roomWidth(), H = w.roomHeight();
        const std::string room = "the room is " + formatNumber(W) + " x " + formatNumber(H);
        for (const auto& [p, inst] : placedInstances(w)) {
            const bool masked = inst->hasMask() && !inst->bounds().empty();
            // An instance without a usable mask is treated as a point at its position. Only the
            // test for lying outside the room applies to it; the later ones all ask for a mask.
            const rt::Box b = masked ? inst->bounds() : rt::Box{inst->x, inst->y, inst->x, inst->y};
            // The sea and a fish waiting to leap belong below the room's bottom edge, within a leap of it.
            const PlacedKind* placed = placedKind(p->kind);
            const double bottom = placed && placed->belowRoom ? H + kBelowTheRoom : H;
            // A masked object is outside only when no part of it overlaps the room: one spanning x
            // -39 to 1 still passes here, and only the reachable kinds below must lie wholly
            // inside. A point exactly on the edge counts as inside.
            const bool outside = masked ? !(b.left < W && b.right > 0 && b.top < bottom && b.bottom > 0)
                                        : (b.left < 0 || b.left > W || b.top < 0 || b.top > bottom);
            if (outside) {
                objectFinding("placement", *p,
                              "lies outside the room (" + (masked ? boxText(b) : "at " + formatNumber(p->x) + ", " + formatNumber(p->y)) +
                                  "; " + room + "); move it into the room or remove it");
                continue;
            }
            if (masked && isMovingSolid(p->kind)) stuckInTerrain(w, *p, *inst, b);
            // The first row that fits the kind decides, and the break below ends the search even
            // if nothing was wrong. A row for a single kind must therefore stand before the row of
            // its family to have any effect.
            for (const ReachableKind& r : reachableKinds()) {
                if (!isKindOrMember(kinds_, p->kind, r.kind)) continue;
                // The tests form one chain, so an object gets at most one of these findings. For a
                // Bumpable one with its bottom edge at y 200, the strip from 200 to 208 is sampled
                // over its full width, and only a strip that is solid throughout is reported; a
                // partly free underside can still be bumped.
                if (masked && (b.left < 0 || b.right > W || b.top < 0 || b.bottom > H)) {
                    objectFinding("placement", *p, std::string(r.what) + " reaches out of the room (" + boxText(b) +
                                                       "; " + room + "); move it inside");
                } else if (r.reach == Reach::Free && masked && !inst->placeFree(inst->x, inst->y)) {
                    objectFinding("placement", *p, std::string(r.what) + " starts inside solid terrain (" + boxText(b) +
                                                       ") and could not move; place it clear of the terrain");
                } else if (r.reach == Reach::NotBuried && masked && buried(w, b, inst)) {
                    objectFinding("placement", *p, std::string(r.what) + " lies inside solid terrain (" + boxText(b) +
                                                       "), where the hero can never reach it; move it out");
                } else if (r.reach == Reach::Bumpable && masked &&
                           buried(w, rt::Box{b.left, b.bottom, b.right, b.bottom + kUnderside}, inst)) {
                    objectFinding("placement", *p, std::string(r.what) + " has solid terrain right under it (" + boxText(b) +
                                                       "): no hero can bump it from below; free the cell under it");
                }
                break;
            }
        }
    }

    bool isMovingSolid(const std::string& kind) const {
        for (const char* k : movingSolidKinds())
            if (isKindOrMember(kinds_, kind, k)) return true;
        return false;
    }

    // Where the map placed a live instance, for messages ("object 12", "layer 'terrain' tile (3,10)").
    std::string placedWhere(rt::World& w, const rt::Instance* inst) {
        if (placedOf_.empty())
            for (const auto& [p, live] : placedInstances(w)) placedOf_[live] = p;
        auto it = placedOf_.find(inst);
        return it == placedOf_.end() ? "terrain" : shortWhere(*it->second, path_) + " (" + it->second->kind + ")";
    }

    // A platform or rock that starts inside terrain is stuck there for good.
    void stuckInTerrain(rt::World& w, const rt::PlacedInstance& p, const rt::Instance& inst, const rt::Box& b) {
        // Shrinking the box by half a pixel on each side lets a platform touch terrain without
        // counting as overlapping it.
        rt::Shape inner;
        inner.aabb = rt::Box{b.left + 0.5, b.top + 0.5, b.right - 0.5, b.bottom - 0.5};
        std::vector<rt::Instance*> in;
        w.allOverlaps(inner, kinds_.of<vesk::Terrain>(), std::addressof(inst), in);
        if (in.empty()) return;
        std::vector<std::string> names;
        for (const rt::Instance* i : in) {
            // Names three overlapping instances at most, then closes the list with "more", so that
            // a platform deep in terrain does not produce an endless message.
            if (names.size() == 3) {
                names.push_back("more");
                break;
            }
            names.push_back(placedWhere(w, i));
        }
        objectFinding("placement", p, "starts overlapping terrain (" + boxText(b) + ": " + listOf(names) +
                                          "), where it is stuck for good; place it at least a pixel clear of the terrain");
    }

    // ---- pictures -----------------------------------------------------------------------

    // The set-up picks each terrain tile's picture from the terrain around it, and platforms,
    // rocks and blocks count as terrain there: every tile whose picture they change is named
    // with the objects around it that changed it.
    // ---- runs ---------------------------------------------------------------------------

    // What stops a moving platform where its mask would be at (px, py): terrain or a block (a
    // solid that stays where it is; the other moving platforms are elsewhere by then), and,
    // for the platforms that turn at them, a stop marker.
    std::string stopperAt(rt::World& w, const rt::Instance& platform, double px, double py, bool markers) const {
        // Tests the platform's shape as it would stand at the given position, without moving the
        // instance, and leaves the platform itself out of the overlaps. An empty result means the
        // way is free.
        const rt::Shape s = platform.shapeAt(px, py);
        std::vector<rt::Instance*> found;
        w.allOverlaps(s, rt::kNoKind, std::addressof(platform), found);
        const rt::KindId marker = kinds_.find(vesk::StopMarker::kKind);
        for (const rt::Instance* i : found) {
            const std::string& name = kinds_.info(i->kind()).name;
            if (markers && i->kind() == marker) return "a stop marker";
            const auto& moving = movingSolidKinds();
            if (i->solid && std::find(moving.begin(), moving.end(), name) == moving.end()) return name;
        }
        return "";
    }

    // Foresees from the starting state whether a platform will be stuck, without running the game.
    // Platforms going to and fro or up and down are tested one step of their own speed to either
    // side; path platforms are followed along their whole path.
    void runs(rt::World& w) {
        for (const auto& [p, inst] : placedInstances(w)) {
            if (!inst->hasMask() || inst->bounds().empty()) continue;
            // One that starts in terrain is the placement rule's.
            if (!stopperAt(w, *inst, inst->x, inst->y, false).empty()) continue;
            if (p->kind == vesk::LeftRightPlatform::kKind || p->kind == vesk::UpDownPlatform::kKind) {
                const bool across = p->kind == vesk::LeftRightPlatform::kKind;
                const double spd = across ? static_cast<const vesk::LeftRightPlatform*>(inst)->spd
                                          : static_cast<const vesk::UpDownPlatform*>(inst)->spd;
                const double dx = across ? spd : 0, dy = across ? 0 : spd;
                const std::string ahead = stopperAt(w, *inst, inst->x + dx, inst->y + dy, true);
                const std::string behind = stopperAt(w, *inst, inst->x - dx, inst->y - dy, true);
                // One free side is enough, because the platform can turn and leave that way. Only
                // when both steps are blocked does it turn back on the spot.
                if (ahead.empty() || behind.empty()) continue;
                objectFinding("runs", *p,
                              std::string("is caught where it starts: ") + ahead + " a step " + (across ? "right" : "down") +
                                  " of it and " + behind + " a step " + (across ? "left" : "up") +
                                  ", so it turns back on the spot for good; place it a pixel clear of both");
            } else if (p->kind == vesk::PathPlatform1::kKind || p->kind == vesk::PathPlatform2::kKind) {
                const char* name = p->kind == vesk::PathPlatform1::kKind ? vesk::PathPlatform1::kPath : vesk::PathPlatform2::kPath;
                const rt::Path* path = w.path(name);
                const double spd = static_cast<const vesk::PathPlatform*>(inst)->spd;
                if (!path || path->length() <= 0 || spd <= 0) continue;  // the loads rule speaks of a missing path
                // Along the path at the platform's own pace, as it goes.
                const double step = spd / path->length();
                for (double t = step; t < 1; t += step) {
                    const rt::PathPoint at = path->pointAt(t);
                    // Stop markers are ignored, as they concern only the platforms that turn at
                    // them.
                    const std::string stopper = stopperAt(w, *inst, at.x, at.y, false);
                    if (stopper.empty()) continue;
                    objectFinding("runs", *p,
                                  "runs into " + stopper + " at " + formatNumber(std::round(at.x)) + ", " +
                                      formatNumber(std::round(at.y)) + " along its path \"" + name +
                                      "\" and waits there for good; keep the path a pixel clear of the terrain");
                    // The platform would not get past the first obstacle, so later ones along the
                    // path are not reported.
                    break;
                }
            }
        }
    }

    // Finds changed pictures by comparison: the level is entered a second time without the
    // platforms, rocks and blocks that count as terrain, and each ground tile's sprite there is
    // compared with its sprite in the full level. A tile that differs owes its picture to one of
    // the removed objects.
    void pictures(rt::World& w) {
        auto isTile = [&](const std::string& kind) {
            const PlacedKind* k = placedKind(kind);
            return k && k->group == KindGroup::Terrain;
        };
        rt::RoomDef bare = room_;
        bool removed = false;
        // Removes what belongs to the terrain family without being a terrain tile, from a copy, so
        // room_ itself stays whole for the other rules.
        std::erase_if(bare.instances, [&](const rt::PlacedInstance& p) {
            const bool other = isKindOrMember(kinds_, p.kind, vesk::Terrain::kKind) && !isTile(p.kind);
            removed = removed || other;
            return other;
        });
        // With nothing removed, both set-ups would be the same, so the second session is not worth
        // starting.
        if (!removed) return;
        std::unique_ptr<Session> alone;
        try {
            alone = sessionOf(bare);
        } catch (const std::exception&) {
            return;  // a level that needs them to be entered is reported by the other rules
        }
        // Sprites of the reduced level by starting position, the one thing a tile has in common
        // between the two sessions; instance pointers from one world mean nothing in the other.
        std::map<std::pair<double, double>, rt::SpriteId> own;
        alone->world().each<vesk::GroundTile>([&](vesk::GroundTile& t) { own[{t.xstart, t.ystart}] = t.sprite(); });
        const rt::KindId terrain = kinds_.of<vesk::Terrain>();
        for (const auto& [p, inst] : placedInstances(w)) {
            if (!inst->is<vesk::GroundTile>()) continue;
            auto it = own.find({inst->xstart, inst->ystart});
            if (it == own.end() || it->second == inst->sprite()) continue;
            // The autotiling looks one tile around the tile.
            rt::Shape around;
            // The tile and its eight neighbours, drawn in by half a pixel so that objects only
            // touching the outside of that block are not blamed. A tile at 400, 200 gives x
            // 360.5..479.5 and y 160.5..279.5.
            around.aabb = rt::Box{inst->x - kTile + 0.5, inst->y - kTile + 0.5, inst->x + 2 * kTile - 0.5, inst->y + 2 * kTile - 0.5};
            std::vector<rt::Instance*> near;
            w.allOverlaps(around, terrain, inst, near);
            std::vector<std::string> by;
            for (const rt::Instance* n : near)
                if (!isTile(kinds_.info(n->kind()).name)) by.push_back(placedWhere(w, n));
            if (by.empty()) by.push_back("an object beside it");
            objectFinding("pictures", *p, "shows " + spriteName(inst->sprite()) + " where the terrain alone gives it " +
                                              spriteName(it->second) + ", because of " + listOf(by) +
                                              ": the set-up counts platforms, rocks and blocks as terrain; move " +
                                              (by.size() == 1 ? "it" : "them") + " at least a pixel further from the tile");
        }
    }

    // A negative index stands for no sprite and must not be looked up in the assets.
    std::string spriteName(rt::SpriteId s) const {
        return s.index < 0 ? std::string("no picture") : data_.assets.info(s).name;
    }

    // ---- pits ---------------------------------------------------------------------------

    // A basin of the ground from column a to b: a pit when any of it is open to the bottom
    // of the room (the fall kills); otherwise a hole with a floor, which a hero must be able
    // to climb out of, from every column of it, to the ground on either side.
    template <class Height>
    void hole(const rt::World& w, int a, int b, Height h, int climb, double rise) {
        // Height 0 means no solid cell on the room's bottom row. One such column makes the whole
        // basin an open pit, and nothing more is checked.
        for (int c = a; c <= b; ++c)
            if (h(c) == 0) return;
        const int n = b - a + 1;
        // One flag per column of the basin, counted from a, set once a hero standing there is
        // known to get out.
        std::vector<char> out(static_cast<std::size_t>(n), 0);
        std::vector<int> todo;
        for (int c : {a, b}) {
            const int rimSide = c == a ? a - 1 : b + 1;
            if (!out[static_cast<std::size_t>(c - a)] && h(rimSide) <= h(c) + climb) {
                out[static_cast<std::size_t>(c - a)] = 1;
                todo.push_back(c);
            }
        }
        // Works inward from the columns that already lead out: a neighbour is marked when the step
        // from it up to such a column is at most climb. With climb 2, ground of 5 on both sides
        // and columns of 3, 1 and 1, the first gets out directly (5 <= 3 + 2), the second by way
        // of the first (3 <= 1 + 2) and the third by way of the second.
        while (!todo.empty()) {
            const int c = todo.back();
            todo.pop_back();
            for (int from : {c - 1, c + 1}) {
                if (from < a || from > b || out[static_cast<std::size_t>(from - a)]) continue;
                if (h(c) <= h(from) + climb) {
                    out[static_cast<std::size_t>(from - a)] = 1;
                    todo.push_back(from);
                }
            }
        }
        // Picks the lowest column with no way out, the leftmost among equals, so that a hole gives
        // one finding however many columns are stranded. It stays -1 when every column leads out.
        int deepest = -1;
        for (int c = a; c <= b; ++c)
            if (!out[static_cast<std::size_t>(c - a)] && (deepest < 0 || h(c) < h(deepest))) deepest = c;
        if (deepest < 0) return;
        const int floor = h(deepest);
        const int rim = std::min(h(a - 1), h(b + 1));  // a basin has higher ground on both sides
        const std::string span = a == b ? "column " + std::to_string(a) : "columns " + std::to_string(a) + ".." + std::to_string(b);
        mapFinding("pits", "a hole in the ground at " + span + " (x " + formatNumber(a * kTile) + ".." +
                               formatNumber((b + 1) * kTile) + ") has a floor at y " +
                               formatNumber(w.roomHeight() - floor * kTile) + " that a hero cannot climb out of: the ground "
                               "beside it stands " + formatNumber((rim - floor) * kTile) + " pixels higher, more than a jump "
                               "climbs (" + formatNumber(rise) + "), and nothing below it is open. Open it down to the room's "
                               "bottom edge, so that the fall kills, or raise its floor");
    }

    // Reduces the ground to a height in cells for each column, finds the basins in that profile
    // and lets hole judge each one. The view is checked at the end because a fall should kill as
    // soon as the hero drops out of sight.
    void pits(rt::World& w) {
        const int cols = static_cast<int>(std::ceil(w.roomWidth() / kTile));
        const int rows = static_cast<int>(std::ceil(w.roomHeight() / kTile));
        // Each column's ground: how many cells of solid terrain stand on the room's bottom row.
        std::vector<int> ground(static_cast<std::size_t>(cols), 0);
        // Counts upward from the bottom row and stops at the first cell that is not solid, so
        // terrain floating above a gap does not count as ground. Each cell is probed at the middle
        // of its width and three quarters of the way down: in a room of 15 rows, the lowest probe
        // of column 0 is at x 20, y 590.
        for (int c = 0; c < cols; ++c) {
            int h = 0;
            while (h < rows && solidPoint(w, c * kTile + kTile / 2, (rows - 1 - h) * kTile + kTile * 0.75, nullptr)) ++h;
            ground[static_cast<std::size_t>(c)] = h;
        }
        const double rise = heldJumpRise();
        // Rounded down, because only whole cells can be cleared: a rise of 100 pixels would climb
        // 2 cells, not 3.
        const int climb = static_cast<int>(std::floor(rise / kTile));
        auto h = [&](int c) { return ground[static_cast<std::size_t>(c)]; };
        // The basins of the ground, as water would fill them: a column lies in one when
        // ground higher than its own stands somewhere to its left and somewhere to its right.
        std::vector<int> level(static_cast<std::size_t>(cols), 0);
        // First pass, from the left: the highest ground up to and including each column.
        for (int c = 0, top = 0; c < cols; ++c) level[static_cast<std::size_t>(c)] = top = std::max(top, h(c));
        // Second pass, from the right, keeping the lower of the two maxima as the water level.
        // Heights 3, 1, 0, 1, 2 give levels 3, 2, 2, 2, 2, so columns 1 to 3 lie below the water
        // and form one basin.
        for (int c = cols - 1, top = 0; c >= 0; --c) {
            top = std::max(top, h(c));
            level[static_cast<std::size_t>(c)] = std::min(level[static_cast<std::size_t>(c)], top);
        }
        // Gathers neighbouring columns under water into one basin. The first and last columns can
        // never be under water, since their level is at most their own height, and hole depends on
        // this when it reads the columns at a - 1 and b + 1.
        for (int a = 0; a < cols;) {
            if (level[static_cast<std::size_t>(a)] <= h(a)) {
                ++a;
                continue;
            }
            int b = a;
            while (b + 1 < cols && level[static_cast<std::size_t>(b + 1)] > h(b + 1)) ++b;
            hole(w, a, b, h, climb, rise);
            a = b + 1;
        }
        const double viewBottom = room_.viewY + room_.viewHeight;
        // Equal heights are fine; only a room that goes on below the view is reported.
        if (w.roomHeight() > viewBottom)
            mapFinding("pits", "the room is " + std::to_string(w.roomHeight()) + " pixels high but the view shows it down to y " +
                                   formatNumber(viewBottom) + ": a hero falling into a pit drops out of sight inside the room "
                                   "before the fall kills. Make the map " + formatNumber(viewBottom / kTile) +
                                   " tiles high, or the view as tall as the room");
    }

    const GameData& data_;
    const rt::KindRegistry& kinds_;
    const rt::RoomDef& room_;
    std::string path_;
    // Findings in the order the rules ran; run returns a copy of it, also when it stops early.
    std::vector<Finding> out_;
    // From live instance to the map object it came from, filled by the first call of placedWhere
    // and never refreshed. It holds only for the world passed then, so placedWhere must always be
    // given the session's main world, not the reduced one that pictures enters.
    std::map<const rt::Instance*, const rt::PlacedInstance*> placedOf_;
};

}  // namespace

// The checker lives only for this call, so each room starts with no findings and an empty table of
// instances.
std::vector<Finding> checkLevelRoom(const GameData& data, const rt::RoomDef& room) { return Checker(data, room).run(); }

namespace {

// The finding's text with its map named by the file alone.
std::string knownText(const Finding& f) {
    // Cuts the directories from the front, so "levels/rlevel1.tmj: object 4 ..." becomes
    // "rlevel1.tmj: object 4 ..." and a line in the known file matches from whatever directory the
    // map was given. The path is taken to end at the first .tmj, or failing that the first .tmx; a
    // text with neither is left as it is.
    const std::string text = f.text();
    const auto colon = text.find(".tmj");
    const auto cut = colon == std::string::npos ? text.find(".tmx") : colon;
    if (cut == std::string::npos) return text;
    const std::string path = text.substr(0, cut + 4);
    return std::filesystem::path(path).filename().string() + text.substr(cut + 4);
}

}  // namespace

// Reads one finding per line, each starting out unmatched, and throws if the file cannot be
// opened. Blank lines and lines that begin with # are skipped.
KnownFindings KnownFindings::load(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the known findings " + file);
    KnownFindings k;
    k.file_ = file;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // This comes after the trimming of trailing spaces and carriage returns, so a line holding
        // only those counts as blank, and a file with Windows line endings still matches.
        if (line.empty() || line[0] == '#') continue;
        k.lines_.emplace_back(line, false);
    }
    return k;
}

// Says whether the finding is a known one and uses up the line that matched. Each line covers one
// finding, so two identical findings need two identical lines, and the second is otherwise
// reported as new.
bool KnownFindings::take(const Finding& f) {
    const std::string text = knownText(f);
    for (auto& [line, matched] : lines_)
        if (!matched && line == text) return matched = true;
    return false;
}

// Turns the lines of this map that take has not matched into findings of their own, which keeps
// the file from collecting entries that no longer apply. Called before take has seen the map's
// findings, it would report every line of the map.
std::vector<Finding> KnownFindings::stale(const std::string& mapPath) const {
    const std::string name = std::filesystem::path(mapPath).filename().string();
    std::vector<Finding> out;
    // The character after the name is part of the test because the text goes on in two ways:
    // "rlevel1.tmj [pits]" for the whole map and "rlevel1.tmj: object 4" for an object. Lines of
    // other maps are left alone.
    for (const auto& [line, matched] : lines_)
        if (!matched && (line.rfind(name + " ", 0) == 0 || line.rfind(name + ":", 0) == 0))
            out.push_back({"known", mapPath, "", "the map no longer has the known finding \"" + line.substr(name.size() + 1) +
                                                     "\"; take its line out of " + file_});
    return out;
}

// Never lets a loading error out to the caller, so one unreadable map does not end a run over
// many. A map that fails to load or carries the wrong name returns that single finding, and the
// rules are not tried on it.
std::vector<Finding> checkLevelMap(const GameData& data, const std::string& path, const std::string& levelsDir) {
    rt::RoomDef room;
    try {
        room = data.loadMap(path, levelsDir);
    } catch (const std::exception& e) {
        // Whatever stops the map from loading is this map's finding; the other maps go on.
        std::string msg = e.what();
        // The finding already shows the path as its place, so the same prefix is cut from the
        // message to avoid saying it twice.
        if (msg.rfind(path + ": ", 0) == 0) msg = msg.substr(path.size() + 2);
        return {{"loads", path, "", msg}};
    }
    // The game reads rlevelN.tmj as the room rlevelN, and refuses a map that names another.
    const std::string stem = std::filesystem::path(path).stem().string();
    // Only files named rlevel and a number are held to this: rlevel7.tmj must name its room
    // rlevel7, while a map with another kind of file name may call its room what it likes.
    if (std::regex_match(stem, std::regex("rlevel[0-9]+")) && room.name != stem)
        return {{"loads", path, "",
                 "the map names its room \"" + room.name + "\", but the game reads this file as " + stem +
                     " and refuses it; set the map property name to " + stem}};
    return checkLevelRoom(data, room);
}

}  // namespace vtools
