// The SDL renderer, drawn in software into a screenshot and checked pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <utility>

#include "runtime/sdl/blend.hpp"
#include "runtime/sdl/screenshot.hpp"
#include "runtime/sdl/sheet_decoder.hpp"
#include "sdl_test_util.hpp"

using rt::Colour;
using sdltest::Picture;

namespace {

constexpr Colour kRed = Colour::rgb(255, 0, 0);
constexpr Colour kGreen = Colour::rgb(0, 255, 0);
constexpr Colour kBlue = Colour::rgb(0, 0, 255);
constexpr Colour kYellow = Colour::rgb(255, 255, 0);
constexpr Colour kGrey = Colour::rgb(40, 40, 40);  // background, unlike anything drawn
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A 12 x 4 sheet holding two sprites:
//   "s_two": two 4 x 4 frames, origin (1, 1). Frame 0 is red with a green top-left and a
//            yellow top-right pixel, so every mirror and turn shows; frame 1 is blue.
//   "s_white": one white 4 x 4 frame at x 8, origin (0, 0), for colour modulation.
class RendererTest : public ::testing::Test {
protected:
    RendererTest() : dir_("renderer") {
        Picture sheet(12, 4, Colour{0, 0, 0, 0});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                sheet.at(x, y) = kRed;
                sheet.at(4 + x, y) = kBlue;
                sheet.at(8 + x, y) = rt::colours::white;
            }
        sheet.at(0, 0) = kGreen;
        sheet.at(3, 0) = kYellow;
        sheetPath_ = dir_.file("sheet.png");
        EXPECT_TRUE(sheet.savePng(sheetPath_));

        two_ = assets_.addSprite({.name = "s_two", .sheet = sheetPath_, .sheetX = 0, .sheetY = 0, .width = 4,
                                  .height = 4, .frames = 2, .originX = 1, .originY = 1});
        white_ = assets_.addSprite({.name = "s_white", .sheet = sheetPath_, .sheetX = 8, .sheetY = 0, .width = 4,
                                    .height = 4, .frames = 1});
        if (std::filesystem::exists(kFont)) font_ = assets_.addFont({.name = "font0", .file = kFont, .size = 20});
    }

    // Draws through f onto a w x h grey picture, saves it as PNG and reads it back.
    template <class F>
    Picture draw(F&& f, int w = 40, int h = 30, Colour background = kGrey) {
        rt::ScreenshotRenderer r(assets_, w, h);
        r.begin(w, h, background);
        f(r);
        r.end();
        std::string out = dir_.file("shot.png");
        r.savePng(out);
        return Picture::loadPng(out);
    }

    rt::SpriteDraw spriteAt(double x, double y) const {
        rt::SpriteDraw d;
        d.sprite = two_;
        d.x = x;
        d.y = y;
        return d;
    }

    // Draws with draw(SdlRenderer&) as the shell does in software (scaled copies, into a
    // 300 x 150 picture of the window's format) through `kept`, and again with a renderer
    // that never drew before; true when both give the same colours.
    template <class F>
    bool sameAsFresh(SDL_Renderer* keptSdl, SDL_Surface* keptOut, rt::SdlRenderer& kept, F&& draw) {
        draw(kept);
        SDL_RenderFlush(keptSdl);
        SDL_Surface* out = windowPicture();
        SDL_Renderer* sr = SDL_CreateSoftwareRenderer(out);
        {
            rt::SdlRenderer fresh(sr, assets_, false);
            asWindow(fresh);
            draw(fresh);
        }
        SDL_RenderFlush(sr);
        bool same = colours(out) == colours(keptOut);
        SDL_DestroyRenderer(sr);
        SDL_FreeSurface(out);
        return same;
    }
    static SDL_Surface* windowPicture() { return SDL_CreateRGBSurfaceWithFormat(0, 300, 150, 32, SDL_PIXELFORMAT_RGB888); }
    static void asWindow(rt::SdlRenderer& r) {
        r.setScaledCopies(true);
        r.setOutputFormat(SDL_PIXELFORMAT_RGB888);
    }
    static std::vector<Uint32> colours(SDL_Surface* out) {  // the unused byte may differ
        const auto* p = static_cast<const Uint32*>(out->pixels);
        std::vector<Uint32> px(p, p + out->w * out->h);
        for (Uint32& v : px) v &= 0xFFFFFF;
        return px;
    }

    sdltest::ScratchDir dir_;
    std::string sheetPath_;
    rt::Manifest assets_;
    rt::SpriteId two_, white_;
    rt::FontId font_;
};

struct Probe {
    int x, y;
    Colour c;
};

struct SpriteCase {
    const char* name;
    int frame;
    double xscale, yscale, angle;
    std::vector<Probe> probes;
};

