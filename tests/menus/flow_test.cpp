// The front end and the level menus played through the simulator, with pointer events as a
// player's taps: boot, splash and menu; the level select's pages; the pause and the death
// menus; the music button's save and the cheat that saves nothing; the game going to the
// background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/simulator_run.hpp"

namespace {

using nlohmann::json;

using vtest::Played;
using vtest::Script;

// Runs the game headless: from boot, or in `start` (a room name or a fixture map).
Played play(const std::string& start, const Script& script, long frames, const std::string& trace) {
    std::string where;
    if (start.ends_with(".tmj"))
        where = "--map '" VESK_FIXTURES_DIR "/maps/" + start + "'";
    else if (!start.empty())
        where = "--room " + start;
    return vtest::runSimulator(where, script, frames, trace);
}

// Screen positions on the 854 x 480 view.
constexpr double kPlayX = 305, kLevelsX = 549, kBigY = 262, kMusicX = 45, kMusicY = 45, kCheatX = 809, kCheatY = 125;
constexpr double kArrowLeftX = 45, kArrowRightX = 809, kArrowY = 210;
constexpr double kPauseX = 819, kPauseY = 35, kCentreX = 427, kContinueY = 170, kRestartY = 240;
constexpr double kDeathRestartY = 340;
constexpr double kAdvertCloseX = 820, kAdvertCloseY = 34;  // the close button of a shown advert
constexpr int kBack = 8, kRight = 39, kUp = 38;
constexpr long kMenuOpens = 301;  // the frame of the first main menu after boot

TEST(Flow, BootSplashMenuAndPlay) {
    Script s;
    s.tap(330, kPlayX, kBigY);
    Played r = play("", s, 340, "global.lifes");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.at(0)["room"], "rtrevolan");
    // Frame 0 is the boot room's; the splash's 210th frame plays the jingle and its 301st
    // opens the menu.
    EXPECT_EQ(r.firstSound("sndtrevolan"), 210);
    EXPECT_EQ(r.firstWhere("room", "rmenu"), kMenuOpens);
    EXPECT_EQ(r.firstWhere("room", "rlevel1"), 331);
    EXPECT_EQ(r.firstSound("sndclick2"), 330);
}

TEST(Flow, TheLevelSelectPagesByArrowsIconsAndTheBackKey) {
    Script s;
    s.tap(320, kLevelsX, kBigY)       // fades out, then rmenu1
        .tap(340, 285, 140)           // the level 2 icon, locked: nothing
        .tap(350, kArrowLeftX, kArrowY)  // no left arrow on the first page
        .tap(360, kArrowRightX, kArrowY)
        .tap(370, kArrowRightX, kArrowY)
        .tap(380, kArrowLeftX, kArrowY)
        .tap(390, kArrowRightX, kArrowY)
        .tap(400, kArrowRightX, kArrowY)  // the closing page
        .tap(410, kArrowLeftX, kArrowY)   // no arrows there
        .key(420, kBack)
        .tap(440, kLevelsX, kBigY)
        .tap(460, 145, 140);  // level 1
    Played r = play("", s, 470, "controllerlevel.percentage");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<std::pair<long, const char*>> rooms = {
        {325, "rmenu1"}, {345, "rmenu1"}, {355, "rmenu1"}, {365, "rmenu2"}, {375, "rmenu3"}, {385, "rmenu2"},
        {395, "rmenu3"}, {405, "rmenu4"}, {415, "rmenu4"}, {425, "rmenu"}, {465, "rlevel1"}};
    for (auto [frame, room] : rooms) EXPECT_EQ(r.at(frame)["room"], room) << frame;
    EXPECT_EQ(r.firstWhere("room", "rmenu1"), 325) << "five frames of fading";
    EXPECT_EQ(r.at(325)["controllerlevel.percentage"], 0);
}

TEST(Flow, PauseInMidJumpThenContinue) {
    Script s;
    s.hold(40, kUp).tap(48, kPauseX, kPauseY).tap(80, kCentreX, kContinueY);
    Played r = play("rlevel1", s, 100, "o_char.y,o_char.vspd,o_char.spd,opause.pause,ocontinue.count");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_LT(r.at(47)["o_char.vspd"].get<double>(), -5) << "rising";
    EXPECT_EQ(r.at(48)["opause.pause"], 1);
    EXPECT_EQ(r.at(48)["ocontinue.count"], 1);
    const double y = r.at(48)["o_char.y"];
    for (long f = 48; f <= 80; ++f) EXPECT_EQ(r.at(f)["o_char.y"].get<double>(), y) << f;
    EXPECT_EQ(r.at(81)["opause.pause"], 0);
    EXPECT_EQ(r.at(81)["ocontinue.count"], 0);
    EXPECT_EQ(r.at(81)["o_char.spd"], 4);
    EXPECT_DOUBLE_EQ(r.at(81)["o_char.vspd"].get<double>(), 0.4) << "from rest";
    EXPECT_GT(r.at(90)["o_char.y"].get<double>(), y) << "the rest of the jump is lost";
}

// Every attempt on the pit map ends in the pit; the death menu stands from frame 67 of it.
constexpr long kAttempt = 92;  // a tap on restart at frame 90 of an attempt starts the next at 92

