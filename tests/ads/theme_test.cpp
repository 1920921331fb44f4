// The Halloween theme across the kinds that wear it, in a normal level and in a boss level
// (whose look comes first), and the toggle of the main menu reaching the levels played after
// it, through the simulator.
#include <gtest/gtest.h>

#include <string>

#include "../game/game_world.hpp"
#include "../game/simulator_run.hpp"
#include "ads/theme.hpp"
#include "enemies/shell.hpp"
#include "enemies/turtles.hpp"
#include "enemies/walkers.hpp"
#include "level/sky.hpp"
#include "platforms/platform_kinds.hpp"
#include "terrain/terrain.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

template <class T>
const T& only(GameWorld& g) {
    const T* t = g.world->first<T>();
    if (!t) throw std::logic_error("the room lacks a kind the test placed");
    return *t;
}

TEST(Theme, LooksInANormalAndABossLevel) {
    for (int level : {3, 10})
        for (bool hall : {false, true}) {
            SCOPED_TRACE("level " + std::to_string(level) + (hall ? ", Halloween" : ", no theme"));
            GameWorld g;
            RoomBuilder b("rlevel" + std::to_string(level), 3000);
            b.ground(0, 70).level().place("obackground", 0, 0);
            // Far beyond the view, so nothing moves before it is looked at.
            b.place("o_platform_lr", 2000, 200).place("o_platform_ud", 2200, 200).place("o_platform_lr_start", 2400, 200);
            b.place("oenemy1", 2000, 380).place("oenemy2", 2100, 380).place("oturtle", 2200, 380);
            b.place("oturtlesh", 2300, 380).place("oshell", 2400, 380);
            g.start(b);
            if (hall) {
                g.state().holiday = vesk::kHalloween;
                g.enter(b.room.name);
            }
            ASSERT_EQ(vesk::halloween(*g.world), hall);
            const bool boss = level == 10;
            const vesk::Sprites& s = vesk::res(*g.world).spr;
            // The boss look of the terrain comes over the Halloween one, moving platforms included.
            const double terrain = boss ? 1 : hall ? 2 : 0;
            EXPECT_EQ(only<vesk::GroundTile>(g).frame, terrain);
            EXPECT_EQ(only<vesk::LeftRightPlatform>(g).frame, terrain);
            EXPECT_EQ(only<vesk::UpDownPlatform>(g).frame, terrain);
            EXPECT_EQ(only<vesk::StartPlatform>(g).frame, boss ? 1 : 0) << "no Halloween look of its own";
            EXPECT_EQ(only<vesk::Sky>(g).bossArena, boss);
            EXPECT_EQ(g.world->background(), hall ? vesk::kHalloweenNight : b.room.background)
                << "the night stays behind the boss backdrop";
            // The enemies and the shell keep their Halloween looks in a boss level.
            EXPECT_EQ(only<vesk::Beetle>(g).sprite(), hall ? s.senemy1hall : s.senemy1);
            EXPECT_EQ(only<vesk::SpikyBall>(g).sprite(), hall ? s.senemy2hall : s.senemy2);
            EXPECT_EQ(only<vesk::GreenTurtle>(g).sprite(), hall ? s.sturtlelhall : s.sturtlel);
            EXPECT_EQ(only<vesk::SteelTurtle>(g).sprite(), s.sturtlesh) << "no Halloween look";
            EXPECT_EQ(only<vesk::Shell>(g).frame, hall ? 1 : 0);
        }
}

