#include "level/level_setup.hpp"

#include <algorithm>
#include <map>

#include "level/menu_button.hpp"
#include "level/sky.hpp"
#include "player/touch_controls.hpp"
#include "runtime/tiled.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"

namespace vesk {

namespace {

constexpr double kTile = 40;

// The terrain under a slope at a point; the slope's own turned mask reaches below its tile,
// so slopes are left out.
bool isSlope(const rt::Instance& i) { return i.is<SlopeUp>() || i.is<SlopeDown>(); }

// The first terrain (in creation order) other than a slope whose box holds the point, found
// through the grid among the terrain around the point.
rt::Ref<rt::Instance> footAt(rt::Context& w, double px, double py) {
    rt::KindId terrain = w.kinds().of<Terrain>();
    auto found = w.instanceAt(terrain, px, py);
    if (!found || !isSlope(*found)) return found.as<rt::Instance>();
    rt::Shape point;
    point.aabb = rt::Box{px, py, px + 1e-9, py + 1e-9};
    rt::Handle foot;
    w.eachOverlap(point, terrain, nullptr, [&](const rt::Instance& i) {  // in creation order
        if (foot.empty() && !isSlope(i) && i.shape().aabb.contains(px, py)) foot = i.handle();
    });
    return w.get(foot);
}

}  // namespace

void autotile(rt::Context& w, rt::Instance& tile) {
    const Sprites& s = res(w).spr;
    rt::KindId terrain = w.kinds().of<Terrain>();
    const double x = tile.x, y = tile.y;
    bool above = w.instanceAt(terrain, x, y - kTile) != nullptr;
    bool right = w.instanceAt(terrain, x + kTile, y) != nullptr;
    bool left = w.instanceAt(terrain, x - kTile / 2, y + kTile / 2) != nullptr;
    if (above && right)
        tile.setSprite(left ? s.s_ground : s.sendl);
    else if (above)
        tile.setSprite(s.sendr);
    else if (right) {
        if (!left) tile.setSprite(s.stendl);  // with terrain on both sides it keeps its picture
    } else
        tile.setSprite(s.stendr);
    if (!tile.overlaps(terrain, x + kTile, y) && !tile.overlaps(terrain, x - kTile, y) &&
        !tile.overlaps(terrain, x, y + kTile) && !tile.overlaps(terrain, x, y - kTile))
        tile.setSprite(s.sblock);
}

void levelSetup(rt::Context& w) {
    const Res& r = res(w);
    GameState& g = state(w);
    const RoomFacts& f = facts(w);

    w.create<LeftButton>(0, 0);
    w.create<RightButton>(0, 0);
    w.create<JumpButton>(0, 0);
    w.create<FireButton>(0, 0);
    w.create<MenuFocus>(0, 0);

    if (f.banner) w.ads().enableBanner(0, 0, 0);
    if (f.backdrop == Backdrop::Boss) w.each<Sky>([](Sky& s) { s.bossArena = true; });

    w.each<GroundTile>([&](GroundTile& p) { autotile(w, p); });

    // Slope feet: the terrain under the low end of each slope, right slopes first.
    w.each<SlopeDown>([&](SlopeDown& sl) {
        if (auto foot = footAt(w, sl.x, sl.tileY() + kTile)) foot->setSprite(r.spr.s_slope1);
    });
    w.each<SlopeUp>([&](SlopeUp& sl) {
        if (auto foot = footAt(w, sl.x, sl.tileY() + kTile)) foot->setSprite(r.spr.s_slope0);
    });

    // The boss look replaces any other look of the terrain.
    if (f.boss) w.each<Terrain>([](Terrain& t) { t.frame = 1; });
    if (f.music == Music::Boss && g.music == 1 && !soundPlaying(w, r.snd.sndost2)) {
        stopSound(w, r.snd.sndost);
        playSound(w, r.snd.sndost2, true);
    }
}

std::vector<std::string> missingContents(const rt::RoomDef& room, const RoomFacts& f) {
    std::map<std::string, int> count;
    std::vector<double> numbers;
    for (const rt::PlacedInstance& p : room.instances) {
        ++count[p.kind];
        if (p.kind != "ostar") continue;
        double n = 0;
        for (const auto& [field, value] : p.creationData)
            if (field == "number" && std::holds_alternative<double>(value)) n = std::get<double>(value);
        numbers.push_back(n);
    }
    std::vector<std::string> out;
    auto exactlyOne = [&](const char* kind) {
        int n = count[kind];
        if (n != 1) out.push_back("needs exactly one " + std::string(kind) + ", has " + std::to_string(n));
    };
    const std::vector<RequiredKind>& required = requiredKinds();
    for (const RequiredKind& r : required)
        if (!r.bossOnly) exactlyOne(r.kind);
    std::sort(numbers.begin(), numbers.end());
    const std::vector<int>& want = starNumbers(f.level);
    if (!std::equal(numbers.begin(), numbers.end(), want.begin(), want.end())) {
        std::string have;
        for (double n : numbers) have += (have.empty() ? "" : ", ") + rt::formatNumber(n);
        out.push_back("needs ostar instances numbered " + starNumbersText(want) + ", has " + (have.empty() ? "none" : have));
    }
    for (const RequiredKind& r : required)
        if (r.bossOnly && requiredIn(r, f)) exactlyOne(r.kind);
    return out;
}

}  // namespace vesk

namespace vesk {

void checkLevelRoom(const rt::RoomDef& room, const std::vector<rt::RoomDef>& rooms) {
    const RoomFacts facts = roomFacts(room, rooms);
    // A room that reads its contents on entry had them checked when its map was read, and
    // has them checked again each time it reads them.
    if (room.loadContents && room.instances.empty()) return;
    std::vector<std::string> missing = missingContents(room, facts);
    if (missing.empty()) return;
    std::string msg = (room.source.empty() ? room.name : room.source) + ": not a complete level:";
    for (const std::string& m : missing) msg += "\n  " + m;
    throw rt::MapError(msg);
}

}  // namespace vesk
