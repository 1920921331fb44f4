// The built asset set: every picture, sound and font the game names is in the manifest and
// loads, and the sizes, frames, origins and masks are the ones the game's rules count on.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rgba.hpp"
#include "runtime/assets.hpp"

namespace {

const std::string kAssets = VESK_ASSETS_DIR;

// Every sprite of the game: the pictures the rules name, and the kinds' own pictures.
const std::vector<std::string> kSprites = {
    // terrain
    "s_platform", "s_ground", "sendl", "sendr", "stendl", "stendr", "sblock", "s_slope0", "s_slope1", "s_slantl",
    "s_slantr", "s_oneway", "sbridge0", "sbridge1", "sbridge2", "stube",
    // moving platforms
    "s_platform_lr", "s_platform_ud", "s_platform_lr_start", "s_platform_path", "s_platform_fall",
    // the hero
    "s_charr", "s_charl", "s_charjumpr", "s_charjumpl", "s_charfirer", "s_charfirel", "s_charfirejumpr",
    "s_charfirejumpl", "s_chargrab", "s_charfiregrab", "s_chardie", "s_chardieend", "sfire",
    // the window's icon
    "sicon",
    // enemies
    "senemy1", "senemy2", "senemy1hall", "senemy2hall", "sturtlel", "sturtler", "sturtlelhall", "sturtlerhall",
    "sturtlesh", "sshell", "sturtleshb", "sboss", "sbossfire", "sfish", "sfish2",
    // what defeated walkers and turtles leave
    "senemy1flat", "senemy1hallflat", "senemy1out", "senemy1hallout", "senemy2out", "senemy2hallout", "sturtlelout",
    "sturtlerout", "sturtlelhallout", "sturtlerhallout", "sturtleshout",
    // pickups and blocks
    "scoin", "scoin2", "sstar", "spotionred", "spotiongreen", "spotion", "spotionoff", "sbrick", "scoinblock",
    "shidden", "sbrickfall", "ssensor", "ssensorhidden", "spiece", "spiece2", "sprite94",
    // fixtures
    "sfall1", "sfall2", "ssasso", "sfall3", "sjumper", "sfirecastle0", "sfirecastle1", "sfirecastle2",
    // the goal, the gate and markers
    "sflag0", "sflag1", "sflag2", "schain", "sbossview", "scollision", "scollisionenemy",
    // scenery
    "sbg0", "sbg1", "smoon", "smountains", "ssea", "shill0", "s_cloud0",
    // HUD, touch controls, pause menu
    "slives", "sheart", "sstars", "scoins", "sleft", "sright", "sjump", "sfiretouch", "spause", "scontinue",
    "srestart", "slevels2", "smenu2",
    // front end
    "strevolan", "sbricktrevolan", "slogo", "sstart", "slevels", "smenu", "smusic", "shalloween", "shalloclick",
    "smoregames", "scheats", "slevelicon", "sleveliconoff", "sstarlevel", "sstarleveloff", "sarrowl", "sarrowr",
    "ssinterst", "sfocus",
    // the adverts
    "sadvert", "sadbanner", "sadclose",
};

const std::vector<std::string> kSounds = {
    "sndjump", "sndcoin", "snd1up", "sndbrick", "sndhit", "sndhit1", "sndturtle", "sndturtle2",
    "sndshell", "sndfirechar", "sndfireboss", "sndflag", "sndvesk", "sndsuccess", "sndpotion", "sndjumper",
    "sndfall", "sndclick2", "sndtrevolan", "sndost", "sndost2",
};

const std::vector<std::string> kFonts = {"font0", "font1", "font2"};

// Markers and sensors are never seen; everything else must show something in every frame.
const std::set<std::string> kInvisible = {"ssensor", "ssensorhidden", "sbossview", "scollision", "scollisionenemy"};

const std::vector<std::string> kTerrain = {"s_platform", "s_ground", "sendl",    "sendr",    "stendl",
                                           "stendr",     "sblock",   "s_slope0", "s_slope1", "s_slantl",
                                           "s_slantr",   "s_oneway", "sbridge0", "sbridge1", "sbridge2"};
const std::vector<std::string> kMovingPlatforms = {"s_platform_lr", "s_platform_ud", "s_platform_lr_start",
                                                   "s_platform_path", "s_platform_fall"};
const std::vector<std::string> kHero = {"s_charr",         "s_charl",        "s_charjumpr", "s_charjumpl",
                                        "s_charfirer",     "s_charfirel",    "s_charfirejumpr",
                                        "s_charfirejumpl", "s_chargrab",     "s_charfiregrab", "s_chardie"};

class Assets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { manifest = std::make_unique<rt::Manifest>(rt::Manifest::load(kAssets + "/manifest.json")); }
    static void TearDownTestSuite() { manifest.reset(); }
    static const rt::SpriteInfo& sprite(const std::string& name) { return manifest->info(manifest->sprite(name)); }
    static bool hasSprite(const std::string& name) {
        for (const auto& s : manifest->sprites())
            if (s.name == name) return true;
        return false;
    }
    static std::unique_ptr<rt::Manifest> manifest;
};
std::unique_ptr<rt::Manifest> Assets::manifest;

