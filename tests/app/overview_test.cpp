// The simulator's --overview: the whole room at the chosen scale, every tile shown (also
// those the camera never reached at the start), with the run's route traced over it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../assets/rgba.hpp"

namespace {

namespace fs = std::filesystem;

int runVesk(const std::string& args) {
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + VESK_BINARY + "' " + args +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
    int r, g, b;
};

Rgb at(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

bool isRoute(Rgb c) { return c.r > 200 && c.g < 60 && c.b > 90 && c.b < 150; }

TEST(Overview, TheWholeRoomAtItsScaleWithTheRouteOverIt) {
    const fs::path png = fs::temp_directory_path() / ("vesk_overview_" + std::to_string(::getpid()) + ".png");
    // The first level as it was first built, kept for this test with its replay.
    ASSERT_EQ(runVesk("--headless --map '" VESK_FIXTURES_DIR "/maps/first_levels/rlevel1.tmj' --frames 1410 --input '" VESK_FIXTURES_DIR
                      "/maps/first_levels/rlevel1.txt' --overview '" + png.string() + "' --overview-scale 0.25"),
              0);
    assettest::Surface s = assettest::loadRgba(png.string());
    fs::remove(png);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 1000);  // 4000 x 480 at a quarter
    EXPECT_EQ(s->h, 120);
    // The ground at the room's right end is drawn (its tiles wait for the camera in play).
    const Rgb sky = at(s.get(), 500, 5), ground = at(s.get(), 995, 115);
    EXPECT_FALSE(ground.r == sky.r && ground.g == sky.g && ground.b == sky.b);
    // The route starts at the hero (100, 370) and goes over the whole room.
    int routeColumns = 0;
    for (int x = 0; x < s->w; ++x)
        for (int y = 0; y < s->h; ++y)
            if (isRoute(at(s.get(), x, y))) {
                ++routeColumns;
                break;
            }
    EXPECT_GT(routeColumns, 850);
    bool nearStart = false;
    for (int x = 20; x <= 30; ++x)
        for (int y = 88; y <= 97; ++y) nearStart = nearStart || isRoute(at(s.get(), x, y));
    EXPECT_TRUE(nearStart);
}

bool isPaper(Rgb c) { return c.r == 32 && c.g == 32 && c.b == 40; }

// vesk-worldview: levels one under the other, each cut to its own room.
TEST(WorldView, EachLevelInABandOfItsOwnWithNothingSpillingOntoItsNeighbours) {
    const fs::path png = fs::temp_directory_path() / ("vesk_worldview_" + std::to_string(::getpid()) + ".png");
    const std::string dir = VESK_FIXTURES_DIR "/maps/first_levels/";
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy '") + VESK_WORLDVIEW + "' --assets '" VESK_ASSETS_DIR
                            "' --replays '" + dir + "' --scale 0.1 --out '" + png.string() + "' '" + dir + "rlevel1.tmj' '" + dir +
                            "rlevel2.tmj' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    assettest::Surface s = assettest::loadRgba(png.string());
    fs::remove(png);
    ASSERT_TRUE(s);
    // Level 1 (4000 x 480, with its replay) above level 2 (4800 x 480, none) at a tenth, beside
    // their numbers: a margin of 60 on the left and 8 on the right, bands of 48 between gaps of 8.
    EXPECT_EQ(s->w, 60 + 480 + 8);
    EXPECT_EQ(s->h, 8 + 48 + 8 + 48 + 8);
    // Past level 1's end its band is bare (the finish walk's route and whatever is drawn
    // outside the room are cut off), while level 2 goes on.
    for (int x = 60 + 402; x < 60 + 480; x += 7) {
        EXPECT_TRUE(isPaper(at(s.get(), x, 30))) << x;
        EXPECT_FALSE(isPaper(at(s.get(), x, 64 + 30))) << x;
    }
    // The ring where level 1's route starts, at the hero (100, 370), is not covered by the
    // sky of level 2, which reaches above its room.
    bool ring = false;
    for (int x = 62; x <= 78; ++x)
        for (int y = 37; y <= 53; ++y) ring = ring || isRoute(at(s.get(), x, y));
    EXPECT_TRUE(ring);
    // Level 2 has no replay, so no route.
    for (int x = 60; x < s->w; ++x)
        for (int y = 64; y < 112; ++y) ASSERT_FALSE(isRoute(at(s.get(), x, y))) << x << "," << y;
}

TEST(Overview, ItNeedsARoomAndAScaleThatFits) {
    EXPECT_EQ(runVesk("--headless --overview /tmp/x.png"), 2);
    EXPECT_EQ(runVesk("--headless --room rlevel1 --overview /tmp/x.png --overview-scale 9"), 2);
    EXPECT_EQ(runVesk("--room rlevel1 --overview /tmp/x.png"), 2) << "the simulator's option";
}

}  // namespace
