// The advert cadences played through the simulator on three tiny levels
// (tests/fixtures/ads/levels): right held reaches the goal flag, left held falls into the
// pit. The house advert covers the game while it shows: the level behind it pauses, and the
// keys and taps are the advert's until a tap on its close button or the back key.
#include <gtest/gtest.h>

#include <string>

#include "../game/simulator_run.hpp"

namespace {

using vtest::Played;
using vtest::Script;

constexpr int kBack = 8, kLeft = 37, kRight = 39;
constexpr double kCloseX = 820, kCloseY = 34;           // the advert's close button
constexpr double kRestartX = 427, kRestartY = 340;      // the death menu's restart button
constexpr double kRoomCentreX = 480, kRoomCentreY = 240;  // of the fixture levels (960 x 480)

const std::string kLevels = "--levels '" VESK_FIXTURES_DIR "/ads/levels' --room rlevel1";
const std::string kTrace =
    "ointerst.times,global.levelpass,ads.status,ads.shows,ads.shown,opause.pause,controller.restart,"
    "osinterst.count,osinterst.x,osinterst.y,global.lifes";

// The frames the fixture levels take: with right held from frame 0 the flag is touched at
// frame 45, and rlevel2 and rlevel3 start at frames 520 and 1041 (a flag, a finish walk and
// 300 frames each); left held from frame F brings the death menu at F + 56.
constexpr long kFlagTouched = 45;
constexpr long kSecondLevel = 520, kThirdLevel = 1041;
constexpr long kDeathMenu = 56;

long roomStart(const Played& r, const char* room, long from = 0) { return r.firstWhere("room", room, from); }

TEST(AdvertCadence, TwoCompletionsInARow) {
    Script s;
    s.hold(0, kRight);
    const long third = kThirdLevel;
    s.key(third + 10, kBack)    // closes the advert: the game does not see it
        .key(third + 20, kBack);  // now the back key continues from the pause menu
    Played r = vtest::runSimulator(kLevels, s, third + 30, kTrace);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const long second = roomStart(r, "rlevel2");
    ASSERT_EQ(roomStart(r, "rlevel3"), third);

    // The first completion counts once in each counter and shows nothing.
    EXPECT_EQ(r.at(kFlagTouched)["ointerst.times"], 1);
    EXPECT_EQ(r.at(kFlagTouched)["global.levelpass"], 1);
    EXPECT_EQ(r.at(second)["ads.shows"], 0);
    EXPECT_EQ(r.at(second)["ointerst.times"], 1) << "the next level's controller has nothing due";
    EXPECT_EQ(r.at(third - 1)["global.levelpass"], 2);
    EXPECT_EQ(r.at(third - 1)["ointerst.times"], 2);
    // The end of the second finish walk shows the advert, and the next controller asks again.
    EXPECT_EQ(r.at(third)["ads.shows"], 2);
    EXPECT_EQ(r.at(third)["ads.shown"], 1);
    EXPECT_EQ(r.at(third)["ads.status"], "Showing");
    EXPECT_EQ(r.at(third)["global.levelpass"], 0);
    EXPECT_EQ(r.at(third)["ointerst.times"], 0);
    EXPECT_EQ(r.at(third)["osinterst.count"], 0);
    // Behind the advert the level has gone out of focus, so it paused.
    EXPECT_EQ(r.at(third + 1)["opause.pause"], 1);
    EXPECT_EQ(r.at(third + 10)["ads.status"], "Not loaded");
    EXPECT_EQ(r.at(third + 10)["opause.pause"], 1);
    EXPECT_EQ(r.at(third + 20)["opause.pause"], 0);
}

TEST(AdvertCadence, CompletionDeathRestartCompletion) {
    Script s;
    s.hold(0, kRight).release(100, kRight);  // the first flag; the finish walk goes on by itself
    const long second = kSecondLevel;
    const long menu = second + 10 + kDeathMenu;  // left held ten frames in
    s.hold(second + 10, kLeft)
        .tap(menu + 14, kCloseX, kCloseY)
        .tap(menu + 24, kRestartX, kRestartY)
        .hold(menu + 34, kRight);
    Played r = vtest::runSimulator(kLevels, s, menu + 34 + kSecondLevel + 20, kTrace);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(roomStart(r, "rlevel2"), second);
    ASSERT_EQ(r.firstWhere("controller.restart", 2), menu);

    // The death is the second event: its menu comes with the advert.
    EXPECT_EQ(r.at(menu - 1)["ointerst.times"], 1);
    EXPECT_EQ(r.at(menu)["ads.shows"], 1);
    EXPECT_EQ(r.at(menu)["ads.status"], "Showing");
    EXPECT_EQ(r.at(menu)["ointerst.times"], 0);
    EXPECT_EQ(r.at(menu + 15)["ads.status"], "Not loaded") << "closed by its button";
    EXPECT_EQ(r.at(menu + 25)["room"], "rlevel2");
    EXPECT_EQ(r.at(menu + 25)["controller.restart"], 0) << "the restart";
    EXPECT_EQ(r.at(menu + 25)["global.lifes"], 2);
    EXPECT_EQ(r.at(menu + 25)["ads.shows"], 1) << "nothing due at the restart";

    // The second completion's walk end brings another; the next level starts with one event.
    const long third = roomStart(r, "rlevel3");
    ASSERT_GT(third, 0);
    EXPECT_EQ(r.at(third - 1)["global.levelpass"], 2);
    EXPECT_EQ(r.at(third)["global.levelpass"], 0);
    EXPECT_EQ(r.at(third)["ads.shows"], 2);
    EXPECT_EQ(r.at(third)["ads.shown"], 2);
    EXPECT_EQ(r.at(third)["ointerst.times"], 1);
    EXPECT_EQ(r.at(third + 5)["ads.shows"], 2) << "and nothing more";
}

TEST(AdvertCadence, TwoDeathsOfflineBringThePlaceholderAtTheRoomsCentre) {
    Script s;
    s.hold(0, kLeft).tap(90, kRestartX, kRestartY).release(92, kLeft).hold(100, kLeft);
    const long menu = 100 + kDeathMenu;
    // A press in its first 120 frames does nothing; after that one removes it.
    s.tap(menu + 60, kRoomCentreX, kRoomCentreY).tap(menu + 125, kRoomCentreX, kRoomCentreY);
    Played r = vtest::runSimulator("--offline " + kLevels, s, menu + 140, kTrace + ",osinterst.timer,osinterst.frame");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.firstWhere("controller.restart", 2), kDeathMenu);
    ASSERT_EQ(r.firstWhere("controller.restart", 2, 100), menu);