TEST_F(RendererTest, SpritesLandByTheirOriginMirroredScaledAndTurned) {
    // Drawn at (10, 10) with origin (1, 1): unturned, the picture covers x and y 9..12.
    const std::vector<SpriteCase> cases = {
        {"plain", 0, 1, 1, 0, {{9, 9, kGreen}, {12, 9, kYellow}, {10, 10, kRed}, {12, 12, kRed}, {8, 9, kGrey}, {13, 12, kGrey}, {9, 13, kGrey}}},
        // Mirrored about the origin's column: the origin stays at x 10, the picture spans 7..10.
        {"mirrored", 0, -1, 1, 0, {{10, 9, kGreen}, {7, 9, kYellow}, {8, 12, kRed}, {11, 9, kGrey}, {6, 9, kGrey}}},
        {"flipped", 0, 1, -1, 0, {{9, 10, kGreen}, {12, 10, kYellow}, {9, 7, kRed}, {9, 11, kGrey}}},
        // A quarter turn counter-clockwise about the origin: the top edge now runs upward
        // along the left side.
        {"turned 90", 0, 1, 1, 90, {{9, 10, kGreen}, {9, 7, kYellow}, {12, 7, kRed}, {12, 10, kRed}, {10, 12, kGrey}, {13, 9, kGrey}}},
        {"turned 180", 0, 1, 1, 180, {{10, 10, kGreen}, {7, 10, kYellow}, {7, 7, kRed}, {11, 11, kGrey}}},
        {"doubled", 0, 2, 2, 0, {{8, 8, kGreen}, {9, 9, kGreen}, {14, 8, kYellow}, {15, 9, kYellow}, {15, 15, kRed}, {16, 15, kGrey}, {7, 8, kGrey}}},
        {"second frame", 1, 1, 1, 0, {{9, 9, kBlue}, {12, 12, kBlue}, {13, 12, kGrey}}},
        {"frame past the end wraps", 3, 1, 1, 0, {{9, 9, kBlue}}},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = draw([&](rt::Renderer& r) {
            rt::SpriteDraw d = spriteAt(10, 10);
            d.frame = c.frame;
            d.xscale = c.xscale;
            d.yscale = c.yscale;
            d.angle = c.angle;
            r.sprite(d);
        });
        ASSERT_EQ(p.w, 40);
        for (const Probe& pr : c.probes)
            EXPECT_TRUE(sdltest::near(p.at(pr.x, pr.y), pr.c))
                << "at (" << pr.x << ", " << pr.y << "): " << sdltest::show(p.at(pr.x, pr.y)) << " expected "
                << sdltest::show(pr.c);
    }
}

TEST_F(RendererTest, SpriteAlphaBlendsAndColourMultiplies) {
    Picture p = draw([&](rt::Renderer& r) {
        rt::SpriteDraw d = spriteAt(10, 10);
        d.frame = 1;  // blue
        d.alpha = 0.5;
        r.sprite(d);
        rt::SpriteDraw w;
        w.sprite = white_;
        w.x = 20;
        w.y = 20;
        w.colour = Colour::rgb(255, 128, 0);
        r.sprite(w);
        w.x = 30;
        w.alpha = 0;  // invisible
        r.sprite(w);
    });
    EXPECT_TRUE(sdltest::near(p.at(10, 10), Colour::rgb(20, 20, 148), 3)) << sdltest::show(p.at(10, 10));
    EXPECT_TRUE(sdltest::near(p.at(21, 21), Colour::rgb(255, 128, 0))) << sdltest::show(p.at(21, 21));
    EXPECT_TRUE(sdltest::near(p.at(31, 21), kGrey)) << sdltest::show(p.at(31, 21));
}

TEST_F(RendererTest, RectanglesAreHalfOpenFilledOrOutlinedAndBlend) {
    Picture p = draw([&](rt::Renderer& r) {
        r.rect({.left = 2, .top = 2, .right = 8, .bottom = 6}, kRed, 1, false);
        r.rect({.left = 4, .top = 4, .right = 12, .bottom = 10}, kBlue, 0.5, false);  // over the red and the grey
        r.rect({.left = 20, .top = 2, .right = 30, .bottom = 12}, kYellow, 1, true);
    });
    EXPECT_TRUE(sdltest::near(p.at(2, 2), kRed));
    EXPECT_TRUE(sdltest::near(p.at(7, 3), kRed));
    EXPECT_TRUE(sdltest::near(p.at(8, 3), kGrey)) << "right edge is exclusive";
    EXPECT_TRUE(sdltest::near(p.at(3, 6), kGrey)) << "bottom edge is exclusive";
    EXPECT_TRUE(sdltest::near(p.at(5, 5), Colour::rgb(127, 0, 128), 3)) << sdltest::show(p.at(5, 5));
    EXPECT_TRUE(sdltest::near(p.at(10, 8), Colour::rgb(20, 20, 148), 3)) << sdltest::show(p.at(10, 8));
    // Outline: the outermost ring of pixels inside the box, nothing within or beyond.
    for (Probe pr : std::vector<Probe>{{20, 2, kYellow}, {29, 2, kYellow}, {20, 11, kYellow}, {29, 11, kYellow},
                                       {25, 2, kYellow}, {20, 7, kYellow}, {29, 7, kYellow}, {25, 11, kYellow},
                                       {25, 7, kGrey}, {21, 3, kGrey}, {30, 7, kGrey}, {25, 12, kGrey}})
        EXPECT_TRUE(sdltest::near(p.at(pr.x, pr.y), pr.c)) << "at (" << pr.x << ", " << pr.y << ")";
}

TEST_F(RendererTest, ViewIsLetterboxedIntoAWiderOutput) {
    // A 100 x 50 view in a 300 x 100 output: scale 2, bars of 50 px left and right.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
    ASSERT_NE(sr, nullptr);
    {
        rt::SdlRenderer r(sr, assets_, false);
        r.begin(100, 50, kGrey);
        rt::SpriteDraw d = spriteAt(10, 10);
        d.frame = 1;
        r.sprite(d);
        rt::SpriteDraw off = spriteAt(-1, 10);  // half left of the view: clipped at its edge
        off.frame = 1;
        r.sprite(off);
        r.end();
        EXPECT_DOUBLE_EQ(r.letterbox().scale, 2);
        EXPECT_DOUBLE_EQ(r.letterbox().x, 50);
    }
    std::string out = dir_.file("wide.png");
    ASSERT_EQ(IMG_SavePNG(s, out.c_str()), 0);
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(s);
    Picture p = Picture::loadPng(out);
    EXPECT_TRUE(sdltest::near(p.at(49, 50), rt::colours::black)) << "left bar";
    EXPECT_TRUE(sdltest::near(p.at(250, 50), rt::colours::black)) << "right bar";
    EXPECT_TRUE(sdltest::near(p.at(50, 99), kGrey));
    EXPECT_TRUE(sdltest::near(p.at(249, 0), kGrey));
    // The sprite's view pixels 9..12 become output pixels 50 + 18 .. 50 + 25.
    EXPECT_TRUE(sdltest::near(p.at(68, 18), kBlue));
    EXPECT_TRUE(sdltest::near(p.at(75, 25), kBlue));
    EXPECT_TRUE(sdltest::near(p.at(76, 25), kGrey));
    EXPECT_TRUE(sdltest::near(p.at(67, 18), kGrey));
    EXPECT_TRUE(sdltest::near(p.at(50, 20), kBlue)) << "the part inside the view shows";
    EXPECT_TRUE(sdltest::near(p.at(49, 20), rt::colours::black)) << "the part outside stays off the bar";
}