TEST(Flow, DeathMenusDownToTheLastLifeAndTheRestartThatEndsInTheMainMenu) {
    Script s;
    s.hold(0, kRight);
    for (int k = 0; k < 3; ++k) s.tap(k * kAttempt + 90, kCentreX, kDeathRestartY);
    // The second death brings an advert, which takes the keys and taps until it is closed.
    s.tap(kAttempt + 80, kAdvertCloseX, kAdvertCloseY).hold(kAttempt + 82, kRight);
    // The fourth attempt, with no life left: the pause menu's restart leads to the main menu.
    const long fourth = 3 * kAttempt;
    s.tap(fourth + 5, kPauseX, kPauseY).tap(fourth + 20, kCentreX, kRestartY);
    Played r = play("pit.tmj", s, fourth + 40, "global.lifes,controller.restart,orestart.count,omenu2.count,omenu2.y,opause.pause");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    for (int k = 0; k < 3; ++k) {
        const long menu = k * kAttempt + 67;
        EXPECT_EQ(r.at(menu - 1)["controller.restart"], 1) << k;
        EXPECT_EQ(r.at(menu)["controller.restart"], 2) << k;
        EXPECT_EQ(r.at(menu)["orestart.count"], 1) << k;
        EXPECT_EQ(r.at(menu)["omenu2.y"], 410) << k;
        EXPECT_EQ(r.at(menu)["global.lifes"], 3 - k) << k;
        EXPECT_EQ(r.at(k * kAttempt + 91)["global.lifes"], 2 - k) << k;
        EXPECT_EQ(r.at(k * kAttempt + 91)["controller.restart"], 0) << "the level again";
    }
    EXPECT_EQ(r.at(fourth + 5)["opause.pause"], 1);
    EXPECT_EQ(r.at(fourth + 21)["room"], "rmenu");
    EXPECT_EQ(r.at(fourth + 21)["global.lifes"], 3) << "the main menu gives the lives back";
}

TEST(Flow, TheLastLifesDeathMenuHasOnlyTheMainMenu) {
    Script s;
    s.hold(0, kRight);
    for (int k = 0; k < 3; ++k) s.tap(k * kAttempt + 90, kCentreX, kDeathRestartY);
    const long last = 3 * kAttempt;
    // The second and the fourth death bring an advert, closed before the menu is used.
    s.tap(kAttempt + 80, kAdvertCloseX, kAdvertCloseY).hold(kAttempt + 82, kRight);
    s.tap(last + 70, kAdvertCloseX, kAdvertCloseY);
    // A press on the pause button over the death menu: no sound, no pause.
    s.tap(last + 75, kPauseX, kPauseY)
        .tap(last + 80, kCentreX, 315)  // where the restart button stood: nothing there now
        .tap(last + 90, kCentreX, 350);
    Played r = play("pit.tmj", s, last + 100, "global.lifes,orestart.count,omenu2.count,omenu2.y,opause.pause");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.at(last + 70)["global.lifes"], 0);
    EXPECT_EQ(r.at(last + 70)["orestart.count"], 0);
    EXPECT_EQ(r.at(last + 70)["omenu2.count"], 1);
    EXPECT_EQ(r.at(last + 70)["omenu2.y"], 350);
    EXPECT_EQ(r.firstSound("sndclick2", last + 55), last + 91) << "the pause press and the empty tap are silent";
    EXPECT_EQ(r.at(last + 76)["opause.pause"], 0);
    EXPECT_EQ(r.at(last + 81)["room"], "rlevel3");
    EXPECT_EQ(r.at(last + 91)["room"], "rmenu");
}

TEST(Flow, TheMusicButtonWritesTheProgressFileAndTheCheatWritesNothing) {
    {
        Script s;
        s.tap(320, kMusicX, kMusicY);
        Played r = play("", s, 330, "global.music");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(r.at(321)["global.music"], 0);
        EXPECT_NE(r.ini.find("music=0"), std::string::npos) << r.ini;
        EXPECT_EQ(r.firstSound("sndclick2"), 320);
    }
    Script s;
    s.tap(320, kCheatX, kCheatY);
    Played r = play("", s, 330, "global.levels");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<double> levels = r.at(321)["global.levels"];
    for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i], i <= 20 ? 1 : 0) << i;
    EXPECT_EQ(r.ini.find("levels["), std::string::npos) << "the cheat lasts for the run only: " << r.ini;
}

TEST(Flow, GoingToTheBackgroundPausesTheLevelAsThePauseButtonWould) {
    Script s;
    s.hold(0, kRight).line("50 focus-lost").line("70 focus-gained").tap(90, kCentreX, kContinueY);
    Played r = play("rlevel1", s, 100, "o_char.x,opause.pause,ocontinue.count");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.at(49)["opause.pause"], 0);
    EXPECT_EQ(r.at(50)["opause.pause"], 1);
    EXPECT_EQ(r.at(50)["ocontinue.count"], 1);
    EXPECT_EQ(r.firstSound("sndclick2"), 91) << "the pause nobody pressed is silent; continue clicks";
    const double x = r.at(51)["o_char.x"];
    EXPECT_EQ(r.at(89)["o_char.x"].get<double>(), x);
    EXPECT_EQ(r.at(91)["opause.pause"], 0);
    // The right key was let go with the focus: the hero stands after the continue.
    EXPECT_EQ(r.at(99)["o_char.x"].get<double>(), x);
}

}  // namespace
