// The goal flag: the touch and the progress it saves, the banner and its coin bonus, the
// sign, and the finish walk into the next room.
#include <gtest/gtest.h>

#include "../game/game_world.hpp"
#include "ads/interstitial.hpp"
#include "level/goal_flag.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// The bonus is (520 - finaly) / 20, rounded, and never below 0. At 120 it is 400 / 20 = 20; at 510
// it is 0.5, which gives 1 where rounding halves to even would give 0; at 540 it is -1, which
// gives 0.
TEST(FlagBonus, OneCoinPer20PixelsAbove520) {
    struct Case {
        double finaly;
        int coins;
    };
    // An exact half rounds up.
    for (Case c : {Case{120, 20}, Case{500, 1}, Case{510, 1}, Case{490, 2}, Case{520, 0}, Case{540, 0},
                   Case{600, 0}, Case{140, 19}, Case{400, 6}}) {
        EXPECT_EQ(vesk::flagBonus(c.finaly), c.coins) << "finaly " << c.finaly;
    }
}

// A level whose pole stands at (600, poleY) on ground at y 400, with the hero placed so that
// it touches the pole with its feet `above` pixels above the pole's position.
struct FlagLevel {
    GameWorld g;
    double poleY;

    // The hero is 30 high, so its y is the pole's y less `above` less 30: with the pole at 400 and
    // 240 above, it starts at 130 with its feet at 160. At x 603 it overlaps the pole from the
    // first frame.
    explicit FlagLevel(double above, double pole = 400, std::string name = "rlevel5", int width = 1200,
                       bool nextRoom = true) {
        poleY = pole;
        RoomBuilder b(name, width);
        // Ground tiles are 40 wide, so a 1200 wide room takes tiles 0 to 29.
        b.ground(0, width / 40 - 1);
        b.place("controller", 0, 0).place("o_char", 603, pole - above - 30).place("oflag0", 600, pole);
        std::vector<rt::RoomDef> rooms;
        rooms.push_back(b.room);
        if (nextRoom) {
            // The following room is named after this one's level number plus 1. Without it the
            // finish walk has no next map to enter.
            RoomBuilder next("rlevel" + std::to_string(vesk::roomFacts(b.room, {}).level + 1));
            next.ground(0, 20).level();
            rooms.push_back(next.room);
        }
        g.start(std::move(rooms));
    }
    // Enters the level once more, so that its objects are made from the state a test has set since
    // the constructor ran. A fixture built with another room name has to pass that name here.
    void enter(const std::string& name = "rlevel5") { g.enter(name); }
    vesk::GoalBanner& banner() { return *g.world->first<vesk::GoalBanner>(); }
};