// Sprites drawn at the output's scale from copies scaled once: crisp, mirrored, tinted and
// see-through as asked, tiles side by side without a gap, and the copies kept.
TEST_F(RendererTest, ScaledCopiesAreCrispAndMeetWithoutGaps) {
    std::size_t made = 0;
    auto picture = [&]() {
        // A 100 x 50 view in a 151 x 76 output: a scale just above 1.5.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 151, 76, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
        std::string out = dir_.file("copies.png");
        {
            rt::SdlRenderer r(sr, assets_, false);
            r.setScaledCopies(true);
            for (int pass = 0; pass < 2; ++pass) {  // the second picture reuses the copies
                r.begin(100, 50, kGrey);
                for (int k = 0; k < 12; ++k) {  // a row of tiles, side by side from x 3.3
                    rt::SpriteDraw t;
                    t.sprite = white_;
                    t.x = 3.3 + 4 * k;
                    t.y = 30;
                    r.sprite(t);
                }
                rt::SpriteDraw plain = spriteAt(10, 10), mirrored = spriteAt(30, 10), tinted = spriteAt(50, 10);
                mirrored.xscale = -1;
                tinted.sprite = white_;
                tinted.colour = kBlue;
                rt::SpriteDraw seeThrough = spriteAt(70, 10), doubled = spriteAt(85, 38), turned = spriteAt(80, 20);
                seeThrough.frame = 1;
                seeThrough.alpha = 0.5;
                doubled.xscale = doubled.yscale = 2;
                turned.angle = 90;
                for (const rt::SpriteDraw& d : {plain, mirrored, tinted, seeThrough, doubled, turned}) r.sprite(d);
                r.end();
                r.invalidate();
                if (pass == 0) made = r.scaledCopiesMade();
            }
            EXPECT_GT(made, 0u);
            EXPECT_EQ(r.scaledCopiesMade(), made) << "the second picture made no copy";
            EXPECT_EQ(r.scaledCopies(), made);
        }
        EXPECT_EQ(IMG_SavePNG(s, out.c_str()), 0);
        SDL_DestroyRenderer(sr);
        SDL_FreeSurface(s);
        return Picture::loadPng(out);
    };
    Picture p = picture();
    // Scale 1.51, the view 0.25 down: each side of a picture lands on the output pixel
    // nearest to it. Every probe is a colour of the sheet (or the blend asked for): crisp.
    const Colour halfBlue = Colour::rgb(20, 20, 148);
    const std::vector<Probe> probes = {
        {14, 14, kGreen}, {19, 14, kYellow}, {16, 17, kRed}, {13, 14, kGrey}, {20, 17, kGrey},  // plain, 14..19
        {41, 14, kYellow}, {46, 14, kGreen}, {40, 17, kGrey}, {47, 17, kGrey},  // mirrored, 41..46
        {76, 15, kBlue}, {81, 20, kBlue}, {75, 15, kGrey}, {82, 20, kGrey},  // tinted, 76..81
        {104, 14, halfBlue}, {109, 19, halfBlue}, {110, 19, kGrey},  // see-through, 104..109
        {125, 55, kGreen}, {127, 57, kGreen}, {128, 58, kRed}, {134, 55, kYellow}, {136, 66, kRed}, {137, 64, kGrey},  // doubled
    };
    for (const Probe& pr : probes)
        EXPECT_TRUE(sdltest::near(p.at(pr.x, pr.y), pr.c, 3)) << "at (" << pr.x << ", " << pr.y << "): " << sdltest::show(p.at(pr.x, pr.y));
    // Twelve tiles side by side from view x 3.3: one white band over output columns 5..76.
    EXPECT_TRUE(sdltest::near(p.at(4, 48), kGrey));
    for (int x = 5; x <= 76; ++x) EXPECT_TRUE(sdltest::near(p.at(x, 48), rt::colours::white)) << "gap at column " << x;
    EXPECT_TRUE(sdltest::near(p.at(77, 48), kGrey));
    // The turned one is scaled as it is drawn, and shows.
    int red = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 110; x < 130; ++x) red += sdltest::near(p.at(x, y), kRed) ? 1 : 0;
    EXPECT_GT(red, 10);
}

// The bounding box of pixels clearly brighter than the background, within rows [y0, y1).
struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    bool any() const { return right >= 0; }
    double centreX() const { return (left + right) / 2.0; }
};
Ink inkIn(const Picture& p, int y0, int y1) {
    Ink k;
    for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y).r > 150) {
                k.left = std::min(k.left, x);
                k.right = std::max(k.right, x);
                k.top = std::min(k.top, y);
                k.bottom = std::max(k.bottom, y);
            }
    return k;
}