using assettest::loadRgba;
using assettest::Surface;

bool anyOpaque(SDL_Surface* s, int x0, int y0, int w, int h) {
    const auto* px = static_cast<const std::uint8_t*>(s->pixels);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (px[y * s->pitch + x * 4 + 3] > 16) return true;
    return false;
}

TEST_F(Assets, EveryNamedSpriteSoundAndFontIsInTheManifestAndItsFileExists) {
    for (const auto& n : kSprites) EXPECT_TRUE(hasSprite(n)) << n;
    for (const auto& n : kSounds) EXPECT_TRUE(manifest->sound(n).valid()) << n;
    for (const auto& n : kFonts) EXPECT_TRUE(manifest->font(n).valid()) << n;
    EXPECT_TRUE(manifest->missingFiles().empty()) << ::testing::PrintToString(manifest->missingFiles());
}

// Every frame lies inside its sheet and, unless the picture is meant to be invisible, shows
// something: a sprite pointing at the wrong cell of an atlas is caught here.
TEST_F(Assets, EverySpriteFrameLoadsFromItsSheetAndShowsSomething) {
    std::map<std::string, Surface> sheets;
    for (const auto& s : manifest->sprites()) {
        auto& sheet = sheets[s.sheet];
        if (!sheet) sheet = loadRgba(s.sheet);
        ASSERT_TRUE(sheet) << s.name << ": " << s.sheet << ": " << IMG_GetError();
        ASSERT_LE(s.sheetX + s.frames * s.width, sheet->w) << s.name;
        ASSERT_LE(s.sheetY + s.height, sheet->h) << s.name;
        for (int f = 0; f < s.frames; ++f) {
            bool visible = anyOpaque(sheet.get(), s.sheetX + f * s.width, s.sheetY, s.width, s.height);
            EXPECT_EQ(visible, !kInvisible.count(s.name)) << s.name << " frame " << f;
        }
    }
}

TEST_F(Assets, MasksLieInsideTheirPictures) {
    for (const auto& s : manifest->sprites()) {
        EXPECT_GE(s.maskLeft, 0) << s.name;
        EXPECT_GE(s.maskTop, 0) << s.name;
        EXPECT_LE(s.maskRight, s.width) << s.name;
        EXPECT_LE(s.maskBottom, s.height) << s.name;
        EXPECT_LT(s.maskLeft, s.maskRight) << s.name;
        EXPECT_LT(s.maskTop, s.maskBottom) << s.name;
    }
}

// Frame 0 ordinary, 1 the boss levels' look, 2 the Halloween look.
TEST_F(Assets, TerrainTilesAreFortySquareAtTheTopLeftWithThreeLooks) {
    for (const auto& n : kTerrain) {
        const auto& s = sprite(n);
        EXPECT_EQ(s.width, 40) << n;
        EXPECT_EQ(s.height, 40) << n;
        EXPECT_EQ(s.originX, 0) << n;
        EXPECT_EQ(s.originY, 0) << n;
        EXPECT_EQ(s.frames, 3) << n;
    }
    // Autotiling assumes that all tiles share one mask, the whole tile.
    for (const char* n : {"s_platform", "s_ground", "sendl", "sendr", "stendl", "stendr", "sblock", "s_slope0", "s_slope1"}) {
        const auto& s = sprite(n);
        EXPECT_EQ(s.maskLeft, 0) << n;
        EXPECT_EQ(s.maskTop, 0) << n;
        EXPECT_EQ(s.maskRight, 40) << n;
        EXPECT_EQ(s.maskBottom, 40) << n;
    }
}

