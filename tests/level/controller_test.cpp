// The level controller: the camera, the saved stars, the death freeze and the death stage,
// and the advert cadence it owns with ointerst.
#include <gtest/gtest.h>

#include "../game/game_world.hpp"
#include "ads/interstitial.hpp"
#include "terrain/terrain.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

using vtest::flatLevel;

// A flat level 3000 wide.
RoomBuilder wideLevel() { return flatLevel({.width = 3000}); }

// Walks right, then left, then right again to the end. At hero x 800 the view's left edge is 800 -
// 427 = 373, and walking back leaves it there.
TEST(Camera, FollowsTheHeroForwardOnlyAndStopsAtTheRoomEnd) {
    GameWorld g;
    g.start(flatLevel());
    g.keyDown(rt::keys::right);
    g.frames(200);  // 100 + 200 * 3.5 = 800
    // Half of the 854 wide view is 427. The camera keeps the hero in the middle until the room's
    // end stops it.
    const double half = g.world->view().w / 2;
    EXPECT_NEAR(g.world->view().x, g.hero().x - half, 1e-9);
    g.keyUp(rt::keys::right);
    g.keyDown(rt::keys::left);
    double camera = g.world->view().x;
    g.frames(100);
    EXPECT_EQ(g.world->view().x, camera);
    EXPECT_EQ(g.controller().xview(), camera);
    EXPECT_GE(g.hero().x, camera + 20 - 3.5);  // held at the left edge
    g.keyUp(rt::keys::left);
    g.keyDown(rt::keys::right);
    // 400 frames are up to 1400 pixels, enough to take the hero past 2000 - 427 = 1573, where the
    // view reaches the room's end. From there the camera stays at 2000 - 854 = 1146 while the hero
    // walks on.
    g.frames(400);
    EXPECT_EQ(g.world->view().x, 2000 - g.world->view().w);
}

TEST(Camera, XviewFollowsTheCameraOneFrameBehind) {
    GameWorld g;
    g.start(wideLevel());
    // The hero is set down by hand, so the camera jumps from 0 to 573 in one frame. That makes the
    // delay of xview visible: it still holds the old 0 after that frame and takes 573 in the next.
    g.hero().x = 1000;
    g.frames(1);
    EXPECT_EQ(g.world->view().x, 1000 - 427 + 3.5 * 0);
    EXPECT_EQ(g.controller().xview(), 0);
    g.frames(1);
    EXPECT_EQ(g.controller().xview(), 1000 - 427);
}

TEST(Controller, StartsWithTheSavedStarsOfItsLevel) {
    GameWorld g;
    std::vector<rt::RoomDef> rooms;
    rooms.push_back(wideLevel().room);
    // The room is started before the stars are written, then entered again below. The controller
    // reads the saved stars when it is made, so one made earlier would not see them.
    g.start(std::move(rooms));
    g.state().levelstars[2] = {1, 0, 1};
    // The stars of level n stand at index n - 1, so level 3 reads index 2. The different pattern
    // at index 3 shows up a lookup that is off by one.
    g.state().levelstars[3] = {0, 1, 0};
    g.enter("rlevel3");
    EXPECT_EQ(std::vector<double>(g.controller().stars, g.controller().stars + 3), (std::vector<double>{1, 0, 1}));
}

TEST(DeathSequence, AHurtDeathHopsFallsThroughEverythingThenShowsTheMenu) {
    GameWorld g;
    g.start(wideLevel());
    g.frames(2);
    g.state().hearts = 0;  // as a heart hit would leave it
    g.frames(1);
    vesk::Hero& h = g.hero();
    EXPECT_EQ(h.dying, 1);
    EXPECT_EQ(h.spd, 0);
    EXPECT_EQ(h.gravity, 0.2) << "the dying hero's gravity";
    // The hero stands at y 370. The hop sets an upward speed of 7 and the first frame's gravity
    // takes 0.2 of it, so it moves to 363.2.
    EXPECT_NEAR(h.y, 370 - 7 + 0.2, 1e-9);  // the hop, by automatic motion
    EXPECT_EQ(g.controller().death, vesk::LevelController::DeathStage::Falling);
    // The ground stops being solid when the death starts; otherwise the hero would land on it
    // again and never get below the room.
    EXPECT_FALSE(g.world->first<vesk::GroundTile>()->solid);
    int frames = 1;
    while (g.controller().death == vesk::LevelController::DeathStage::Falling && frames < 1000) {
        // The menu is due once the hero is 100 below the 480 high room. From the hop of 7 with
        // gravity 0.2 it falls about 11.5 a frame there, so a margin of 20 covers the last step.
        EXPECT_LE(h.y, 480 + 100 + 20) << "the menu came late";
        g.frames(1);
        ++frames;
    }
    EXPECT_EQ(g.controller().death, vesk::LevelController::DeathStage::MenuShown);
    EXPECT_GT(h.y, 580);
    // One death counts as one event, and a single event brings no advert yet.
    EXPECT_EQ(g.world->first<vesk::InterstitialScheduler>()->eventsCounted, 1);
}

