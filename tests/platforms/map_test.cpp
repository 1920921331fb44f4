// Platforms drawn in a Tiled map: every kind placed as a point object, the path platforms on
// a closed polygon and an open polyline named path1 and path2; a path platform whose path
// the map lacks stops the game with a message naming the map.
#include <gtest/gtest.h>

#include "platform_world.hpp"
#include "runtime/snapshot.hpp"
#include "runtime/tiled.hpp"

namespace {

using namespace vtest;

TEST(PlatformMap, TheFixtureMapHoldsEveryKindAndItsPathsAndPlays) {
    GameWorld g;
    rt::RoomDef room = g.game->mapRoom(rt::loadTiledMap(VESK_FIXTURES_DIR "/maps/platforms.tmj", g.kinds, g.assets));
    ASSERT_EQ(room.paths.size(), 2u);
    g.start({std::move(room)}, "rplatforms");
    for (const char* kind : {"o_platform_lr", "o_platform_lr_start", "o_platform_ud", "o_platform_fall", "o_platform_path1",
                             "o_platform_path2", "ocollision", "ofall1", "ofall2", "ofall3", "ojumper", "ofirecastle"})
        EXPECT_GE(g.world->count(g.kinds.id(kind)), 1u) << kind;
    auto* loop = g.world->first<vesk::PathPlatform1>();
    auto* slope = g.world->first<vesk::PathPlatform2>();
    EXPECT_EQ(loop->pathLength, 2 * (300 + 120)) << "a polygon is closed: the way back counts";
    EXPECT_EQ(slope->pathLength, 250);
    g.frames(400);
    // Round the loop: 300 to the right, then 100 of the 120 down.
    EXPECT_NEAR(loop->x, 2300, 1e-6);
    EXPECT_NEAR(loop->y, 300, 1e-6);
    EXPECT_EQ(g.world->first<vesk::FireBar>()->sprite(), g.sprite("sfirecastle1")) << "len 1 from the map";
}

// A room that reads its map when it is entered lets its paths go when it is left; a snapshot
// restored there reads them again, and the path platforms go on along them.
TEST(PlatformMap, PathPlatformsFollowTheirPathsReadAgainForARestoredSnapshot) {
    GameWorld g;
    rt::RoomDef header = g.game->mapRoom(rt::loadTiledMap(VESK_FIXTURES_DIR "/maps/platforms.tmj", g.kinds, g.assets));
    header.instances.clear();
    header.paths.clear();
    header.loadContents = [&g](rt::RoomDef& r) {
        r = g.game->mapRoom(rt::loadTiledMap(VESK_FIXTURES_DIR "/maps/platforms.tmj", g.kinds, g.assets));
    };
    std::vector<rt::RoomDef> rooms;
    rooms.push_back(std::move(header));
    g.start(std::move(rooms), "rplatforms");
    g.frames(100);
    auto places = [&g] {
        std::vector<double> out;
        g.world->inspect([&](const rt::Instance& i) {
            if (i.is<vesk::PathPlatform1>() || i.is<vesk::PathPlatform2>()) {
                out.push_back(i.x);
                out.push_back(i.y);
            }
        });
        return out;
    };
    rt::Snapshot s = rt::Snapshot::take(*g.world);
    g.frames(300);
    const std::vector<double> straight = places();
    ASSERT_EQ(straight.size(), 4u);

    g.world->gotoRoom(vesk::kClosingRoom);
    g.world->finishFrame();
    const rt::RoomDef& room = g.world->rooms()[static_cast<std::size_t>(g.world->roomIndex("rplatforms"))];
    ASSERT_TRUE(room.paths.empty()) << "the room left let its paths go";
    s.restore(*g.world);
    EXPECT_EQ(room.paths.size(), 2u);
    g.frames(300);
    EXPECT_EQ(places(), straight);
}

TEST(PlatformMap, APathPlatformWithoutItsPathNamesTheMapAndThePath) {
    GameWorld g;
    RoomBuilder b("rlevel4");
    b.level().place("obackground", 0, 0).place("oflag0", 900, 400);
    for (int n = 0; n < 3; ++n) b.place("ostar", 300 + 100 * n, 200, {{"number", number(n)}});
    b.place("o_platform_path1", 400, 200).place("o_platform_path2", 600, 200);
    b.room.source = "levels/rlevel4.tmj";
    b.room.instances.back().where = "levels/rlevel4.tmj: object 12";
    b.room.paths.emplace_back("path1", std::vector<rt::PathPoint>{{400, 200}, {500, 200}}, false);
    try {
        g.game->mapRoom(b.room);
        FAIL() << "no error";
    } catch (const rt::MapError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("levels/rlevel4.tmj: object 12"), std::string::npos) << what;
        EXPECT_NE(what.find("\"path2\""), std::string::npos) << what;
    }
    b.room.paths.emplace_back("path2", std::vector<rt::PathPoint>{{600, 200}, {600, 100}}, false);
    EXPECT_NO_THROW(g.game->mapRoom(b.room));
}

}  // namespace