// Platforms carry and push the hero by half their sizes from their origins.
TEST_F(Assets, MovingPlatformsHaveThreeLooksAndTheirOriginAtTheCentre) {
    for (const auto& n : kMovingPlatforms) {
        const auto& s = sprite(n);
        EXPECT_EQ(s.frames, 3) << n;
        EXPECT_DOUBLE_EQ(s.originX, s.width / 2.0) << n;
        EXPECT_DOUBLE_EQ(s.originY, s.height / 2.0) << n;
        EXPECT_EQ(s.maskRight - s.maskLeft, s.width) << n;
        EXPECT_EQ(s.maskBottom - s.maskTop, s.height) << n;
    }
}

// The hero's origin is its centre (the left clamp, the fireball's start and the feet at
// y + height / 2 depend on it); every picture shares one size and one mask, so changing
// pictures never moves the hero into a wall; the feet stand on the mask's bottom row.
TEST_F(Assets, HeroPicturesShareOneCentredSizeAndMask) {
    const auto& ref = sprite("s_charr");
    for (const auto& n : kHero) {
        const auto& s = sprite(n);
        EXPECT_EQ(s.width, ref.width) << n;
        EXPECT_EQ(s.height, ref.height) << n;
        EXPECT_DOUBLE_EQ(s.originX, s.width / 2.0) << n;
        EXPECT_DOUBLE_EQ(s.originY, s.height / 2.0) << n;
        EXPECT_EQ(s.maskLeft, ref.maskLeft) << n;
        EXPECT_EQ(s.maskRight, ref.maskRight) << n;
        EXPECT_EQ(s.maskTop, ref.maskTop) << n;
        EXPECT_EQ(s.maskBottom, s.height) << n;
    }
    EXPECT_GE(sprite("s_charr").frames, 2);  // frame 1 is the falling pose
    EXPECT_GE(sprite("s_charl").frames, 2);
}

// A sensor made at (x, y + 39) under a block at (x, y), moved one pixel down, must reach the
// first row under the block (y + 40) across the block's width. The hidden block's sensor is
// made at (x + 10, y + 40), under the middle of a block that has no shape of its own.
TEST_F(Assets, BlockSensorsCoverTheUndersideOfTheirBlock) {
    {
        const auto& s = sprite("ssensor");
        const double top = 39 + 1 + s.maskTop - s.originY, bottom = 39 + 1 + s.maskBottom - s.originY;
        EXPECT_LE(top, 40);
        EXPECT_GT(bottom, 40);
        EXPECT_EQ(s.maskLeft - s.originX, 0);
        EXPECT_EQ(s.maskRight - s.originX, 40);
    }
    {
        const auto& s = sprite("ssensorhidden");
        const double left = 10 + s.maskLeft - s.originX, right = 10 + s.maskRight - s.originX;
        EXPECT_GE(left, 0);
        EXPECT_LE(right, 40);
        EXPECT_GE(right - left, 20);
        EXPECT_GE(40 + s.maskTop - s.originY, 40);
    }
    for (const char* block : {"spotion", "spotionoff", "sbrick", "scoinblock", "shidden", "sbrickfall"}) {
        const auto& s = sprite(block);
        EXPECT_EQ(s.width, 40) << block;
        EXPECT_EQ(s.height, 40) << block;
        EXPECT_EQ(s.originX, 0) << block;
        EXPECT_EQ(s.originY, 0) << block;
    }
}

// A released potion stands 40 above where it was made, one pixel above the top of its box:
// its mask must end there so that it walks off the box instead of turning at it.
TEST_F(Assets, ReleasedPotionsClearTheirBox) {
    for (const char* n : {"spotionred", "spotiongreen"}) {
        const auto& s = sprite(n);
        EXPECT_LE(s.maskBottom - s.originY, 1) << n;
        EXPECT_GT(s.maskBottom - s.originY, 0) << n;  // and it still stands on the box (test at y + 1)
    }
}

// The fire bar turns about its fixed end: the origin sits inside the bar's first square.
TEST_F(Assets, FireBarsTurnAboutTheirFixedEnd) {
    int lastWidth = 0;
    for (const char* n : {"sfirecastle0", "sfirecastle1", "sfirecastle2"}) {
        const auto& s = sprite(n);
        EXPECT_LE(s.originX, s.height) << n;
        EXPECT_DOUBLE_EQ(s.originY, s.height / 2.0) << n;
        EXPECT_GT(s.width, lastWidth) << n;
        lastWidth = s.width;
    }
}

