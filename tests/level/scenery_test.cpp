// The scenery: the mountains' parallax at two camera positions and the rooms that get none,
// the sea's swell over a period, the sky's three looks, hills and clouds in both themes, and
// the drawing order behind the play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../game/game_world.hpp"
#include "ads/theme.hpp"
#include "level/scenery.hpp"
#include "level/sky.hpp"

namespace {

using vesk::Cloud;
using vesk::Hill;
using vesk::Mountains;
using vesk::Sea;
using vtest::GameWorld;
using vtest::RoomBuilder;
using Call = rt::RecordingRenderer::DrawCall;

// The pictures drawn of a sprite in the last frame, in view coordinates.
std::vector<rt::SpriteDraw> drawn(const GameWorld& g, const char* name) {
    std::vector<rt::SpriteDraw> out;
    for (const Call& c : g.renderer.callsOfType(Call::Type::Sprite))
        if (c.sprite.sprite == g.sprite(name)) out.push_back(c.sprite);
    return out;
}

// Enters the room as the menu would, with the theme given.
void enter(GameWorld& g, RoomBuilder b, bool halloween = false) {
    std::vector<rt::RoomDef> rooms;
    const std::string name = b.room.name;
    rooms.push_back(std::move(b.room));
    g.start(std::move(rooms));
    if (halloween) g.state().holiday = vesk::kHalloween;
    g.enter(name);
}

TEST(Mountains, ShiftLeftByATwentiethOfTheCamerasTravel) {
    // The camera's left edge at 0, 600 and 3000: stretch k stands at 1000 k - xview / 20 in the
    // room, drawn where it meets the view (854 wide).
    struct Case {
        double heroX, xview;
        std::vector<double> viewX;  // where the stretches meet the view, on the screen
    };
    const Case cases[] = {{100, 0, {0}}, {1027, 600, {-630, 370}}, {3427, 3000, {-150, 850}}};
    for (const Case& c : cases) {
        GameWorld g;
        RoomBuilder b("rlevel3", 8000);
        b.ground(0, 199).level(c.heroX);
        g.start(b);
        g.frames(2);  // the left edge follows the view a frame behind
        ASSERT_EQ(g.world->camera().leftEdge(), c.xview);
        std::vector<double> xs;
        for (const rt::SpriteDraw& d : drawn(g, "smountains")) {
            xs.push_back(d.x);
            EXPECT_EQ(d.y, 480) << "hung from the room's bottom edge";
        }
        EXPECT_EQ(xs, c.viewX) << "xview " << c.xview;
        const Mountains& m = *g.world->first<Mountains>();
        EXPECT_EQ(m.stretchX(0, c.xview), -0.05 * c.xview);
        EXPECT_EQ(m.y, 480);
    }
}

TEST(Mountains, StandBehindEveryLevelButThoseByTheSeaAndTheBossArenas) {
    struct Case {
        const char* room;
        int seaAt;  // -1 none; 0 placed before the controller; 1 after it
        bool mountains;
    };
    const Case cases[] = {{"rlevel3", -1, true}, {"rlevel3", 0, false}, {"rlevel3", 1, false},
                          {"rlevel10", -1, false}, {"rlevel20", 1, false}, {"rlevel30", -1, false}};
    for (const Case& c : cases) {
        GameWorld g;
        RoomBuilder b(c.room);
        if (c.seaAt == 0) b.place("osea", 400, 540);
        b.ground(0, 30).level();
        if (c.seaAt == 1) b.place("osea", 400, 540);
        g.start(b);
        g.frames(1);
        EXPECT_EQ(g.world->count<Mountains>(), c.mountains ? 1u : 0u) << c.room << " sea " << c.seaAt;
        EXPECT_EQ(drawn(g, "smountains").empty(), !c.mountains) << c.room;
    }
}

TEST(Sea, SwellsAFifthHigherAndBackOverAbout126Frames) {
    for (double placed : {1.0, 1.5}) {
        GameWorld g;
        RoomBuilder b("rlevel4");
        b.ground(0, 30).level().place("osea", 400, 540, {{"yscale", rt::Value(placed)}, {"xscale", rt::Value(2.0)}});
        g.start(b);
        const Sea& sea = *g.world->first<Sea>();
        double highest = placed, lowest = placed;
        int peak = 0;
        for (int frame = 1; frame <= 126; ++frame) {
            g.frames(1);
            if (sea.yscale() > highest) {
                highest = sea.yscale();
                peak = frame;
            }
            lowest = std::min(lowest, sea.yscale());
            EXPECT_EQ(sea.xscale(), 2);
        }
        EXPECT_EQ(peak, 63) << placed;
        EXPECT_NEAR(highest - placed, 0.2, 0.005) << placed;
        EXPECT_GE(lowest, placed - 1e-3) << placed << ": never lower than placed, to a hair";
        EXPECT_NEAR(sea.yscale(), placed, 0.002) << placed << ": back after a period";
        EXPECT_NEAR(sea.angle, 12.6, 1e-9);
        // Drawn as copies side by side, at the swollen height.
        const std::vector<rt::SpriteDraw> copies = drawn(g, "ssea");
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_EQ(copies[0].x, 400);
        EXPECT_EQ(copies[1].x, 800);
        EXPECT_EQ(copies[0].xscale, 1);
        EXPECT_EQ(copies[0].yscale, sea.yscale());
    }
}

TEST(Mountains, StandInTheMoonlightOnHalloweenInTheLevelsAsOnTheMenus) {
    struct Case {
        const char* room;
        bool halloween;
    };
    const Case cases[] = {{"rlevel3", false}, {"rlevel3", true}, {"rmenu", false}, {"rmenu", true}};
    for (const Case& c : cases) {
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 49).level();
        if (std::string(c.room) == "rlevel3") {
            enter(g, b, c.halloween);
        } else {
            g.start();
            if (c.halloween) g.state().holiday = vesk::kHalloween;
            g.enter(c.room);
        }
        g.frames(2);
        const std::vector<rt::SpriteDraw> mountains = drawn(g, "smountains");
        ASSERT_FALSE(mountains.empty()) << c.room;
        for (const rt::SpriteDraw& d : mountains)
            EXPECT_EQ(d.colour, c.halloween ? vesk::kMoonlit : rt::colours::white) << c.room << " " << c.halloween;
    }
}