TEST_F(RendererTest, TextBreaksLinesAtHashAndAlignsTheWholeBlock) {
    if (!font_.valid()) GTEST_SKIP() << kFont << " is not installed";
    struct Case {
        rt::HAlign h;
        rt::VAlign v;
    };
    for (Case c : {Case{rt::HAlign::Left, rt::VAlign::Top}, Case{rt::HAlign::Centre, rt::VAlign::Middle},
                   Case{rt::HAlign::Right, rt::VAlign::Bottom}}) {
        SCOPED_TRACE(static_cast<int>(c.h));
        Picture p = draw(
            [&](rt::Renderer& r) {
                rt::TextDraw t;
                t.font = font_;
                t.text = "WWWW#W";
                t.x = 100;
                t.y = 60;
                t.halign = c.h;
                t.valign = c.v;
                t.colour = kRed;
                r.text(t);
            },
            200, 120);
        Ink all = inkIn(p, 0, p.h);
        ASSERT_TRUE(all.any());
        // Two lines: a gap of unlit rows splits the ink into a wide first and a narrow second line.
        int gap = -1;
        for (int y = all.top; y <= all.bottom && gap < 0; ++y)
            if (!inkIn(p, y, y + 1).any()) gap = y;
        ASSERT_GT(gap, 0) << "no second line";
        Ink first = inkIn(p, 0, gap), second = inkIn(p, gap, p.h);
        EXPECT_GT(first.right - first.left, 3 * (second.right - second.left));
        EXPECT_EQ(p.at(first.left, first.top).g, p.at(first.left, first.top).b) << "red text has no green or blue tint";
        switch (c.h) {
            case rt::HAlign::Left:
                EXPECT_NEAR(first.left, 100, 3);
                EXPECT_NEAR(second.left, 100, 3);
                break;
            case rt::HAlign::Centre:
                EXPECT_NEAR(first.centreX(), 100, 2);
                EXPECT_NEAR(second.centreX(), 100, 2);
                break;
            case rt::HAlign::Right:
                EXPECT_NEAR(first.right, 100, 3);
                EXPECT_NEAR(second.right, 100, 3);
                break;
        }
        switch (c.v) {
            case rt::VAlign::Top: EXPECT_GE(all.top, 60); break;
            case rt::VAlign::Middle: EXPECT_NEAR((all.top + all.bottom) / 2.0, 60, 6); break;
            case rt::VAlign::Bottom: EXPECT_LT(all.bottom, 60); break;
        }
        EXPECT_LT(all.bottom - all.top, 60) << "a line is about one line skip tall, not more";
    }
}

TEST_F(RendererTest, TextTurnsAboutItsAnchor) {
    if (!font_.valid()) GTEST_SKIP() << kFont << " is not installed";
    Picture p = draw(
        [&](rt::Renderer& r) {
            rt::TextDraw t;
            t.font = font_;
            t.text = "WWWW";
            t.x = 60;
            t.y = 100;
            t.angle = 90;  // reads bottom to top, starting at the anchor
            r.text(t);
        },
        120, 120);
    Ink k = inkIn(p, 0, p.h);
    ASSERT_TRUE(k.any());
    EXPECT_GT(k.bottom - k.top, 2 * (k.right - k.left)) << "upright column";
    EXPECT_LE(k.bottom, 100);
    EXPECT_GE(k.left, 58);
}

