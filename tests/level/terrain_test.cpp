// Level rooms: autotiling, slope feet, slopes under the hero, reveal and cull of terrain,
// what the set-up does by level, and the check of a level's required contents.
#include <gtest/gtest.h>

#include <algorithm>

#include "../game/game_world.hpp"
#include "level/sky.hpp"
#include "level/level_setup.hpp"
#include "terrain/terrain.hpp"
#include "runtime/tiled.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// The tile at column 5, row 5 among neighbours drawn as three rows of three ("#" a tile,
// the centre always one).
struct AutotileCase {
    // Rows run top to bottom. Character col of row r lands on cell (4 + col, 4 + r), so the middle
    // character is cell (5, 5), the tile under test.
    const char* rows[3];
    const char* picture;
};

TEST(Autotile, PictureFollowsTheNeighbours) {
    // Read together, the cases give the rule. A tile above swaps the top pictures (s_platform,
    // stendl, stendr) for the inner ones (s_ground, sendl, sendr). A neighbour only on the right
    // gives the "l" end, one only on the left the "r" end. With neither side but a tile above or
    // below, it is the "r" end again, and sblock is left for a tile that touches nothing along an
    // edge.
    const AutotileCase cases[] = {
        {{"...", ".#.", "..."}, "sblock"},
        {{"#..", ".#.", "..."}, "sblock"},  // touched only diagonally
        {{"...", "###", "..."}, "s_platform"},  // a top tile between two keeps its picture
        {{"...", "##.", "..."}, "stendr"},
        {{"...", ".#.", ".#."}, "stendr"},
        {{"...", ".##", "..."}, "stendl"},
        {{".#.", ".##", "..."}, "sendl"},
        {{".#.", "##.", "..."}, "sendr"},
        {{".#.", "###", "..."}, "s_ground"},
        {{".#.", ".#.", "..."}, "sendr"},
    };
    for (const AutotileCase& c : cases) {
        GameWorld g;
        RoomBuilder b("rlevel3");
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                if (c.rows[r][col] == '#') b.tile(4 + col, 4 + r);
        g.start(b);
        // Cell (5, 5) starts at pixel 200, so 201 lies one pixel inside it and the lookup doesn't
        // hang on which tile owns a shared edge.
        rt::Instance* centre = g.world->instanceAt(g.kinds.id("o_platform"), 5 * 40 + 1, 5 * 40 + 1);
        ASSERT_NE(centre, nullptr);
        EXPECT_EQ(centre->sprite(), g.sprite(c.picture))
            << c.rows[0] << "/" << c.rows[1] << "/" << c.rows[2] << " should be " << c.picture;
    }
}

TEST(Autotile, SlopeFeetGetTheirPictures) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    // The tile under a slope is the one that changes: under slantr it becomes s_slope1, under
    // slantl s_slope0. Each has a plain neighbour on the high side of its slope.
    b.tile(5, 8, "o_platform_slantr").tile(5, 9).tile(6, 9);
    b.tile(10, 8, "o_platform_slantl").tile(10, 9).tile(9, 9);
    b.tile(14, 8, "o_platform_slantl");  // nothing below it
    g.start(b);
    rt::KindId terrain = g.kinds.id("o_platform_parent");
    auto spriteAt = [&](int col, int row) {
        // The centre of the cell, and not a slope (whose turned mask reaches below it).
        rt::SpriteId found;
        // Visiting the parent kind takes in slopes as well as plain tiles, which is how the slope
        // at (14, 8) is found. The row is matched on ystart, the row of placement, so a later
        // change of y doesn't matter. With no match, found stays invalid.
        g.world->each(terrain, [&](rt::Instance& i) {
            if (i.x == col * 40 && i.ystart == row * 40) found = i.sprite();
        });
        return found;
    };
    // An invalid id has no info to look up, so an empty cell reads "none" in the failure text.
    auto name = [&](rt::SpriteId id) { return id.valid() ? g.assets.info(id).name : std::string("none"); };
    EXPECT_EQ(name(spriteAt(5, 9)), "s_slope1");
    EXPECT_EQ(name(spriteAt(10, 9)), "s_slope0");
    EXPECT_EQ(name(spriteAt(14, 8)), "s_slantl");
}