TEST(Theme, TheToggleReachesTheLevelsAndOutlivesALevelChange) {
    // On the main menu (open from frame 301): the theme toggle, then play. In the fixture
    // levels right held reaches the flag, and rlevel2 starts 520 frames after the key.
    constexpr long kToggle = 320, kPlay = 340, kLevel1 = kPlay + 1, kRight = kLevel1 + 5, kLevel2 = kRight + 520;
    const std::string trace =
        "global.holiday,o_platform.frame,o_platform_lr.frame,o_platform_ud.frame,o_platform_lr_start.frame,"
        "oenemy1.sprite,oenemy2.sprite,oturtle.sprite,oshell.frame";
    for (bool toggled : {false, true}) {
        SCOPED_TRACE(toggled ? "toggled" : "not toggled");
        vtest::Script s;
        if (toggled) s.tap(kToggle, 45, 125);
        s.tap(kPlay, 305, 262).hold(kRight, 39);
        vtest::Played r = vtest::runSimulator("--levels '" VESK_FIXTURES_DIR "/ads/levels'", s, kLevel2 + 400, trace);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_EQ(r.firstWhere("room", "rlevel1"), kLevel1);
        ASSERT_EQ(r.firstWhere("room", "rlevel2"), kLevel2);
        for (long f : {kLevel1, kLevel2}) {
            SCOPED_TRACE(r.at(f)["room"].get<std::string>());
            EXPECT_EQ(r.at(f)["global.holiday"], toggled ? "halloween" : "");
            EXPECT_EQ(r.at(f)["o_platform.frame"], toggled ? 2 : 0);
            EXPECT_EQ(r.at(f)["o_platform_lr.frame"], toggled ? 2 : 0);
            EXPECT_EQ(r.at(f)["o_platform_ud.frame"], toggled ? 2 : 0);
            EXPECT_EQ(r.at(f)["o_platform_lr_start.frame"], 0);
            EXPECT_EQ(r.at(f)["oenemy1.sprite"], toggled ? "senemy1hall" : "senemy1");
            EXPECT_EQ(r.at(f)["oenemy2.sprite"], toggled ? "senemy2hall" : "senemy2");
            EXPECT_EQ(r.at(f)["oshell.frame"], toggled ? 1 : 0);
        }
        // The turtle turns at the ledge's markers, in the pictures of its theme only.
        bool left = false, right = false;
        for (long f = kLevel1; f < kLevel2 + 400; ++f) {
            const std::string look = r.at(f)["oturtle.sprite"];
            left = left || look == (toggled ? "sturtlelhall" : "sturtlel");
            right = right || look == (toggled ? "sturtlerhall" : "sturtler");
            ASSERT_TRUE(look == (toggled ? "sturtlelhall" : "sturtlel") || look == (toggled ? "sturtlerhall" : "sturtler"))
                << look << " at frame " << f;
        }
        EXPECT_TRUE(left && right) << "it turned";
    }
}

TEST(Theme, ABossLevelKeepsItsLookOverTheToggledTheme) {
    // The toggle on the main menu, the cheat, the level select and its level 10 icon.
    vtest::Script s;
    s.tap(320, 45, 125).tap(335, 809, 125).tap(345, 549, 262).tap(370, 705, 290);
    vtest::Played r = vtest::runSimulator("--levels '" VESK_FIXTURES_DIR "/ads/boss'", s, 380,
                                          "global.holiday,o_platform.frame,o_platform_lr.frame,o_platform_ud.frame,"
                                          "oenemy1.sprite,oenemy2.sprite,oturtle.sprite,oshell.frame,obackground.boss");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.firstWhere("room", "rlevel10"), 371);
    const nlohmann::json& f = r.at(372);
    EXPECT_EQ(f["global.holiday"], "halloween");
    for (const char* kind : {"o_platform", "o_platform_lr", "o_platform_ud"}) EXPECT_EQ(f[std::string(kind) + ".frame"], 1) << kind;
    EXPECT_EQ(f["obackground.boss"], 1);
    EXPECT_EQ(f["oenemy1.sprite"], "senemy1hall");
    EXPECT_EQ(f["oenemy2.sprite"], "senemy2hall");
    EXPECT_EQ(f["oturtle.sprite"], "sturtlelhall");
    EXPECT_EQ(f["oshell.frame"], 1);
}

}  // namespace