    EXPECT_EQ(r.at(kDeathMenu)["osinterst.count"], 0) << "the first death shows nothing";
    EXPECT_EQ(r.at(kDeathMenu)["ointerst.times"], 1);
    EXPECT_EQ(r.at(menu)["osinterst.count"], 1);
    EXPECT_EQ(r.at(menu)["osinterst.x"], kRoomCentreX) << "the room's centre, not the view's";
    EXPECT_EQ(r.at(menu)["osinterst.y"], kRoomCentreY);
    EXPECT_EQ(r.at(menu)["ointerst.times"], 0);
    EXPECT_EQ(r.at(menu)["osinterst.frame"], 0);
    EXPECT_EQ(r.at(menu + 60)["osinterst.count"], 1);
    EXPECT_EQ(r.at(menu + 120)["osinterst.timer"], 0);
    EXPECT_EQ(r.at(menu + 120)["osinterst.frame"], 1) << "its close button shows";
    EXPECT_EQ(r.at(menu + 124)["osinterst.count"], 1);
    EXPECT_EQ(r.at(menu + 125)["osinterst.count"], 0);
    // Offline, the service was never asked to show, and the placeholder paused nothing.
    for (long f : {kDeathMenu, menu, menu + 125}) {
        EXPECT_EQ(r.at(f)["ads.shows"], 0) << f;
        EXPECT_EQ(r.at(f)["opause.pause"], 0) << f;
    }
}