TEST_F(RendererTest, StaticTextIsRenderedOnceAndTheCacheStaysSmall) {
    if (!font_.valid()) GTEST_SKIP() << kFont << " is not installed";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
    ASSERT_NE(sr, nullptr);
    {
        rt::SdlRenderer r(sr, assets_, false);
        rt::TextDraw t;
        t.font = font_;
        t.text = "COINS";
        for (int frame = 0; frame < 10; ++frame) {
            r.begin(64, 64, kGrey);
            t.colour = frame % 2 ? kRed : kBlue;  // colour is applied when drawing, not baked in
            r.text(t);
            r.end();
        }
        EXPECT_EQ(r.textRenders(), 1u);
        auto frameWith = [&](const std::string& text) {
            r.begin(64, 64, kGrey);
            t.text = text;
            r.text(t);
            r.end();
        };
        for (int i = 0; i < 300; ++i) frameWith(std::to_string(i));
        EXPECT_LE(r.textCacheSize(), rt::SdlRenderer::kTextCacheSize);
        frameWith("298");  // recently drawn: still cached
        EXPECT_EQ(r.textRenders(), 301u);
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(s);
}

// An outlined text over a still place is drawn once and copied back after; it is drawn
// again when its text changes or something moves behind it, and what is drawn after it goes
// over it. Every picture is the very one a renderer that never saw the earlier ones draws.
TEST_F(RendererTest, AStillTextIsCopiedBackUntilItOrWhatIsBehindItChanges) {
    if (!font_.valid()) GTEST_SKIP() << kFont << " is not installed";
    struct Frame {
        double spriteX;
        const char* text;
        bool overlay;
        bool copied;
    } frames[] = {{150, "x 12", false, false}, {150, "x 12", false, true},  {160, "x 12", false, true},
                  {20, "x 12", false, false},  {20, "x 12", false, true},   {150, "x 13", false, false},
                  {150, "x 13", false, true},  {150, "x 13", true, true}};
    auto draw = [&](rt::SdlRenderer& r, const Frame& f) {
        r.begin(200, 100, kGrey);
        rt::SpriteDraw d = spriteAt(f.spriteX, 12);
        d.xscale = d.yscale = 3;
        r.sprite(d);
        rt::TextDraw t;
        t.font = font_;
        t.text = f.text;
        t.colour = rt::colours::black;
        for (auto [dx, dy] : {std::pair{2, 2}, {-2, -2}, {0, 2}, {2, 0}, {0, -2}, {-2, 0}, {-2, 2}, {2, -2}, {0, 0}}) {
            t.x = 10 + dx;
            t.y = 5 + dy;
            r.text(t);
        }
        t.x = 10;
        t.y = 5;
        t.colour = rt::colours::white;
        r.text(t);
        if (f.overlay) r.rect({.left = 0, .top = 0, .right = 200, .bottom = 100}, kRed, 0.5, false);
        r.end();
    };
    SDL_Surface* out = windowPicture();
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(out);
    {
        rt::SdlRenderer kept(sr, assets_, false);
        asWindow(kept);
        for (const Frame& f : frames) {
            const std::size_t before = kept.stillTextsCopied();
            kept.invalidate();  // a picture like the last is drawn all the same
            EXPECT_TRUE(sameAsFresh(sr, out, kept, [&](rt::SdlRenderer& r) { draw(r, f); }))
                << f.text << " with the sprite at " << f.spriteX;
            EXPECT_EQ(kept.stillTextsCopied() - before, f.copied ? 1u : 0u) << f.text << " with the sprite at " << f.spriteX;
        }
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(out);
}

// The bottom of a picture that stays the same (a menu's backdrop and buttons under a
// parade) is kept once it has stayed so for two pictures, and copied in after; it is drawn
// again when one of its drawings changes, and not kept under a picture that covers the view. Every picture is
// the one a renderer that never saw the earlier ones draws.
TEST_F(RendererTest, AStillBottomOfThePictureIsKeptAndCopiedIn) {
    struct Frame {
        double buttonX, walkerX;
        bool sky;
        bool copied;
    } frames[] = {{40, 10, false, false}, {40, 20, false, false}, {40, 30, false, false}, {40, 40, false, true},
                  {44, 50, false, false}, {44, 60, false, false}, {44, 70, false, false}, {44, 75, false, true},
                  {44, 80, true, false},  {44, 90, true, false},  {44, 95, true, false}};
    auto draw = [&](rt::SdlRenderer& r, const Frame& f) {
        r.begin(200, 100, kGrey);
        rt::SpriteDraw back = spriteAt(100, 50);
        back.xscale = back.yscale = 12;
        back.alpha = 0.6;  // blended: worth keeping
        r.sprite(back);
        r.rect({.left = 10, .top = 10, .right = 60, .bottom = 40}, kBlue, 0.5, false);
        rt::SpriteDraw button = spriteAt(f.buttonX, 20);
        button.xscale = button.yscale = 4;
        r.sprite(button);
        if (f.sky) {  // over it all: what is under it is not kept
            rt::SpriteDraw sky;
            sky.sprite = white_;
            sky.xscale = 50;
            sky.yscale = 25;
            r.sprite(sky);
        }
        r.sprite(spriteAt(f.walkerX, 80));  // the parade
        r.end();
    };
    SDL_Surface* out = windowPicture();
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(out);
    {
        rt::SdlRenderer kept(sr, assets_, false);
        asWindow(kept);
        int n = 0;
        for (const Frame& f : frames) {
            const std::size_t before = kept.stillPicturesCopied();
            EXPECT_TRUE(sameAsFresh(sr, out, kept, [&](rt::SdlRenderer& r) { draw(r, f); })) << "picture " << n;
            EXPECT_EQ(kept.stillPicturesCopied() - before, f.copied ? 1u : 0u) << "picture " << n;
            ++n;
        }
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(out);
}

// A still bottom or a still text kept while a picture under it had not come yet (a browser
// page still downloading its sheet) would go on showing it missing: once the file comes,
// the picture is the one a renderer that had it all along draws.
TEST_F(RendererTest, NothingKeptStillHidesAPictureWhoseFileCameLate) {
    const std::string latePath = dir_.file("late.png");
    std::filesystem::copy_file(sheetPath_, latePath, std::filesystem::copy_options::overwrite_existing);
    const rt::SpriteId late = assets_.addSprite({.name = "s_late", .sheet = latePath, .sheetX = 0, .sheetY = 0,
                                                 .width = 4, .height = 4, .frames = 1});
    auto draw = [&](rt::SdlRenderer& r, double walkerX) {
        r.begin(200, 100, kGrey);
        rt::SpriteDraw back;
        back.sprite = late;
        back.x = 60;
        back.y = 30;
        back.xscale = back.yscale = 12;
        back.alpha = 0.6;
        r.sprite(back);
        r.rect({.left = 10, .top = 10, .right = 60, .bottom = 40}, kBlue, 0.5, false);
        rt::SpriteDraw button = spriteAt(40, 20);
        button.xscale = button.yscale = 4;
        r.sprite(button);
        if (font_.valid()) {
            rt::TextDraw t;
            t.font = font_;
            t.text = "12";
            t.x = 70;
            t.y = 40;
            r.text(t);
        }
        r.sprite(spriteAt(walkerX, 80));
        r.end();
    };
    SDL_Surface* out = windowPicture();
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(out);
    {
        rt::SdlRenderer kept(sr, assets_, false);
        asWindow(kept);
        bool arrived = false;
        kept.setFileArrived([&](const std::string& file) { return arrived || file != latePath; });
        for (int n = 0; n < 6; ++n) draw(kept, 10 + n * 5);
        EXPECT_GT(kept.absentDraws(), 0u);
        arrived = true;
        for (int n = 6; n < 10; ++n)
            EXPECT_TRUE(sameAsFresh(sr, out, kept, [&](rt::SdlRenderer& r) { draw(r, 10 + n * 5); })) << "picture " << n;
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(out);
}

// At the view's own size the copies are the frames themselves, cut into pieces: drawn from
// them, every sprite lands on the very pixels drawing it whole gives, wherever it stands.
TEST_F(RendererTest, AtTheViewsOwnSizeCopiesDrawEveryPixelAsTheSheetDoes) {
    // A 96 x 96 sprite: solid in the middle, see-through at the edge, half-seen in between.
    Picture sheet(96, 96, Colour{0, 0, 0, 0});
    for (int y = 8; y < 88; ++y)
        for (int x = 8; x < 88; ++x) {
            const bool inner = x >= 24 && x < 72 && y >= 24 && y < 72;
            sheet.at(x, y) = Colour{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 90,
                                    static_cast<std::uint8_t>(inner ? 255 : 60 + (x + y) % 150)};
        }
    const std::string path = dir_.file("big.png");
    ASSERT_TRUE(sheet.savePng(path));
    const rt::SpriteId big = assets_.addSprite({.name = "s_big", .sheet = path, .sheetX = 0, .sheetY = 0, .width = 96,
                                                .height = 96, .frames = 1, .originX = 48, .originY = 48});
    struct Case {
        double x, y, xscale, alpha;
        Colour colour;
    } cases[] = {{60, 50, 1, 1, rt::colours::white},   {100.4, 70.6, 1, 1, rt::colours::white},
                 {-20.5, 10, 1, 1, rt::colours::white}, {150, 90, -1, 1, rt::colours::white},
                 {40, 90, 1.25, 1, rt::colours::white}, {110, 30, 1, 0.5, rt::colours::white},
                 {130, 60, 1, 1, kBlue}};
    auto picture = [&](bool copies, std::size_t& made) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 200, 120, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Renderer* sr = SDL_CreateSoftwareRenderer(out);
        std::vector<Uint32> px;
        {
            rt::SdlRenderer r(sr, assets_, false);
            r.setScaledCopies(copies);
            r.setOutputFormat(SDL_PIXELFORMAT_RGB888);
            for (int pass = 0; pass < 2; ++pass) {
                r.begin(200, 120, kGrey);
                for (const Case& c : cases) {
                    rt::SpriteDraw d;
                    d.sprite = big;
                    d.x = c.x;
                    d.y = c.y;
                    d.xscale = c.xscale;
                    d.alpha = c.alpha;
                    d.colour = c.colour;
                    r.sprite(d);
                }
                r.end();
                r.invalidate();
            }
            made = r.scaledCopiesMade();
            SDL_RenderFlush(sr);
            const auto* p = static_cast<const Uint32*>(out->pixels);
            px.assign(p, p + 200 * 120);
        }
        SDL_DestroyRenderer(sr);
        SDL_FreeSurface(out);
        return px;
    };
    std::size_t madeWith = 0, madeWithout = 0;
    const std::vector<Uint32> with = picture(true, madeWith), without = picture(false, madeWithout);
    EXPECT_EQ(madeWith, 1u) << "one copy, of the sprite as it is";
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t i = 0; i < with.size(); ++i)  // the colours; the unused byte may differ
        ASSERT_EQ(with[i] & 0xFFFFFF, without[i] & 0xFFFFFF) << "at (" << i % 200 << ", " << i / 200 << ")";
}

// Drawn straight into the output's pixels (a software renderer's surface, as a window's),
// every byte of every pixel is what SDL's own blits of the same copies make: solid parts,
// see-through and half-seen ones, a full-view sky of which only the showing rows are drawn,
// mirrored, scaled, tinted and faded sprites, partly outside the view, over several
// pictures, at the view's own scale, at 1.5 and letterboxed, into outputs with and without
// alpha, with a text and a rectangle drawn by SDL in between.
TEST_F(RendererTest, DrawnStraightIntoTheOutputEveryPixelIsSdls) {
    Picture sheet(200 + 96, 120, Colour{0, 0, 0, 0});
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)  // the sky: solid, a colour a row
            sheet.at(x, y) = Colour{static_cast<std::uint8_t>(100 + y), static_cast<std::uint8_t>(180 - y), 230, 255};
    for (int y = 8; y < 88; ++y)
        for (int x = 8; x < 88; ++x) {
            const bool inner = x >= 24 && x < 72 && y >= 24 && y < 72;
            sheet.at(200 + x, y) = Colour{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 90,
                                          static_cast<std::uint8_t>(inner ? 255 : 60 + (x + y) % 150)};
        }
    for (int y = 96; y < 120; ++y)
        for (int x = 200; x < 296; ++x)  // the ground: solid
            sheet.at(x, y) = Colour{static_cast<std::uint8_t>(x % 7 * 30), 120, static_cast<std::uint8_t>(y), 255};
    const std::string path = dir_.file("straight.png");
    ASSERT_TRUE(sheet.savePng(path));
    const rt::SpriteId sky = assets_.addSprite({.name = "s_sky", .sheet = path, .sheetX = 0, .sheetY = 0, .width = 200,
                                                .height = 120, .frames = 1, .originX = 0, .originY = 0});
    const rt::SpriteId big = assets_.addSprite({.name = "s_big", .sheet = path, .sheetX = 200, .sheetY = 0, .width = 96,
                                                .height = 96, .frames = 1, .originX = 48, .originY = 48});
    const rt::SpriteId ground = assets_.addSprite({.name = "s_ground", .sheet = path, .sheetX = 200, .sheetY = 96,
                                                   .width = 96, .height = 24, .frames = 1, .originX = 0, .originY = 0});
    struct Case {
        double x, y, xscale, yscale, alpha;
        Colour colour;
    } cases[] = {{60, 50, 1, 1, 1, rt::colours::white},     {100.4, 70.6, 1, 1, 1, rt::colours::white},
                 {-20.5, 10, 1, 1, 1, rt::colours::white},   {150, 90, -1, 1, 1, rt::colours::white},
                 {40, 90, 1.25, 1.25, 1, rt::colours::white}, {110, 30, 1, 1, 0.5, rt::colours::white},
                 {130, 60, 1, -1, 1, kBlue},                 {190, 118, 1, 1, 0.7, rt::colours::white}};
    auto picture = [&](int w, int h, Uint32 format, bool straight, std::size_t& drawnStraight) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        SDL_Renderer* sr = SDL_CreateSoftwareRenderer(out);
        std::vector<std::vector<Uint32>> pictures;
        {
            rt::SdlRenderer r(sr, assets_, false);
            r.setScaledCopies(true);
            r.setOutputFormat(format);
            if (straight) r.setOutputSurface(out);
            for (int pass = 0; pass < 4; ++pass) {
                r.begin(200, 120, kGrey);
                rt::SpriteDraw d;
                d.sprite = sky;
                r.sprite(d);
                for (int i = 0; i < 3; ++i) {
                    d.sprite = ground;
                    d.x = i * 96 - pass * 7.3;
                    d.y = 96;
                    r.sprite(d);
                }
                for (const Case& c : cases) {
                    d.sprite = big;
                    d.x = c.x + pass * 3.4;
                    d.y = c.y;
                    d.xscale = c.xscale;
                    d.yscale = c.yscale;
                    d.alpha = c.alpha;
                    d.colour = c.colour;
                    r.sprite(d);
                    d = rt::SpriteDraw{};
                }
                r.rect({.left = 20, .top = 20, .right = 60, .bottom = 50}, kRed, 0.5, false);
                if (font_.valid()) {
                    rt::TextDraw t;
                    t.font = font_;
                    t.text = pass < 2 ? "x 12" : "x 13";
                    t.x = 10;
                    t.y = 5;
                    r.text(t);
                }
                d.sprite = big;
                d.x = 170 - pass * 20.2;
                d.y = 40;
                r.sprite(d);
                r.end();
                SDL_RenderFlush(sr);
                const auto* p = static_cast<const Uint32*>(out->pixels);
                pictures.emplace_back(p, p + w * h);
            }
            drawnStraight = r.copiesDrawnStraight();
        }
        SDL_DestroyRenderer(sr);
        SDL_FreeSurface(out);
        return pictures;
    };
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888})
        for (auto [w, h] : {std::pair{200, 120}, {300, 180}, {320, 150}}) {
            ASSERT_TRUE(rt::drawsAsSdlDoes(format)) << "this SDL blends otherwise: nothing is drawn straight";
            std::size_t straight = 0, not_ = 0;
            const auto with = picture(w, h, format, true, straight), without = picture(w, h, format, false, not_);
            EXPECT_GT(straight, 0u);
            EXPECT_EQ(not_, 0u);
            ASSERT_EQ(with.size(), without.size());
            for (std::size_t k = 0; k < with.size(); ++k)
                for (std::size_t i = 0; i < with[k].size(); ++i)
                    ASSERT_EQ(with[k][i], without[k][i]) << SDL_GetPixelFormatName(format) << " " << w << "x" << h
                                                         << " picture " << k << " at (" << i % static_cast<std::size_t>(w)
                                                         << ", " << i / static_cast<std::size_t>(w) << ")";
        }
}

