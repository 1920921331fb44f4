#include "leveltools/level_flow.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "leveltools/level_rules.hpp"
#include "player/hero.hpp"
#include "runtime/types.hpp"

namespace vtools {

double heldJumpRise() {
    const double j = vesk::Hero::kTakeOff, g = vesk::Hero::kGravity;
    const double n = std::floor(j / g + 1e-9);
    return n * j - g * n * (n - 1) / 2;
}

namespace {

using rt::formatNumber;

constexpr double kTile = 40;
constexpr double kColumn = 10;  // the apex rule looks at the room in strips this wide

bool solidPoint(const rt::World& w, double px, double py) {
    rt::Shape s;
    s.aabb = rt::Box{px, py, px + 1e-6, py + 1e-6};
    return w.solidAt(s, nullptr);
}

class Flow {
public:
    Flow(rt::World& w, const rt::RoomDef& room, const std::string& path)
        : w_(w), room_(room), path_(path), oneWay_(w.kinds().find("o_platform_oneway")) {}

    std::vector<Finding> run() {
        const rt::Instance* hero = w_.first(w_.kinds().find(vesk::Hero::kKind));
        if (!hero) return out_;  // the contents rule reports it
        // From the hero's feet to the top of its picture (or its mask, if that reaches higher).
        const rt::Box& b = hero->bounds();
        double top = b.top;
        if (hero->sprite().valid()) {
            const rt::SpriteInfo& s = w_.assets().info(hero->sprite());
            top = std::min(top, hero->y - s.originY * std::fabs(hero->yscale()));
        }
        feetToHead_ = b.bottom - top;
        heroStart_ = hero->x;
        apex();
        stretch();
        return out_;
    }

private:
    // What the hero stands on: solid terrain, or a one-way platform (landed on from above,
    // passed through from below, so no ceiling).
    bool standable(double x, double y) const {
        return solidPoint(w_, x, y) || (oneWay_ != rt::kNoKind && w_.instanceAt(oneWay_, x, y) != nullptr);
    }

    // ---- apex ---------------------------------------------------------------------------

    // Where a held jump from each strip's surfaces takes the hero's head; runs of strips whose
    // head goes above the view (the camera never shows above the room's top edge) are reported.
    void apex() {
        const double W = w_.roomWidth(), H = w_.roomHeight(), rise = heldJumpRise();
        struct Run {
            double surface, head, from, to;
        };
        std::vector<Run> runs;
        for (double x = kColumn / 2; x < W; x += kColumn) {
            for (double y = 1; y < H; ++y) {
                if (!standable(x, y) || standable(x, y - 1)) continue;
                // A surface at y: the hero stands on it if its body fits above it.
                bool fits = true;
                for (double up = 1; up <= feetToHead_ && fits; up += 4) fits = !solidPoint(w_, x, y - up);
                if (!fits) continue;
                double head = y - feetToHead_ - rise;
                for (double up = feetToHead_; y - up >= head; up += 1)
                    if (solidPoint(w_, x, y - up)) {
                        head = y - up + 1;  // the ceiling stops the jump
                        break;
                    }
                if (head >= 0) continue;
                auto same = std::find_if(runs.begin(), runs.end(), [&](const Run& r) {
                    return r.surface == y && r.to + kColumn >= x - kColumn / 2;
                });
                if (same != runs.end()) {
                    same->to = x + kColumn / 2;
                    same->head = std::min(same->head, head);
                } else {
                    runs.push_back({y, head, x - kColumn / 2, x + kColumn / 2});
                }
            }
        }
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.from < b.from; });
        for (const Run& r : runs)
            out_.push_back({"apex", path_, "",
                            "x " + formatNumber(r.from) + ".." + formatNumber(r.to) + ": a held jump from the surface at y " +
                                formatNumber(r.surface) + " lifts the hero's head to y " + formatNumber(std::round(r.head)) +
                                ", " + formatNumber(std::round(-r.head)) + " pixels above the top of the view, where only "
                                "its legs show; lower that surface by " + formatNumber(std::ceil(-r.head / kTile)) +
                                (std::ceil(-r.head / kTile) == 1 ? " tile" : " tiles") + ", or roof it over"});
    }