// The main menu opens at frame 301 of a run from boot; the advert is loaded by then.
constexpr long kMenuOpens = 301;

TEST(AdvertCadence, TheMainMenusBackKeyShowsTheAdvertThenQuits) {
    struct Case {
        bool online;
        long quitAt;  // the frame of the press that ends the game
    };
    for (const Case c : {Case{true, 340}, Case{false, 330}}) {
        SCOPED_TRACE(c.online ? "online" : "offline");
        Script s;
        s.key(320, kBack).key(330, kBack).key(340, kBack);
        Played r = vtest::runSimulator(c.online ? "--online" : "--offline", s, 400, kTrace + ",controllermenu.inter");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(r.firstWhere("room", "rmenu"), kMenuOpens);
        EXPECT_EQ(r.at(319)["controllermenu.inter"], 0);
        // Shown with no test of the connection and no placeholder, whatever the service does.
        EXPECT_EQ(r.at(320)["ads.shows"], 1);
        EXPECT_EQ(r.at(320)["ads.shown"], c.online ? 1 : 0);
        EXPECT_EQ(r.at(320)["controllermenu.inter"], 1);
        EXPECT_EQ(r.at(320)["osinterst.count"], 0);
        // Online the second press closes the advert in front of the game; the next one quits.
        EXPECT_EQ(r.frames.size(), static_cast<std::size_t>(c.quitAt + 1)) << "the game ended at that press";
        if (c.online) {
            EXPECT_EQ(r.at(330)["ads.status"], "Not loaded");
        }
    }
}

TEST(AdvertCadence, ASlowLoadDelaysNoFrameAndShowsNothing) {
    // An advert that takes ten thousand frames to load: the second death asks for it while it
    // loads, nothing shows, no placeholder comes (the device is online), and the game plays on.
    Script s;
    s.hold(0, kLeft).tap(90, kRestartX, kRestartY).release(92, kLeft).hold(100, kLeft);
    const long menu = 100 + kDeathMenu;
    s.tap(menu + 20, kRestartX, kRestartY);
    Played r = vtest::runSimulator("--ad-load 10000 " + kLevels, s, menu + 40, kTrace);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.frames.size(), static_cast<std::size_t>(menu + 40));
    for (long f = 0; f < menu + 40; ++f) {
        ASSERT_EQ(r.at(f)["frame"], f);
        ASSERT_NE(r.at(f)["ads.status"], "Showing") << f;
    }
    EXPECT_EQ(r.at(menu)["ads.status"], "Loading");
    EXPECT_EQ(r.at(menu)["ads.shows"], 1);
    EXPECT_EQ(r.at(menu)["ads.shown"], 0);
    EXPECT_EQ(r.at(menu)["osinterst.count"], 0);
    EXPECT_EQ(r.at(menu)["ointerst.times"], 0);
    EXPECT_EQ(r.at(menu + 21)["controller.restart"], 0) << "the tap reached the death menu";
    EXPECT_EQ(r.at(menu + 21)["global.lifes"], 1);
}

TEST(Banner, OffInLevelOneOnFromLevelTwoAndStaysOn) {
    Script s;
    s.hold(0, kRight).release(100, kRight);
    // In level 2: the pause menu's main-menu button, then play: level 1 again.
    const long second = kSecondLevel;
    s.tap(second + 20, 819, 35).tap(second + 30, 427, 380).tap(second + 60, 305, 262);
    Played r = vtest::runSimulator(kLevels, s, second + 100, "ads.banner");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.at(second - 1)["ads.banner"], 0);
    EXPECT_EQ(r.at(second)["room"], "rlevel2");
    EXPECT_EQ(r.at(second)["ads.banner"], 1);
    EXPECT_EQ(r.at(second + 31)["room"], "rmenu");
    EXPECT_EQ(r.at(second + 31)["ads.banner"], 1) << "the menus keep it";
    EXPECT_EQ(r.at(second + 61)["room"], "rlevel1");
    EXPECT_EQ(r.at(second + 61)["ads.banner"], 1);
}

}  // namespace