TEST(FlagTouch, SavesProgressFreezesTheHeroAndCountsTheCompletion) {
    FlagLevel f(0);
    GameWorld& g = f.g;
    // Stars are stored by level minus 1, so level 5 uses index 4, while its entry in `levels`
    // below is index 5.
    g.state().levelstars[4] = {0, 0, 1};  // star 2 from an earlier completion
    g.state().hiddenBlockFound = true;
    f.enter();
    // Set after the entry, because the controller starts from the saved {0, 0, 1}. Together with
    // that star all three are then taken.
    g.controller().stars[0] = 1;
    g.controller().stars[1] = 1;
    // Counted from after the entry: the touch may open the store once for all four values it
    // writes.
    int opens = g.memoryIni.opens();
    g.frames(1);
    vesk::Hero& h = g.hero();
    EXPECT_EQ(h.poleGrabbed, 1);
    EXPECT_EQ(h.spd, 0);
    EXPECT_EQ(h.grav, 0);
    EXPECT_EQ(h.vspd, 0);
    EXPECT_FALSE(h.solid);
    // The touch moves the hero from 603 to a fixed place 20 left of the pole.
    EXPECT_EQ(h.x, 600 - 20);
    EXPECT_EQ(h.sprite(), g.sprite("s_chargrab"));
    EXPECT_EQ(g.state().levels[5], 1);
    EXPECT_EQ(g.state().levelstars[4], (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(g.state().hiddenBlockFound, 0);
    EXPECT_EQ(g.state().completionsSinceAdvert, 1);
    EXPECT_EQ(g.world->first<vesk::InterstitialScheduler>()->eventsCounted, 1);
    EXPECT_EQ(g.played("sndflag"), 1);
    EXPECT_EQ(g.memoryIni.opens(), opens + 1);
    const auto& stats = g.memoryIni.files().at("veskstats.ini").at("stats");
    // The whole section is compared, so a value written beyond these four fails the test as well.
    EXPECT_EQ(stats, (rt::MemoryIniStore::Section{
                         {"levelstars[4,0]", "1"}, {"levelstars[4,1]", "1"}, {"levelstars[4,2]", "1"}, {"levels[5]", "1"}}));
    // Later touches change nothing.
    h.x = 603;
    // The hero is back on the pole for these frames, so a touch that was not limited to the first
    // would play, count and save again.
    g.frames(3);
    EXPECT_EQ(g.played("sndflag"), 1);
    EXPECT_EQ(g.state().completionsSinceAdvert, 1);
    EXPECT_EQ(g.memoryIni.opens(), opens + 1);
}

TEST(FlagTouch, AReplayWithFewerStarsWritesTheOldOnesBack) {
    FlagLevel f(0);
    GameWorld& g = f.g;
    // Stars are merged, not replaced: a star is written as 1 if it was saved before or is taken
    // now. Star 1 is neither, so it stays 0.
    g.state().levelstars[4] = {1, 0, 1};
    f.enter();
    g.controller().stars[0] = 0;  // as if not taken (the controller starts from the saved ones)
    g.controller().stars[2] = 0;
    g.frames(1);
    EXPECT_EQ(g.memoryIni.text("veskstats.ini", "stats", "levelstars[4,0]"), "1");
    EXPECT_EQ(g.memoryIni.text("veskstats.ini", "stats", "levelstars[4,1]"), "0");
    EXPECT_EQ(g.memoryIni.text("veskstats.ini", "stats", "levelstars[4,2]"), "1");
}

TEST(FlagTouch, WithTheFirePowerTheHeroGrabsAndWalksInItsFireLook) {
    FlagLevel f(0);
    GameWorld& g = f.g;
    f.enter();
    g.state().firePower = true;
    // The power is set after the level was entered, so the room is made again to get a hero that
    // starts with it. finishFrame carries the restart out before the next frame runs.
    g.world->restartRoom();
    g.world->finishFrame();
    g.frames(1);
    EXPECT_EQ(g.hero().sprite(), g.sprite("s_charfiregrab"));
    g.framesUntil([&] { return g.hero().walkingOff != 0; });
    g.frames(1);
    EXPECT_EQ(g.hero().sprite(), g.sprite("s_charfirer"));
}

TEST(FlagBanner, RisesToTheGrabOrStops260AboveThePole) {
    struct Case {
        double above;      // the hero's feet above the pole's position at the touch
        double finaly;     // where the banner stops
        int framesToSign;  // frames after the touch until the sign exists
        int bonus;
    };
    // The banner stops at the hero's feet but at most 260 above the pole, and rises 2 a frame. For
    // 240 above: 400 - 240 = 160, reached in 120 frames, and the sign comes one frame later. For
    // 300 above the limit gives 400 - 260 = 140, so 130 frames and one more. The bonus follows
    // from the stop: (520 - 160) / 20 = 18.
    for (Case c : {Case{240, 160, 121, 18}, Case{300, 140, 131, 19}, Case{0, 400, 1, 6}}) {
        FlagLevel f(c.above);
        GameWorld& g = f.g;
        f.enter();
        g.frames(1);
        EXPECT_EQ(f.banner().stopY, c.finaly) << "grab " << c.above << " above";
        int frames = g.framesUntil([&] { return g.world->count<vesk::GoalSign>() > 0; });
        EXPECT_EQ(frames, c.framesToSign) << "grab " << c.above << " above";
        EXPECT_LE(f.banner().y, c.finaly);
        // The last step may carry the banner past its stop, but by less than one step of 2.
        EXPECT_GT(f.banner().y, c.finaly - 2);
        EXPECT_EQ(g.state().coins, c.bonus) << "grab " << c.above << " above";
        g.frames(100);
        EXPECT_EQ(g.state().coins, c.bonus) << "paid once";
    }
}

TEST(FlagBanner, TheHundredthBonusCoinGivesALifeWithNoCap) {
    for (int lifes : {3, 99}) {
        FlagLevel f(240, 360);  // the banner stops at 120: 20 coins
        GameWorld& g = f.g;
        f.enter();
        // 90 coins and the bonus of 20 make 110. The hundred is exchanged for a life, 10 coins
        // stay, and the hearts are filled up to 3. Starting from 99 lives shows that the count
        // goes on to 100.
        g.state().coins = 90;
        g.state().hearts = 1;
        g.state().lives = lifes;
        g.frames(200);
        EXPECT_EQ(g.state().coins, 10);
        EXPECT_EQ(g.state().lives, lifes + 1);
        EXPECT_EQ(g.state().hearts, 3);
    }
}

TEST(FlagSign, FadesInOver50FramesAndPlaysItsSoundOnce) {
    FlagLevel f(0);
    GameWorld& g = f.g;
    f.enter();
    g.frames(2);  // the touch, then the banner (already at its stop) makes the sign
    ASSERT_EQ(g.world->count<vesk::GoalSign>(), 1u);
    EXPECT_EQ(g.world->first<vesk::GoalSign>()->alpha, 0);
    g.frames(50);
    EXPECT_NEAR(g.world->first<vesk::GoalSign>()->alpha, 1, 1e-9);
    // The sound does not come in the frame the sign becomes opaque but in the one after it. The 30
    // further frames show that staying opaque does not play it again.
    EXPECT_EQ(g.played("sndvesk"), 0);
    g.frames(1);
    EXPECT_EQ(g.played("sndvesk"), 1);
    g.frames(30);
    EXPECT_EQ(g.played("sndvesk"), 1);
}

TEST(FinishWalk, SlidesDownWalksOffAndEnters300FramesAfterLeavingTheRoom) {
    FlagLevel f(120);
    GameWorld& g = f.g;
    f.enter();
    g.frames(1);
    vesk::Hero& h = g.hero();
    double y = h.y;
    g.frames(1);
    // The slide goes down 2 a frame, so feet 120 above the ground take about 60 frames. The check
    // at the bottom allows one such step either way.
    EXPECT_EQ(h.y, y + 2);
    EXPECT_EQ(h.sprite(), g.sprite("s_chargrab"));
    g.framesUntil([&] { return h.walkingOff != 0; });
    EXPECT_NEAR(h.y + 30, 400, 2);  // feet at the ground
    double x = h.x;
    g.frames(1);
    EXPECT_EQ(h.x, x + 4);
    EXPECT_EQ(h.sprite(), g.sprite("s_charr"));
    // The countdown starts in the frame the hero passes the room's width plus its own.
    g.framesUntil([&] {
        // The room is 1200 wide and the hero 40. Until its x is past 1240 the wait must stay
        // untouched at 300.
        if (h.x > 1200 + 40) return true;
        EXPECT_EQ(h.walkOffWait, 300);
        return false;
    });
    EXPECT_EQ(h.walkOffWait, 299);
    // The frame that brought the wait from 300 to 299 has already run, so it is added to the
    // frames counted here.
    int frames = 1 + g.framesUntil([&] { return g.world->roomName() != "rlevel5"; });
    EXPECT_EQ(g.world->roomName(), "rlevel6");
    EXPECT_EQ(frames, 300);
}

TEST(FinishWalk, TheSecondCompletionShowsTheAdvertWhenTheWalkEnds) {
    for (int levelpass : {0, 1}) {
        FlagLevel f(0);
        GameWorld& g = f.g;
        g.net.set(false);  // shown whatever the connection
        f.enter();
        // The touch adds 1 to this count. From 0 it becomes 1 and no advert comes; from 1 it
        // becomes 2, which shows one at the end of the walk and starts again from 0.
        g.state().completionsSinceAdvert = levelpass;
        int shows = g.ads.counters().showsRequested;
        g.framesUntil([&] { return g.world->roomName() != "rlevel5"; });
        EXPECT_EQ(g.ads.counters().showsRequested - shows, levelpass == 1 ? 1 : 0);
        EXPECT_EQ(g.state().completionsSinceAdvert, levelpass == 1 ? 0 : 1);
        EXPECT_EQ(g.world->count<vesk::OfflineAdvert>(), 0u);
    }
}

TEST(FinishWalk, AfterTheLastLevelOrTheLastMapLeadsToTheClosingPage) {
    // Level 30 leads to the closing page although a room rlevel31 exists, and level 7 does so
    // because no rlevel8 exists. Either condition is enough by itself.
    for (auto [room, next] : {std::pair<std::string, bool>{"rlevel30", true}, {"rlevel7", false}}) {
        FlagLevel f(0, 400, room, 1200, next);
        GameWorld& g = f.g;
        f.enter(room);
        // The room name is copied under a plain name because not every compiler lets a lambda
        // capture a structured binding directly.
        g.framesUntil([&, r = room] { return g.world->roomName() != r; });
        EXPECT_EQ(g.world->roomName(), "rmenu4") << room;
    }
}

}  // namespace