TEST(Slopes, TheHeroWalksUpAndDownAHill) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    // Ground; a hill two tiles high from column 8 to 15.
    b.ground(0, 30).level(100);
    b.tile(8, 9, "o_platform_slantl").tile(9, 8, "o_platform_slantl").tile(9, 9);
    for (int c = 10; c <= 13; ++c) b.tile(c, 8).tile(c, 9);
    b.tile(14, 8, "o_platform_slantr").tile(14, 9).tile(15, 9, "o_platform_slantr");
    g.start(b);
    g.keyDown(rt::keys::right);
    // y grows downwards, so the highest point reached is the smallest y, and the start value must
    // be larger than any y in the room.
    double highest = 1e9;
    // The frame limit ends the walk if the hero gets stuck, so the check after the loop fails
    // instead of the test hanging.
    for (int i = 0; i < 300 && g.hero().x < 18 * 40; ++i) {
        g.frames(1);
        highest = std::min(highest, static_cast<double>(g.hero().y));
    }
    EXPECT_GT(g.hero().x, 18 * 40) << "stuck on the hill";
    // The hero's y is 30 above the surface it stands on: 320 - 30 = 290 on the plateau. Being near
    // it from both sides also rules out a hop over the top.
    EXPECT_NEAR(highest, 320 - 30, 1.0);  // walked over the plateau
    g.frames(30);
    EXPECT_NEAR(g.hero().y, vtest::kHeroOnGround, 1e-6);  // back on the ground below
}

TEST(TerrainReveal, TerrainRightOfTheCameraShowsWhenItsLeftEdgeEntersTheView) {
    GameWorld g;
    RoomBuilder b("rlevel3", 4000);
    b.tile(21, 5).tile(22, 5).tile(30, 5);  // x 840 (inside 0..854), 880 and 1200
    b.room.viewX = 0;
    g.start(b);
    auto alphaAt = [&](double x) {
        return g.world->instanceAt(g.kinds.id("o_platform"), x + 1, 201)->alpha;
    };
    // No frame is run between the start and these checks, so the first reveal belongs to the
    // set-up.
    EXPECT_EQ(alphaAt(840), 1);
    EXPECT_EQ(alphaAt(880), 0);
    EXPECT_EQ(alphaAt(1200), 0);
    // 26 + 854 = 880, so a tile exactly on the right edge counts as in view. The reveal needs a
    // frame to run after the view moves.
    g.world->view().x = 26;  // 880 is now at the view's right edge
    g.frames(1);
    EXPECT_EQ(alphaAt(880), 1);
    EXPECT_EQ(alphaAt(1200), 0);
}

TEST(TerrainReveal, TerrainLeftOfTheStartingCameraStaysHidden) {
    GameWorld g;
    RoomBuilder b("rlevel3", 4000);
    b.tile(2, 5).tile(12, 5);
    b.room.viewX = 300;
    g.start(b);
    g.frames(5);
    // The tile at x 80 is 220 behind the camera at 300: hidden, but still near enough not to be
    // culled, so the lookup finds it.
    EXPECT_EQ(g.world->instanceAt(g.kinds.id("o_platform"), 81, 201)->alpha, 0);
    EXPECT_EQ(g.world->instanceAt(g.kinds.id("o_platform"), 481, 201)->alpha, 1);
}

TEST(TerrainCull, FarBehindTheCameraIsDestroyedExceptNearTheRoomEnd) {
    // What counts is how far the camera is past the tile: 465 keeps it, 466 culls it (3546 - 3080
    // = 466). At x 3100 the tile stays even with the camera 5900 past it.
    struct Case {
        double tileX, cameraX;
        bool culled;
    };
    // Room 4000 wide: the last 900 pixels (x >= 3100) are never culled.
    for (Case c : {Case{0, 465, false}, Case{0, 466, true}, Case{3080, 3546, true}, Case{3100, 3600, false},
                   Case{3100, 9000, false}}) {
        GameWorld g;
        RoomBuilder b("rlevel3", 4000);
        b.place("o_platform", c.tileX, 200);
        g.start(b);
        // The view is moved only after the start, so the tile is set up with the starting camera
        // and the cull is left to the one frame that follows.
        g.world->view().x = c.cameraX;
        g.frames(1);
        EXPECT_EQ(g.world->count<vesk::GroundTile>() == 0, c.culled) << c.tileX << " with the camera at " << c.cameraX;
    }
}

