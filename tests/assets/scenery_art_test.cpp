// The built scenery read as a player reads it: the decorative hills are background (lighter
// than the ground of the same look, with no dark rim where the ground has its outline), and
// the boss's fireball stands out on the castle hall behind the fight.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "rgba.hpp"
#include "runtime/assets.hpp"

namespace {

using assettest::loadRgba;
using assettest::Surface;

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba at(const SDL_Surface* s, int x, int y) {
    const std::uint8_t* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
}

// Relative luminance, 0..1 (sRGB taken as linear enough for a comparison of lightness).
double lightness(const Rgba& c) { return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255; }

struct Picture {
    Surface sheet;
    rt::SpriteInfo info;
    int x0 = 0;  // the frame's left edge in the sheet
};

Picture picture(const rt::Manifest& m, const char* name, int frame) {
    Picture p;
    const rt::SpriteId id = m.sprite(name);
    EXPECT_TRUE(id.valid()) << name;
    if (!id.valid()) return p;
    p.info = m.info(id);
    p.sheet = loadRgba(p.info.sheet);
    EXPECT_TRUE(p.sheet) << p.info.sheet;
    p.x0 = p.info.sheetX + frame * p.info.width;
    return p;
}

// The mean colour of the picture's opaque pixels.
Rgba meanOpaque(const Picture& p) {
    Rgba sum;
    double n = 0;
    for (int y = 0; y < p.info.height; ++y)
        for (int x = 0; x < p.info.width; ++x) {
            const Rgba c = at(p.sheet.get(), p.x0 + x, p.info.sheetY + y);
            if (c.a < 200) continue;
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
            ++n;
        }
    if (n > 0) sum = {sum.r / n, sum.g / n, sum.b / n, 255};
    return sum;
}

const rt::Manifest& manifest() {
    static const rt::Manifest m = rt::Manifest::load(std::string(VESK_ASSETS_DIR) + "/manifest.json");
    return m;
}

TEST(SceneryArt, HillsAreLighterThanTheGroundAndHaveNoDarkRim) {
    // Frame 0 is the day look, frame 1 the Halloween one; the terrain's looks are 0 and 2.
    for (const auto& [hillFrame, groundFrame] : {std::pair{0, 0}, std::pair{1, 2}}) {
        SCOPED_TRACE("hill frame " + std::to_string(hillFrame));
        const Picture hill = picture(manifest(), "shill0", hillFrame);
        const Picture ground = picture(manifest(), "s_ground", groundFrame);
        ASSERT_TRUE(hill.sheet && ground.sheet);
        EXPECT_GT(lightness(meanOpaque(hill)), lightness(meanOpaque(ground)) + 0.05) << "lighter than the ground";
        // The silhouette: the first opaque pixel down each column, and the one 5 below it.
        int darkRim = 0, columns = 0;
        for (int x = 4; x < hill.info.width - 4; ++x) {
            for (int y = 0; y + 5 < hill.info.height; ++y) {
                const Rgba edge = at(hill.sheet.get(), hill.x0 + x, hill.info.sheetY + y);
                if (edge.a < 128) continue;
                const Rgba inside = at(hill.sheet.get(), hill.x0 + x, hill.info.sheetY + y + 5);
                ++columns;
                if (lightness(edge) < lightness(inside) - 0.12) ++darkRim;
                break;
            }
        }
        ASSERT_GT(columns, hill.info.width / 2);
        EXPECT_LT(darkRim, columns / 10) << darkRim << " of " << columns << " columns end in a dark outline";
    }
}

TEST(SceneryArt, TheBossFireballStandsOutOnTheCastle) {
    const Picture fire = picture(manifest(), "sbossfire", 0);
    const Picture hall = picture(manifest(), "sbg1", 0);
    ASSERT_TRUE(fire.sheet && hall.sheet);
    const Rgba f = meanOpaque(fire), h = meanOpaque(hall);
    // Far lighter than the hall, and of another hue: warm where the hall is purple.
    const double lf = lightness(f) + 0.05, lh = lightness(h) + 0.05;
    EXPECT_GT(std::max(lf, lh) / std::min(lf, lh), 2.0) << "contrast of lightness";
    EXPECT_GT(f.r - f.b, 80) << "the fireball is warm";
    EXPECT_GE(h.b, h.r) << "the hall is cool";
}

}  // namespace