TEST(Sky, HasThreeLooksAndTheNightColourOnHalloween) {
    struct Case {
        const char* room;
        bool halloween;
        const char* picture;
        double x, y;  // where it lands in the view
    };
    const Case cases[] = {
        {"rlevel3", false, "sbg0", 0, 480},         // hung from the room's bottom edge
        {"rlevel3", true, "smoon", 854 - 80, 100},  // near the view's top right
        {"rlevel10", false, "sbg1", 0, 0},          // from the view's top-left
        {"rlevel30", true, "sbg1", 0, 0},
    };
    for (const Case& c : cases) {
        GameWorld g;
        RoomBuilder b(c.room, 4000);
        b.ground(0, 99).level(1500).place("obackground", 0, 0);  // the camera has moved: the sky follows it
        enter(g, b, c.halloween);
        g.frames(2);
        ASSERT_GT(g.world->view().x, 1000);
        const std::vector<Call> calls = g.renderer.callsOfType(Call::Type::Sprite);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().sprite.sprite, g.sprite(c.picture)) << c.room << " " << c.halloween << ": backmost";
        EXPECT_EQ(calls.front().sprite.x, c.x) << c.room;
        EXPECT_EQ(calls.front().sprite.y, c.y) << c.room;
        for (const char* other : {"sbg0", "smoon", "sbg1"}) {
            if (std::string(other) != c.picture) {
                EXPECT_TRUE(drawn(g, other).empty()) << c.room << " " << other;
            }
        }
        const bool night = g.renderer.background() == vesk::Sky::kNight;
        EXPECT_EQ(night, c.halloween) << c.room;
    }
}

TEST(Scenery, HillsAndCloudsWearTheirHalloweenFramesAndCloudsAreSeeThrough) {
    for (bool halloween : {false, true}) {
        GameWorld g;
        RoomBuilder b("rlevel5");
        b.ground(0, 30).level().place("ohill0", 300, 400).place("o_cloud0", 400, 100);
        enter(g, b, halloween);
        g.frames(30);
        const Hill& hill = *g.world->first<Hill>();
        const Cloud& cloud = *g.world->first<Cloud>();
        EXPECT_EQ(hill.frame, halloween ? 1 : 0);
        EXPECT_EQ(cloud.frame, halloween ? 1 : 0);
        EXPECT_EQ(cloud.alpha, 0.7);
        ASSERT_EQ(drawn(g, "s_cloud0").size(), 1u);
        EXPECT_EQ(drawn(g, "s_cloud0")[0].alpha, 0.7);
    }
}

TEST(Scenery, StandsBehindThePlayInItsOrder) {
    GameWorld g;
    RoomBuilder b("rlevel5");
    // Placed in the reverse of their drawing order, in front of the hero and the terrain. A sea
    // made once the room stands leaves the mountains in place.
    b.level().place("ohill0", 300, 400).place("o_cloud0", 400, 100).place("obackground", 0, 0);
    b.ground(0, 30);
    g.start(b);
    g.world->create<Sea>(0, 540);
    g.frames(1);
    const std::vector<Call> calls = g.renderer.callsOfType(Call::Type::Sprite);
    auto firstOf = [&](const char* name) {
        auto it = std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.sprite.sprite == g.sprite(name); });
        EXPECT_NE(it, calls.end()) << name;
        return it - calls.begin();
    };
    const auto sky = firstOf("sbg0"), cloud = firstOf("s_cloud0"), mountains = firstOf("smountains"),
               hill = firstOf("shill0"), sea = firstOf("ssea");
    EXPECT_LT(sky, cloud);
    EXPECT_LT(cloud, mountains);
    EXPECT_LT(mountains, hill);
    EXPECT_LT(hill, sea);
    for (const char* play : {"s_charr", "stendl", "s_ground", "sendl", "stendr"}) {
        auto it = std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.sprite.sprite == g.sprite(play); });
        if (it != calls.end()) {
            EXPECT_LT(sea, it - calls.begin()) << play;
        }
    }
}

}  // namespace