TEST(LevelSetup, BannerBossLookAndMusicByLevel) {
    // Level 30 is the odd one: it has the boss look like 10 and 20, yet shows the banner as
    // ordinary levels do.
    struct Case {
        int level;
        bool banner;
        double backgroundBoss;
        double terrainFrame;
    };
    for (Case c : {Case{1, false, 0, 0}, Case{2, true, 0, 0}, Case{9, true, 0, 0}, Case{10, false, 1, 1},
                   Case{11, true, 0, 0}, Case{20, false, 1, 1}, Case{21, true, 0, 0}, Case{30, true, 1, 1}}) {
        GameWorld g;
        RoomBuilder b("rlevel" + std::to_string(c.level));
        b.ground(0, 5).place("obackground", 0, 0);
        g.start(b);
        EXPECT_EQ(g.ads.counters().bannerCalls > 0, c.banner) << "level " << c.level;
        if (c.banner) {
            EXPECT_EQ(g.ads.counters().bannerX, 0);
            EXPECT_EQ(g.ads.counters().bannerIndex, 0);
        }
        EXPECT_EQ(g.world->first<vesk::Sky>()->bossArena, c.backgroundBoss != 0) << "level " << c.level;
        EXPECT_EQ(g.world->first<vesk::GroundTile>()->frame, c.terrainFrame) << "level " << c.level;
        // Levels 10, 20 and 30 play sndost2, the others sndost. The two checks are opposites, so
        // exactly one of the tracks may be playing.
        bool boss = c.level % 10 == 0;
        EXPECT_EQ(g.audio.isPlaying(g.sound("sndost2")), boss) << "level " << c.level;
        EXPECT_EQ(g.audio.isPlaying(g.sound("sndost")), !boss) << "level " << c.level;
        // Every level creates the four touch controls.
        for (const char* k : {"oleft", "oright", "ojump", "ofiretouch"})
            EXPECT_EQ(g.world->count(g.kinds.id(k)), 1u) << k;
    }
}

TEST(LevelSetup, BossThemeIsNotRestartedAndPlaysOnIntoTheNextLevel) {
    GameWorld g;
    std::vector<rt::RoomDef> rooms;
    for (int level : {10, 11}) {
        RoomBuilder b("rlevel" + std::to_string(level));
        b.ground(0, 5);
        rooms.push_back(b.room);
    }
    g.start(std::move(rooms), "rlevel10");
    EXPECT_EQ(g.played("sndost2"), 1);
    // Each room change is followed by finishFrame, so the restart is carried through before the
    // next room is asked for.
    g.world->restartRoom();
    g.world->finishFrame();
    g.world->gotoRoom("rlevel11");
    g.world->finishFrame();
    // Entered on its own, level 11 plays sndost. Coming from level 10 it keeps sndost2, and a
    // count still at 1 shows that neither the restart nor the move began it anew.
    EXPECT_EQ(g.played("sndost2"), 1);
    EXPECT_TRUE(g.audio.isPlaying(g.sound("sndost2")));
}

TEST(LevelSetup, HalloweenLookExceptInBossLevels) {
    for (int level : {3, 10}) {
        GameWorld g;
        RoomBuilder b("rlevel" + std::to_string(level));
        b.ground(0, 5);
        std::vector<rt::RoomDef> rooms;
        rooms.push_back(b.room);
        g.start(std::move(rooms));
        // The holiday is set after the start, so the room has to be entered again for its tiles to
        // take their look from it.
        g.state().holiday = vesk::kHalloween;
        g.enter(b.room.name);
        // Frame 2 is the Halloween look and frame 1 the boss look, which wins in level 10 though
        // the holiday is set there too.
        EXPECT_EQ(g.world->first<vesk::GroundTile>()->frame, level == 10 ? 1 : 2) << "level " << level;
    }
}

