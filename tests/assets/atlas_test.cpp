// The rendered terrain atlas: every tile is see-through outside its outline and solid inside
// it, in all three looks, so no ledge, slope or plank shows stray pixels against the sky and
// no seam shows between two tiles.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rgba.hpp"
#include "runtime/assets.hpp"

namespace {

// Signed distance from a point of a 40x40 tile to the outer edge of its outline: negative
// inside, positive outside. The edges of the tile itself are not outline edges (the tile
// joins its neighbours there), so the distance ignores them.
using Outline = std::function<double(double x, double y)>;

constexpr double kFar = 1e9;

double cornerDistance(double x, double y, double cx, double cy, double r) {
    return std::hypot(x - cx, y - cy) - r;
}

// The whole tile.
double full(double, double) { return -kFar; }

// Rounded at the top-left with radius r; the rest of the tile is inside.
double roundedTopLeft(double x, double y, double r) {
    if (x < r && y < r) return cornerDistance(x, y, r, r, r);
    return -kFar;
}

// A box [l, r) x [t, b) rounded at all four corners with radius rad; outside it by distance.
double roundedBox(double x, double y, double l, double t, double r, double b, double rad) {
    double cx = std::clamp(x, l + rad, r - rad), cy = std::clamp(y, t + rad, b - rad);
    double d = std::hypot(x - cx, y - cy) - rad;
    if (x >= l + rad && x <= r - rad) d = std::max(t - y, y - b);
    else if (y >= t + rad && y <= b - rad) d = std::max(l - x, x - r);
    return d;
}

struct TileCase {
    const char* sprite;
    Outline outline;
};

const std::vector<TileCase>& tiles() {
    static const std::vector<TileCase> cases = {
        {"s_platform", full},
        {"s_ground", full},
        {"sendl", full},
        {"sendr", full},
        {"s_slope0", full},
        {"s_slope1", full},
        // The ends of a surface round off their top outer corner.
        {"stendl", [](double x, double y) { return roundedTopLeft(x, y, 13); }},
        {"stendr", [](double x, double y) { return roundedTopLeft(40 - x, y, 13); }},
        // A tile on its own is rounded all round.
        {"sblock", [](double x, double y) { return roundedBox(x, y, 0, 0, 40, 40, 8); }},
        // Slopes: nothing above the diagonal surface.
        {"s_slantl", [](double x, double y) { return (40 - (x + y)) / std::sqrt(2.0); }},
        {"s_slantr", [](double x, double y) { return (40 - ((40 - x) + y)) / std::sqrt(2.0); }},
        // A one-way plank is a board in the top 14 rows; nothing hangs below it.
        {"s_oneway", [](double x, double y) { return roundedBox(x, y, 0, 0, 40, 14, 3.5); }},
    };
    return cases;
}

using assettest::loadRgba;
using assettest::Surface;

std::uint8_t alphaAt(const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
}

// A pixel whose centre lies this far beyond the outline is wholly outside it (half its
// diagonal) by a clear margin; antialiasing may only touch the pixels in between.
constexpr double kClear = 1.0;

TEST(TerrainAtlas, TilesAreClearOutsideTheirOutlineAndSolidInside) {
    const rt::Manifest m = rt::Manifest::load(std::string(VESK_ASSETS_DIR) + "/manifest.json");
    for (const TileCase& c : tiles()) {
        SCOPED_TRACE(c.sprite);
        rt::SpriteId id = m.sprite(c.sprite);
        ASSERT_TRUE(id.valid());
        const rt::SpriteInfo& info = m.info(id);
        ASSERT_EQ(info.width, 40);
        ASSERT_EQ(info.height, 40);
        Surface sheet = loadRgba(info.sheet);
        ASSERT_TRUE(sheet) << info.sheet << ": " << IMG_GetError();
        for (int f = 0; f < info.frames; ++f) {
            int strayOutside = 0, holesInside = 0;
            std::string firstStray, firstHole;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    double d = c.outline(x + 0.5, y + 0.5);
                    std::uint8_t a = alphaAt(sheet.get(), info.sheetX + f * 40 + x, info.sheetY + y);
                    std::string where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") alpha " + std::to_string(a);
                    if (d > kClear && a != 0 && strayOutside++ == 0) firstStray = where;
                    if (d < -kClear && a != 255 && holesInside++ == 0) firstHole = where;
                }
            EXPECT_EQ(strayOutside, 0) << "frame " << f << ": pixels outside the outline, the first at " << firstStray;
            EXPECT_EQ(holesInside, 0) << "frame " << f << ": see-through pixels inside, the first at " << firstHole;
        }
    }
}

}  // namespace
