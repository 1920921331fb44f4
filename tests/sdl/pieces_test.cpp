// Cutting a picture into pieces by what blending it does: drawing the pieces must give what
// blending the whole gives, so every pixel that is not see-through is in exactly one piece,
// a solid piece holds only solid pixels, and the pieces stay inside the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/sdl/pieces.hpp"

namespace {

struct PieceCase {
    const char* name;
    int w, h, pitch;
    // The alpha of each pixel.
    std::function<Uint32(int x, int y)> alpha;
    bool cut;  // whether it should be cut at all
    int band = 8, minRun = 16;  // as pictures are cut (texts are cut finer)
    long smallest = 4096;
};

std::vector<Uint32> picture(const PieceCase& c) {
    std::vector<Uint32> px(static_cast<std::size_t>(c.pitch) * static_cast<std::size_t>(c.h), 0xDEADBEEFu);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            px[static_cast<std::size_t>(y * c.pitch + x)] = c.alpha(x, y) << 24 | 0x123456u;
    return px;
}

TEST(Pieces, CoverEveryPixelThatIsNotSeeThroughOnceAndSolidPiecesAreSolid) {
    const std::vector<PieceCase> cases = {
        // A range of hills: see-through sky, a soft edge, solid below.
        {"hills", 300, 120, 300,
         [](int x, int y) {
             const double top = 40 + 30 * std::sin(x / 23.0);
             return y < top - 2 ? 0u : y < top ? 128u : 255u;
         },
         true},
        // Words: thin soft strokes with space between, rows past the width unused (pitch).
        {"strokes", 97, 30, 104, [](int x, int y) { return (x % 11 < 3 && y > 4 && y < 26) ? (x % 11 == 1 ? 255u : 90u) : 0u; },
         true, 4, 4, 256},
        // Odd sizes: bands and runs that end short.
        {"odd", 131, 37, 131, [](int x, int y) { return (x / 20 + y / 16) % 3 == 0 ? 0u : (x > 60 ? 255u : 200u); }, true},
        {"all solid", 100, 64, 100, [](int, int) { return 255u; }, true},
        // Nearly all half see-through: one blend of the whole beats many pieces.
        {"all in between", 100, 64, 100, [](int, int) { return 100u; }, false},
        {"too small", 40, 40, 40, [](int x, int) { return x < 20 ? 0u : 255u; }, false},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Uint32> px = picture(c);
        const rt::Pieces p = rt::cutIntoPieces(px.data(), c.w, c.h, c.pitch, c.band, c.minRun, c.smallest);
        EXPECT_EQ(!p.empty(), c.cut);
        if (p.empty()) continue;
        std::vector<int> covered(static_cast<std::size_t>(c.w * c.h), 0);
        auto mark = [&](const SDL_Rect& r, bool solid) {
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= c.w && r.y + r.h <= c.h)
                << r.x << "," << r.y << " " << r.w << "x" << r.h;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    ++covered[static_cast<std::size_t>(y * c.w + x)];
                    if (solid) {
                        EXPECT_EQ(c.alpha(x, y), 255u) << "a solid piece holds (" << x << ", " << y << ")";
                    }
                }
        };
        for (const SDL_Rect& r : p.solid) mark(r, true);
        for (const SDL_Rect& r : p.blended) mark(r, false);
        long left = 0, clear = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int n = covered[static_cast<std::size_t>(y * c.w + x)];
                EXPECT_LE(n, 1) << "pieces overlap at (" << x << ", " << y << ")";
                if (c.alpha(x, y) != 0) {
                    EXPECT_EQ(n, 1) << "(" << x << ", " << y << ") is in no piece";
                }
                left += n == 0 ? 1 : 0;
                clear += c.alpha(x, y) == 0 ? 1 : 0;
            }
        // Where much is see-through, much of it is left out (bands of rows can straddle).
        if (clear * 4 > static_cast<long>(c.w) * c.h) {
            EXPECT_GT(left * 2, clear) << "little was left out";
        }
        // Few pieces: bands of rows joined where they match.
        EXPECT_LT(p.solid.size() + p.blended.size(), static_cast<std::size_t>(c.h));
    }
}

}  // namespace