// The shell's first picture is the first that draws anything over the background.
TEST_F(RendererTest, ABareBackgroundIsNoPicture) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
    {
        rt::SdlRenderer r(sr, assets_, false);
        EXPECT_FALSE(r.showsPicture());
        r.begin(40, 30, rt::colours::black);
        r.end();
        EXPECT_FALSE(r.showsPicture()) << "the boot's black frame";
        r.begin(40, 30, rt::colours::black);
        r.sprite(spriteAt(10, 10));
        r.rect({.left = 0, .top = 0, .right = 40, .bottom = 30}, rt::colours::black, 1, false);
        r.end();
        EXPECT_FALSE(r.showsPicture()) << "all under a fade at black";
        for (int k = 0; k < 2; ++k) {  // drawn, then the same picture again (skipped)
            r.begin(40, 30, rt::colours::black);
            r.sprite(spriteAt(10, 10));
            r.end();
            EXPECT_TRUE(r.showsPicture());
        }
        EXPECT_EQ(r.framesSkipped(), 1u);
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(s);
}

TEST_F(RendererTest, AnUnchangedPictureIsNotDrawnAgain) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
    ASSERT_NE(sr, nullptr);
    {
        rt::SdlRenderer r(sr, assets_, false);
        auto frame = [&](double x, Colour bg) {
            r.begin(40, 30, bg);
            r.sprite(spriteAt(x, 10));
            r.rect({.left = 0, .top = 0, .right = 2, .bottom = 2}, kBlue, 1, false);
            r.end();
        };
        frame(10, kGrey);
        frame(10, kGrey);
        EXPECT_EQ(r.framesSkipped(), 1u);
        frame(11, kGrey);  // moved a pixel
        frame(11, rt::colours::black);  // other background
        EXPECT_EQ(r.framesDrawn(), 3u);
        r.invalidate();  // the window was covered and shown again
        frame(11, rt::colours::black);
        EXPECT_EQ(r.framesDrawn(), 4u);
        // What is on show is the last picture, skipped or not.
        frame(11, rt::colours::black);
        SDL_RenderFlush(sr);
        Uint8 red = 0, g = 0, b = 0;
        SDL_GetRGB(static_cast<Uint32*>(s->pixels)[10 * (s->pitch / 4) + 11], s->format, &red, &g, &b);
        EXPECT_EQ(red, 255);
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(s);
}

