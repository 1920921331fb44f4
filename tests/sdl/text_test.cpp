// Text as the renderer draws it: at the size it is shown, pixel for pixel, with spaces that
// stay open at the small scale of the HUD.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/sdl/sdl_renderer.hpp"
#include "sdl_test_util.hpp"

using rt::Colour;

namespace {

constexpr Colour kGrey = Colour::rgb(40, 40, 40);
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kDosis = "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf";

// What an output of outW x outH shows of a viewW x viewH view drawn by f.
std::vector<Colour> drawInto(const rt::Manifest& m, int outW, int outH, int viewW, int viewH,
                             const std::function<void(rt::Renderer&)>& f, bool atViewSize = false) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sr = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    std::vector<Colour> px;
    if (!sr) return px;
    {
        rt::SdlRenderer r(sr, m, false);
        r.setDrawAtViewSize(atViewSize);
        r.begin(viewW, viewH, kGrey);
        f(r);
        r.end();
    }
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            Uint8 cr, cg, cb, ca;
            SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &cr, &cg, &cb, &ca);
            px.push_back(Colour{cr, cg, cb, 255});
        }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(s);
    return px;
}

int differing(const std::vector<Colour>& a, const std::vector<Colour>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += !sdltest::near(a[i], b[i], 0);
    return n;
}

rt::TextDraw textAt(rt::FontId font, const std::string& s, double x, double y, double scale) {
    rt::TextDraw t;
    t.font = font;
    t.text = s;
    t.x = x;
    t.y = y;
    t.xscale = t.yscale = scale;
    return t;
}

// A font drawn at a scale, or shown in a window larger than the view, looks exactly like the
// font of the shown size drawn pixel for pixel: it is rendered at that size, not scaled.
TEST(Text, IsRenderedAtTheSizeItIsShown) {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
    rt::Manifest m;
    rt::FontId f10 = m.addFont({.name = "f10", .file = kDejaVu, .size = 10});
    rt::FontId f20 = m.addFont({.name = "f20", .file = kDejaVu, .size = 20});
    rt::FontId f40 = m.addFont({.name = "f40", .file = kDejaVu, .size = 40});
    const std::string s = "Vesk 12 #WORLD";
    struct Case {
        const char* name;
        rt::FontId font;
        double scale;
        int window;  // output pixels per view pixel
        bool atViewSize;  // the view drawn at its own size and scaled up as a whole
    };
    for (Case c : {Case{"text scaled up", f10, 2, 1, false}, Case{"text scaled down", f40, 0.5, 1, false},
                   Case{"a window twice the view", f10, 1, 2, false}, Case{"both", f10, 0.5, 4, false},
                   Case{"a view scaled up as a whole", f10, 1, 2, true}}) {
        SCOPED_TRACE(c.name);
        const int viewW = 200 / c.window, viewH = 120 / c.window;
        auto shown = drawInto(m, 200, 120, viewW, viewH, [&](rt::Renderer& r) {
            r.text(textAt(c.font, s, 10.0 / c.window, 10.0 / c.window, c.scale));
        }, c.atViewSize);
        auto direct = drawInto(m, 200, 120, 200, 120, [&](rt::Renderer& r) { r.text(textAt(f20, s, 10, 10, 1)); });
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(differing(shown, direct), 0);
    }
}

// The columns of the picture that hold anything but the background, as runs [from, to).
std::vector<std::pair<int, int>> inkedRuns(const std::vector<Colour>& px, int w, int h) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < w; ++x) {
        bool ink = false;
        for (int y = 0; y < h && !ink; ++y) ink = !sdltest::near(px[static_cast<std::size_t>(y * w + x)], kGrey, 8);
        if (!ink) continue;
        if (!runs.empty() && runs.back().second == x)
            runs.back().second = x + 1;
        else
            runs.push_back({x, x + 1});
    }
    return runs;
}

// The HUD's "LEVEL 1": the game's font at 0.7 of its size, outlined 2 pixels all round in
// black. The font's space is narrow; still the words stand apart.
TEST(Text, ASpaceStaysOpenInSmallOutlinedText) {
    if (!std::filesystem::exists(kDosis)) GTEST_SKIP() << kDosis << " is not installed";
    rt::Manifest m;
    rt::FontId font = m.addFont({.name = "font0", .file = kDosis, .size = 26});
    for (double scale : {0.7, 1.0}) {
        SCOPED_TRACE(scale);
        auto px = drawInto(m, 160, 40, 160, 40, [&](rt::Renderer& r) {
            for (int dx : {-2, 0, 2})
                for (int dy : {-2, 0, 2}) {
                    rt::TextDraw t = textAt(font, "LEVEL 1", 10 + dx, 5 + dy, scale);
                    t.colour = dx == 0 && dy == 0 ? rt::colours::white : rt::colours::black;
                    if (dx != 0 || dy != 0) r.text(t);
                }
            rt::TextDraw t = textAt(font, "LEVEL 1", 10, 5, scale);
            r.text(t);
        });
        auto runs = inkedRuns(px, 160, 40);
        ASSERT_EQ(runs.size(), 2u) << "the two words, outlines and all, with background between them";
        EXPECT_GE(runs[1].first - runs[0].second, 1);
    }
}

}  // namespace