// Pictures the rules give frames to: facings, pressed looks, the Halloween look.
TEST_F(Assets, PicturesHaveTheFramesTheirKindsUse) {
    const std::map<std::string, int> atLeast = {{"sboss", 2},   {"sshell", 2},  {"sturtleshb", 2}, {"shill0", 2},
                                                {"s_cloud0", 2}, {"sstart", 2}, {"slevels", 2},    {"smenu", 2}};
    for (const auto& [n, frames] : atLeast) EXPECT_GE(sprite(n).frames, frames) << n;
    const std::map<std::string, int> exactly = {{"sboss", 2}, {"sstart", 2}, {"slevels", 2}, {"smenu", 2}, {"sfocus", 4},
                                                {"ssinterst", 2}};
    for (const auto& [n, frames] : exactly) EXPECT_EQ(sprite(n).frames, frames) << n;
}

struct Wav {
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0, dataBytes = 0;
};

bool readWav(const std::string& path, Wav& w) {
    std::ifstream in(path, std::ios::binary);
    char head[12];
    if (!in.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
    char id[4];
    std::uint32_t size = 0;
    bool fmt = false;
    while (in.read(id, 4) && in.read(reinterpret_cast<char*>(&size), 4)) {
        if (std::memcmp(id, "fmt ", 4) == 0) {
            char f[16];
            if (size < 16 || !in.read(f, 16)) return false;
            std::memcpy(&w.format, f, 2);
            std::memcpy(&w.channels, f + 2, 2);
            std::memcpy(&w.rate, f + 4, 4);
            std::memcpy(&w.bits, f + 14, 2);
            in.seekg(size - 16, std::ios::cur);
            fmt = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            w.dataBytes = size;
            return fmt;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return false;
}

// Effects are 16-bit PCM WAV; music is Ogg Vorbis, streamed as it plays.
TEST_F(Assets, SoundsAreWavOrOggAndAsLongAsTheManifestSays) {
    for (const auto& s : manifest->sounds()) {
        double seconds = 0;
        if (s.music) {
            OggVorbis_File vf;
            ASSERT_EQ(ov_fopen(s.file.c_str(), &vf), 0) << s.name << ": " << s.file << " is not Ogg Vorbis";
            seconds = static_cast<double>(ov_pcm_total(&vf, -1)) / static_cast<double>(ov_info(&vf, -1)->rate);
            ov_clear(&vf);
        } else {
            Wav w;
            ASSERT_TRUE(readWav(s.file, w)) << s.name << ": " << s.file;
            EXPECT_EQ(w.format, 1) << s.name;
            EXPECT_EQ(w.bits, 16) << s.name;
            ASSERT_GT(w.rate, 0u);
            ASSERT_GT(w.channels, 0u);
            seconds = static_cast<double>(w.dataBytes) / (w.rate * w.channels * 2.0);
        }
        EXPECT_NEAR(seconds, s.seconds, 0.002) << s.name;
    }
    for (const char* n : {"sndost", "sndost2"}) {
        const auto& s = manifest->info(manifest->sound(n));
        EXPECT_TRUE(s.music) << n;
        EXPECT_GE(s.seconds, 30.0) << n;
    }
    for (const auto& s : manifest->sounds()) {
        if (s.name != "sndost" && s.name != "sndost2") {
            EXPECT_FALSE(s.music) << s.name;
        }
    }
}

TEST_F(Assets, FontsOpen) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    for (const auto& n : kFonts) {
        const auto& f = manifest->info(manifest->font(n));
        EXPECT_TRUE(std::filesystem::path(f.file).is_absolute()) << n;
        TTF_Font* font = TTF_OpenFont(f.file.c_str(), f.size);
        EXPECT_NE(font, nullptr) << n << ": " << f.file << ": " << TTF_GetError();
        if (font) TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST_F(Assets, TheWholeAssetSetIsUnderEightMegabytes) {
    std::uintmax_t total = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kAssets))
        if (e.is_regular_file()) total += e.file_size();
    EXPECT_LT(total, 8u * 1024u * 1024u);
}

}  // namespace