TEST_F(RendererTest, MissingOrBadFilesAreNamedAtPreloadAndSkippedWhileDrawing) {
    struct Case {
        const char* name;
        rt::SpriteInfo sprite;
        rt::FontInfo font;
        std::string mustName;
    };
    std::string missing = dir_.file("nothere.png");
    const std::vector<Case> cases = {
        {"missing sheet", {.name = "s_gone", .sheet = missing, .width = 4, .height = 4}, {}, missing},
        {"frames beyond the sheet", {.name = "s_long", .sheet = sheetPath_, .width = 4, .height = 4, .frames = 4}, {}, "s_long"},
        {"missing font", {}, {.name = "font9", .file = dir_.file("nofont.ttf"), .size = 12}, "nofont.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Manifest m;
        rt::SpriteId id;
        if (!c.sprite.name.empty()) id = m.addSprite(c.sprite);
        if (!c.font.name.empty()) m.addFont(c.font);
        rt::ScreenshotRenderer r(m, 16, 16);
        try {
            r.preload();
            ADD_FAILURE() << "preload accepted it";
        } catch (const rt::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustName), std::string::npos) << e.what();
        }
        // Mid-game the same fault draws nothing and does not throw.
        rt::ScreenshotRenderer lazy(m, 16, 16);
        lazy.begin(16, 16, kGrey);
        rt::SpriteDraw d;
        d.sprite = id;
        d.x = 8;
        d.y = 8;
        EXPECT_NO_THROW(lazy.sprite(d));
        rt::TextDraw t;
        t.font = rt::FontId(0);
        t.text = "X";
        EXPECT_NO_THROW(lazy.text(t));
        lazy.end();
        EXPECT_TRUE(sdltest::near(lazy.pixel(8, 8), kGrey));
    }
}