    // ---- stretch ------------------------------------------------------------------------

    struct Span {
        double from, to;
    };

    // The ground of each 40-pixel column: the top of the solid run standing on the room's
    // bottom row, or the room's height where there is none (a pit).
    std::vector<double> groundTops() const {
        const double H = w_.roomHeight();
        const int cols = static_cast<int>(std::ceil(w_.roomWidth() / kTile));
        std::vector<double> tops(static_cast<std::size_t>(cols), H);
        for (int c = 0; c < cols; ++c) {
            double top = H;
            while (top > 0 && solidPoint(w_, c * kTile + kTile / 2, top - kTile / 4)) top -= kTile;
            tops[static_cast<std::size_t>(c)] = top;
        }
        return tops;
    }

    // What the player meets: the kinds it takes, dodges, stomps, bumps or rides, and the
    // terrain that asks for a jump (a pit, a step up higher than a walk climbs, terrain
    // above the ground within a jump's reach).
    std::vector<Span> meetings() const {
        std::vector<Span> out;
        w_.eachInstance([&](rt::Instance& i) {
            const PlacedKind* k = placedKind(w_.kinds().info(i.kind()).name);
            if (!k || !playerMeets(k->group)) return;
            const bool masked = i.hasMask() && !i.bounds().empty();
            out.push_back(masked ? Span{i.bounds().left, i.bounds().right} : Span{i.x, i.x});
        });
        const std::vector<double> tops = groundTops();
        const double reach = feetToHead_ + heldJumpRise();
        for (std::size_t c = 0; c < tops.size(); ++c) {
            const double x = static_cast<double>(c) * kTile;
            const bool pit = tops[c] >= w_.roomHeight();
            const bool stepUp = c > 0 && tops[c - 1] - tops[c] > vesk::Hero::kStepUp;
            const bool stepDown = c + 1 < tops.size() && tops[c + 1] - tops[c] > vesk::Hero::kStepUp;
            if (pit || stepUp) out.push_back({x, x + kTile});
            if (stepDown) out.push_back({x + kTile, x + 2 * kTile});
            for (double y = kTile / 2; y < tops[c] - kTile / 2; y += kTile)
                if (standable(x + kTile / 2, y) && tops[c] - (y + kTile / 2) < reach) {
                    out.push_back({x, x + kTile});
                    break;
                }
        }
        return out;
    }

    void stretch() {
        const rt::Instance* flag = w_.first(w_.kinds().find("oflag0"));
        if (!flag) return;
        const double from = heroStart_, to = flag->x, wide = room_.viewWidth;
        std::vector<Span> met = meetings();
        std::sort(met.begin(), met.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
        double reached = from;  // how far the player has met something
        auto gap = [&](double until) {
            if (until - reached > wide)
                out_.push_back({"stretch", path_, "",
                                "x " + formatNumber(std::round(reached)) + ".." + formatNumber(std::round(until)) + ": " +
                                    formatNumber(std::round(until - reached)) + " pixels, more than the view's width (" +
                                    formatNumber(wide) + "), where the player meets nothing: no enemy, hazard, pickup, "
                                    "block, platform or jump; put something to meet in it"});
        };
        for (const Span& s : met) {
            if (s.to <= reached) continue;
            if (s.from >= to) break;
            gap(std::min(s.from, to));
            reached = std::max(reached, s.to);
        }
        gap(to);
    }

    rt::World& w_;
    const rt::RoomDef& room_;
    std::string path_;
    rt::KindId oneWay_;
    double feetToHead_ = 60, heroStart_ = 0;
    std::vector<Finding> out_;
};

}  // namespace

std::vector<Finding> flowFindings(rt::World& w, const rt::RoomDef& room, const std::string& path) {
    return Flow(w, room, path).run();
}

}  // namespace vtools
