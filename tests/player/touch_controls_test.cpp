// The touch controls: their regions act as keys, and their buttons follow the view.
#include <gtest/gtest.h>

#include <algorithm>

#include "../game/game_world.hpp"
#include "player/touch_controls.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// Stands the hero at x 400 on flat ground, the starting point for the walking distances below, and
// hands back the caller's own world.
GameWorld& level(GameWorld& g) {
    RoomBuilder b("rlevel3");
    b.ground(0, 49).level(400);
    g.start(b);
    return g;
}

TEST(TouchControls, RegisterTheirRegionsOnTheView) {
    GameWorld g;
    level(g);
    const double W = 854, H = 480;
    // The numbers after the key are x, y, width and height: left covers x 0 to 140 and right 140
    // to 310, so they meet without overlapping. Several sizes run past the picture's edge, as left
    // does from y 330 to 570 in a height of 480.
    std::vector<rt::TouchRegion> want = {{rt::keys::left, 0, H - 150, 140, 240},
                                         {rt::keys::right, 140, H - 150, 170, 240},
                                         {rt::keys::up, W - 200, H - 100, W, H},
                                         {rt::keys::space, W - 200, H - 200, W, 90}};
    // Looked up by equality, so neither the order of registration nor further regions matter.
    for (const rt::TouchRegion& r : want) {
        const auto& have = g.world->input().touchRegions();
        EXPECT_NE(std::find(have.begin(), have.end(), r), have.end()) << "key " << r.key;
    }
    EXPECT_EQ(g.world->guiWidth(), W);
    EXPECT_EQ(g.world->guiHeight(), H);
}

TEST(TouchControls, ATouchIsAKeyHeldForAsLongAsItLasts) {
    GameWorld g;
    level(g);
    g.world->input().touchDown(1, 60, 430);  // the left button
    g.frames(10);
    EXPECT_NEAR(g.hero().x, 400 - 10 * 3.5, 1e-9);
    // The same touch has to let go of left as it takes right. Ten frames at 3.5 then win back the
    // 35 pixels lost, from 365 to 400.
    g.world->input().touchMove(1, 200, 430);  // slides onto the right button
    g.frames(10);
    EXPECT_NEAR(g.hero().x, 400, 1e-9);
    g.world->input().touchUp(1);
    g.world->input().touchDown(2, 800, 460);  // jump
    g.frames(1);
    EXPECT_EQ(g.hero().jumping, 1);
}

TEST(TouchControls, ButtonsFollowTheCameraAndTheFireButtonShowsWithThePower) {
    GameWorld g;
    level(g);
    g.world->view().x = 500;
    g.frames(2);  // the buttons follow xview, one frame behind the camera
    auto* jump = g.world->first<vesk::JumpButton>();
    auto* fire = g.world->first<vesk::FireButton>();
    // Buttons stand in room coordinates, so the camera's 500 is added: 500 + 854 - 160 = 1194.
    EXPECT_EQ(jump->x, 500 + 854 - 160);
    EXPECT_EQ(jump->y, 480 - 100);
    EXPECT_EQ(jump->alpha, 0.5);
    EXPECT_EQ(fire->alpha, 0);
    g.hero().firePower = true;
    g.frames(1);
    EXPECT_EQ(fire->alpha, 0.5);
    EXPECT_EQ(fire->x, 500 + 854 - 120);
}

}  // namespace
