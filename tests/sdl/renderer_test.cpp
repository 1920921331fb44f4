// The SDL renderer, drawn in software into a screenshot and checked pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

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
