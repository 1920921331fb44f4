#include "level/level_setup.hpp"

#include <algorithm>
#include <map>

#include "level/background.hpp"
#include "level/terrain.hpp"
#include "player/touch_controls.hpp"
#include "state/vesk.hpp"

namespace vesk {

namespace {

constexpr double kTile = 40;

bool isBossLevel(int level) { return level == 10 || level == 20 || level == 30; }

bool hasBanner(int level) {
    return (level >= 2 && level <= 9) || (level >= 11 && level <= 19) || (level >= 21 && level <= 30);
}

// The terrain under a slope at a point; the slope's own turned mask reaches below its tile,
// so slopes are left out.
bool isSlope(const rt::Instance& i) { return i.is<SlantL>() || i.is<SlantR>(); }

rt::Instance* footAt(rt::World& w, double px, double py) {
    rt::KindId terrain = w.kinds().of<PlatformParent>();
    rt::Instance* found = w.instanceAt(terrain, px, py);
    if (!found || !isSlope(*found)) return found;
    found = nullptr;
    w.each(terrain, [&](rt::Instance& i) {
        if (!found && !isSlope(i) && i.shape().aabb.contains(px, py)) found = &i;
    });
    return found;
}

}  // namespace

void autotile(rt::World& w, rt::Instance& tile) {
    const Sprites& s = res(w).spr;
    rt::KindId terrain = w.kinds().of<PlatformParent>();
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

void levelSetup(rt::World& w) {
    const Res& r = res(w);
    GameState& g = state(w);
    const int level = levelNumber(w.roomName());

    // 1. The touch controls.
    w.create<OLeft>(0, 0);
    w.create<ORight>(0, 0);
    w.create<OJump>(0, 0);
    w.create<OFireTouch>(0, 0);

    // 2. The banner advert, or the boss backdrop.
    if (hasBanner(level))
        w.ads().enableBanner(0, 0, 0);
    else if (level == 10 || level == 20)
        w.each<Background>([](Background& b) { b.boss = 1; });

    // 3. Autotiling.
    w.each<Platform>([&](Platform& p) { autotile(w, p); });

    // 4. Slope feet: right slopes first, then left ones.
    w.each<SlantR>([&](SlantR& sl) {
        if (rt::Instance* foot = footAt(w, sl.x, sl.tileY() + kTile)) foot->setSprite(r.spr.s_slope1);
    });
    w.each<SlantL>([&](SlantL& sl) {
        if (rt::Instance* foot = footAt(w, sl.x, sl.tileY() + kTile)) foot->setSprite(r.spr.s_slope0);
    });

    // 5. The boss levels.
    if (isBossLevel(level)) {
        if (level == 30) w.each<Background>([](Background& b) { b.boss = 1; });
        w.each<PlatformParent>([](PlatformParent& t) { t.frame = 1; });
        if (g.music == 1 && !soundPlaying(w, r.snd.sndost2)) {
            stopSound(w, r.snd.sndost);
            playSound(w, r.snd.sndost2, true);
        }
    }
}

std::vector<std::string> missingContents(const rt::RoomDef& room, int level) {
    std::map<std::string, int> count;
    std::vector<double> starNumbers;
    for (const rt::PlacedInstance& p : room.instances) {
        ++count[p.kind];
        if (p.kind != "ostar") continue;
        double n = 0;
        for (const auto& [field, value] : p.creationData)
            if (field == "number" && std::holds_alternative<double>(value)) n = std::get<double>(value);
        starNumbers.push_back(n);
    }
    std::vector<std::string> out;
    auto exactlyOne = [&](const char* kind) {
        int n = count[kind];
        if (n != 1) out.push_back("needs exactly one " + std::string(kind) + ", has " + std::to_string(n));
    };
    exactlyOne("controller");
    exactlyOne("o_char");
    exactlyOne("obackground");
    exactlyOne("oflag0");
    std::sort(starNumbers.begin(), starNumbers.end());
    std::vector<double> want = level == 13 ? std::vector<double>{0, 1, 1, 2} : std::vector<double>{0, 1, 2};
    if (starNumbers != want) {
        std::string have;
        for (double n : starNumbers) have += (have.empty() ? "" : ", ") + rt::formatNumber(n);
        out.push_back(std::string("needs ostar instances numbered ") + (level == 13 ? "0, 1, 1 and 2" : "0, 1 and 2") +
                      ", has " + (have.empty() ? "none" : have));
    }
    if (isBossLevel(level)) {
        exactlyOne("oboss");
        exactlyOne("ochain");
        exactlyOne("obossview");
    }
    return out;
}

}  // namespace vesk
