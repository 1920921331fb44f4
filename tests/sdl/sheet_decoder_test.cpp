// Sheets decoded ahead on worker threads reach the renderer whole, once, and errors name the file.
#include <gtest/gtest.h>

#include <SDL.h>

#include "runtime/sdl/sheet_decoder.hpp"
#include "sdl_test_util.hpp"

namespace {

// Builds a manifest of six readable sheets and one broken file, then takes each sheet by path. The
// order of taking is the reverse of the order of adding, so a pass can't depend on the workers
// finishing in the order they are asked.
TEST(SheetDecoder, HandsOutEachSheetOnceAndReportsBrokenOnes) {
    sdltest::ScratchDir dir("decoder");
    rt::Manifest m;
    for (int i = 0; i < 6; ++i) {
        std::string file = dir.file("sheet" + std::to_string(i) + ".png");
        // Widths run from 8 to 13, one per sheet, so the width alone shows below that the right
        // surface came back for a path.
        ASSERT_TRUE(sdltest::Picture(8 + i, 4, rt::colours::red).savePng(file));
        // Two sprites share each sheet: it is decoded once.
        m.addSprite({"a" + std::to_string(i), file, 0, 0, 4, 4, 1, 0, 0, 0, 0, 4, 4});
        m.addSprite({"b" + std::to_string(i), file, 4, 0, 4, 4, 1, 0, 0, 0, 0, 4, 4});
    }
    // The file exists but holds plain text, so the failure comes from decoding and not from a
    // missing file.
    std::string broken = dir.file("broken.png");
    { std::FILE* f = std::fopen(broken.c_str(), "wb"); std::fputs("not a picture", f); std::fclose(f); }
    m.addSprite({"c", broken, 0, 0, 4, 4, 1, 0, 0, 0, 0, 4, 4});

    rt::SheetDecoder decoder(m);
    std::string error;
    for (int i = 5; i >= 0; --i) {
        SDL_Surface* s = decoder.take(dir.file("sheet" + std::to_string(i) + ".png"), error);
        ASSERT_NE(s, nullptr) << error;
        EXPECT_EQ(s->w, 8 + i);
        // The taken surface belongs to the caller, who has to free it.
        SDL_FreeSurface(s);
        // A second take gives null even though two sprites name the sheet: the surface is handed
        // out per file, not per sprite.
        EXPECT_EQ(decoder.take(dir.file("sheet" + std::to_string(i) + ".png"), error), nullptr) << "only once";
    }
    EXPECT_EQ(decoder.take(broken, error), nullptr);
    EXPECT_FALSE(error.empty());
    // No sprite in the manifest names this path, and asking for it gives null instead of waiting.
    EXPECT_EQ(decoder.take(dir.file("unknown.png"), error), nullptr);
}

TEST(SheetDecoder, WaitsToBeStartedAndDecodesASheetAskedForMeanwhileAtOnce) {
    sdltest::ScratchDir dir("decoder_later");
    rt::Manifest m;
    for (int i = 0; i < 4; ++i) {
        std::string file = dir.file("sheet" + std::to_string(i) + ".png");
        // Widths are 40, 32, 24 and 16, so sheet2 is recognised by 40 - 8 * 2 = 24.
        ASSERT_TRUE(sdltest::Picture(40 - 8 * i, 4, rt::colours::red).savePng(file));
        m.addSprite({"a" + std::to_string(i), file, 0, 0, 4, 4, 1, 0, 0, 0, 0, 4, 4});
    }
    // Passing false holds the workers back, which makes the empty list checked next certain and
    // not a matter of timing.
    rt::SheetDecoder decoder(m, false);
    EXPECT_TRUE(decoder.finished().empty()) << "nothing is decoded before it is started or asked";
    std::string error;
    SDL_Surface* s = decoder.take(dir.file("sheet2.png"), error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->w, 24);
    SDL_FreeSurface(s);
    // Asking set the workers going on the rest; each is handed out once, whole.
    for (int i : {0, 1, 3}) {
        SDL_Surface* t = decoder.take(dir.file("sheet" + std::to_string(i) + ".png"), error);
        ASSERT_NE(t, nullptr) << error;
        EXPECT_EQ(t->w, 40 - 8 * i);
        SDL_FreeSurface(t);
    }
    // All four sheets have been taken by now, so none is left waiting in the finished list either.
    EXPECT_TRUE(decoder.allTaken());
    EXPECT_TRUE(decoder.finished().empty());
}

}  // namespace