TEST_F(RendererTest, SheetsBecomeTexturesAFewAtATimeAndABrokenOneIsNamed) {
    std::string broken = dir_.file("broken.png");
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    rt::Manifest m;
    m.addSprite({.name = "s_good", .sheet = sheetPath_, .width = 4, .height = 4});
    m.addSprite({.name = "s_bad", .sheet = broken, .width = 4, .height = 4});
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
    ASSERT_NE(sr, nullptr);
    {
        // With a decoder that has not started, nothing is ready to become a texture.
        rt::SheetDecoder decoder(m, false);
        rt::SdlRenderer waiting(sr, m, false);
        waiting.useDecoder(&decoder);
        EXPECT_EQ(waiting.loadFinishedSheets(5), 0u);
        EXPECT_FALSE(waiting.allSheetsLoaded());
        // Without one, the renderer reads them itself, one a call, and names a broken one.
        rt::SdlRenderer r(sr, m, false);
        EXPECT_EQ(r.loadFinishedSheets(1), 1u);
        EXPECT_FALSE(r.allSheetsLoaded());
        try {
            r.loadFinishedSheets(1);
            ADD_FAILURE() << "a broken sheet was accepted";
        } catch (const rt::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find("broken.png"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(r.allSheetsLoaded()) << "the broken one is given up, not tried every frame";
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(s);
}

// A sheet whose file has not come yet (a browser page still downloading it): its sprites draw
// nothing and are counted, preload and the sheet-a-frame loading leave it, nothing is
// reported, and it is read and drawn once it has come.
TEST_F(RendererTest, ASheetNotYetArrivedDrawsNothingIsCountedAndIsReadOnceItComes) {
    rt::Manifest m;
    const rt::SpriteId id = m.addSprite({.name = "s_late", .sheet = sheetPath_, .width = 4, .height = 4});
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
    ASSERT_NE(sr, nullptr);
    {
        rt::SdlRenderer r(sr, m, false);
        bool arrived = false;
        std::vector<std::string> asked;
        r.setFileArrived([&](const std::string& file) {
            asked.push_back(file);
            return arrived;
        });
        EXPECT_NO_THROW(r.preload());
        EXPECT_EQ(r.loadFinishedSheets(1), 0u);
        EXPECT_FALSE(r.allSheetsLoaded());
        auto drawOnce = [&] {
            r.begin(16, 16, kGrey);
            rt::SpriteDraw d;
            d.sprite = id;
            d.x = 4;
            d.y = 4;
            r.sprite(d);
            r.end();
            const Uint32 v = static_cast<const Uint32*>(s->pixels)[5 * s->pitch / 4 + 5];
            Uint8 cr = 0, cg = 0, cb = 0;
            SDL_GetRGB(v, s->format, &cr, &cg, &cb);
            return cr > 200 && cg < 50 && cb < 50;  // the sprite's red
        };
        EXPECT_FALSE(drawOnce());
        EXPECT_EQ(r.absentDraws(), 1u);
        EXPECT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), sheetPath_);
        arrived = true;
        EXPECT_EQ(r.loadFinishedSheets(1), 1u);
        EXPECT_TRUE(r.allSheetsLoaded());
        EXPECT_TRUE(drawOnce()) << "the same picture as before, drawn now that its sheet is there";
        EXPECT_EQ(r.absentDraws(), 1u);
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(s);
}

TEST_F(RendererTest, ScreenshotFollowsTheViewSizeAndNamesAnUnwritablePath) {
    rt::ScreenshotRenderer r(assets_, 40, 30);
    r.begin(64, 48, kBlue);  // a room with a bigger view
    r.end();
    EXPECT_EQ(r.width(), 64);
    EXPECT_EQ(r.height(), 48);
    EXPECT_TRUE(sdltest::near(r.pixel(63, 47), kBlue));
    std::string bad = dir_.file("no/such/folder/shot.png");
    try {
        r.savePng(bad);
        ADD_FAILURE() << "wrote to a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
}

}  // namespace