TEST(RequiredContents, SaysWhatALevelLacks) {
    // An empty field name places a star without a number, which the check counts as star 0. The
    // room is always called rlevel1: which level's rules apply comes from the levelFacts passed
    // beside it, so one room can be judged as several levels.
    auto room = [](std::vector<std::pair<std::string, double>> stars, bool boss, int heroes = 1) {
        RoomBuilder b("rlevel1");
        b.place("controller", 0, 0).place("obackground", 0, 0).place("oflag0", 0, 0);
        for (int i = 0; i < heroes; ++i) b.place("o_char", 0, 0);
        for (auto& [field, n] : stars) {
            if (field.empty())
                b.place("ostar", 0, 0);
            else
                b.place("ostar", 0, 0, {{field, rt::Value(n)}});
        }
        if (boss) b.place("oboss", 0, 0).place("ochain", 0, 0).place("obossview", 0, 0);
        return b.room;
    };
    const std::vector<std::pair<std::string, double>> three = {{"", 0}, {"number", 1}, {"number", 2}};
    EXPECT_TRUE(vesk::missingContents(room(three, false), vesk::levelFacts(1)).empty());
    EXPECT_TRUE(vesk::missingContents(room(three, true), vesk::levelFacts(20)).empty());

    // Looks for a part of any line, so a room may lack other things too without upsetting the
    // check.
    auto says = [](const std::vector<std::string>& lines, const std::string& what) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(says(vesk::missingContents(room(three, false, 2), vesk::levelFacts(1)), "exactly one o_char, has 2"));
    EXPECT_TRUE(says(vesk::missingContents(room(three, false, 0), vesk::levelFacts(1)), "exactly one o_char, has 0"));
    EXPECT_TRUE(says(vesk::missingContents(room({{"", 0}, {"number", 1}}, false), vesk::levelFacts(1)), "has 0, 1"));
    EXPECT_TRUE(says(vesk::missingContents(room({{"", 0}, {"number", 1}, {"number", 1}}, false), vesk::levelFacts(1)), "has 0, 1, 1"));
    // Level 13 wants star 1 twice, so the three stars that complete level 1 fall short here, and
    // the four in the next check pass.
    EXPECT_TRUE(says(vesk::missingContents(room(three, false), vesk::levelFacts(13)), "0, 1, 1 and 2"));
    EXPECT_TRUE(vesk::missingContents(room({{"", 0}, {"number", 1}, {"number", 1}, {"number", 2}}, false), vesk::levelFacts(13)).empty());
    EXPECT_TRUE(says(vesk::missingContents(room(three, false), vesk::levelFacts(10)), "exactly one oboss"));
    EXPECT_TRUE(says(vesk::missingContents(room(three, false), vesk::levelFacts(30)), "exactly one obossview"));
}

TEST(RequiredContents, TheGamesLevelMapsAreCompleteAndInOrder) {
    GameWorld g;
    std::vector<rt::RoomDef> rooms = vesk::gameRooms(g.kinds, g.assets, VESK_SOURCE_DIR "/levels");
    std::vector<std::string> names;
    for (auto& r : rooms) names.push_back(r.name);
    // Must stop the test when it fails, as the next check reads nine names from the start of the
    // list.
    ASSERT_GE(names.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9),
              (std::vector<std::string>{"rinit", "rtrevolan", "rmenu", "rmenu1", "rmenu2", "rmenu3", "rmenu4",
                                        "rlevel1", "rlevel2"}));
}

TEST(RequiredContents, AnIncompleteMapIsAnErrorNamingTheFile) {
    GameWorld g;
    // A well-formed map whose only object is the hero, so it parses and fails only on its
    // contents.
    const std::string map = R"({"type":"map","orientation":"orthogonal","width":2,"height":2,"tilewidth":40,
        "tileheight":40,"infinite":false,"layers":[{"type":"objectgroup","name":"o","objects":[
        {"id":1,"type":"o_char","x":10,"y":10,"width":0,"height":0,"point":true}]}],"tilesets":[]})";
    // Parsing stays outside the try: an error here would fail the test rather than pass for the
    // one expected from mapRoom.
    rt::RoomDef r = rt::parseTiledMap(map, "fixtures/rlevel4.tmj", g.kinds, g.assets);
    try {
        g.game->mapRoom(r);
        FAIL() << "an incomplete level was accepted";
    } catch (const rt::MapError& e) {
        std::string what = e.what();
        // The message must name the file and both missing objects, so stopping at the first one
        // lacking is not enough.
        EXPECT_NE(what.find("rlevel4.tmj"), std::string::npos) << what;
        EXPECT_NE(what.find("controller"), std::string::npos) << what;
        EXPECT_NE(what.find("oflag0"), std::string::npos) << what;
    }
}

}  // namespace