TEST(DeathSequence, APitDeathHasNoHop) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.level(100, 200);  // no ground at all
    g.start(b);
    // The condition returns before it stores y in the frame the stage changes, so lastY keeps the
    // height of the last frame still played. A hop would make the next y smaller than that.
    double lastY = 0;
    g.framesUntil([&] {
        if (g.controller().death != vesk::LevelController::DeathStage::Playing) return true;
        lastY = g.hero().y;
        return false;
    });
    EXPECT_GT(g.hero().y, lastY);  // still falling, no hop
    g.framesUntil([&] { return g.controller().death != vesk::LevelController::DeathStage::Falling; });
    EXPECT_GT(g.hero().y, 580);
}

TEST(DeathSequence, EverySecondDeathOrCompletionBringsAnAdvertOrThePlaceholder) {
    for (bool online : {true, false}) {
        GameWorld g;
        g.net.set(online);
        g.start(wideLevel());
        vesk::InterstitialScheduler* counter = g.world->first<vesk::InterstitialScheduler>();
        // With one event already counted, this death is the second. It uses up the pair, so the
        // counter is back at 0 when the menu shows.
        counter->eventsCounted = 1;  // one completion or death before
        // Read after the start, so that shows asked for while the level was entered are not
        // counted.
        int showsBefore = g.ads.counters().showsRequested;
        g.state().hearts = 0;
        g.framesUntil([&] { return g.controller().death == vesk::LevelController::DeathStage::MenuShown; });
        EXPECT_EQ(counter->eventsCounted, 0);
        if (online) {
            EXPECT_EQ(g.ads.counters().showsRequested, showsBefore + 1);
            EXPECT_EQ(g.world->count<vesk::OfflineAdvert>(), 0u);
            continue;
        }
        EXPECT_EQ(g.ads.counters().showsRequested, showsBefore);
        vesk::OfflineAdvert* p = g.world->first<vesk::OfflineAdvert>();
        ASSERT_NE(p, nullptr);
        // At the room's centre, which is not the view's.
        EXPECT_EQ(p->xstart, 1500);
        EXPECT_EQ(p->ystart, 240);
        // The placeholder stands at room x 1500. With the view's left edge at 1200 it appears at
        // screen x 300, which is where the presses below go.
        g.world->view().x = 1200;
        auto press = [&] {
            g.world->input().mouseDown(300, 240);
            g.world->input().mouseUp(300, 240);
            g.frames(1);
        };
        // The first press comes too early and leaves the placeholder standing. After 130 more
        // frames the same press removes it.
        press();
        EXPECT_EQ(g.world->count<vesk::OfflineAdvert>(), 1u);
        g.frames(130);
        press();
        EXPECT_EQ(g.world->count<vesk::OfflineAdvert>(), 0u);
    }
}

TEST(Controller, AtTheStartOfALevelLoadsAnAdvertAndShowsOneWhenTwoArePending) {
    GameWorld g;
    std::vector<rt::RoomDef> rooms;
    rooms.push_back(wideLevel().room);
    g.start(std::move(rooms));
    // Both counts are taken after the first start, which enters a level too. The differences below
    // belong to the second entry alone.
    int loads = g.ads.counters().loadsRequested, shows = g.ads.counters().showsRequested;
    // The scheduler outlives the change of room, so the two events set here are still pending when
    // the level is entered. Showing the advert sets them back to 0.
    g.world->first<vesk::InterstitialScheduler>()->eventsCounted = 2;
    g.enter("rlevel3");
    EXPECT_EQ(g.ads.counters().loadsRequested, loads + 1);
    EXPECT_EQ(g.ads.counters().showsRequested, shows + 1);
    EXPECT_EQ(g.world->first<vesk::InterstitialScheduler>()->eventsCounted, 0);
}

TEST(Controller, TheOpenedGateGivesTheHeroItsSpeedBack) {
    GameWorld g;
    g.start(wideLevel());
    // Speed and gravity are taken away by hand, as the hero would stand in a boss stage. One frame
    // in GateUp gives back 4 and 0.4 and moves on to Over, so it is done once.
    g.hero().spd = 0;
    g.hero().grav = 0;
    g.controller().bossStage = vesk::LevelController::BossStage::GateUp;
    g.frames(1);
    EXPECT_EQ(g.hero().spd, 4);
    EXPECT_EQ(g.hero().grav, 0.4);
    EXPECT_EQ(g.controller().bossStage, vesk::LevelController::BossStage::Over);
}

}  // namespace
