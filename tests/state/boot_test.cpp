// Boot, the resets of the splash and menu rooms, the title music rule and the room flow.
#include <gtest/gtest.h>

#include "../game/game_world.hpp"
#include "ads/interstitial.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// Boot is checked against an ini file held in memory, so the test can set what is stored
// beforehand and see afterwards whether anything was written.
TEST(Boot, SetsUpTheDeviceReadsTheFileAndGoesToTheSplash) {
    GameWorld g;
    // The entry has to be in place before start(): the file is expected to be opened once only, so
    // a value put there later would not reach the state.
    g.memoryIni.files()["veskstats.ini"]["stats"]["levels[3]"] = "1";
    g.start();
    EXPECT_EQ(g.device.powerSaving, false);
    EXPECT_EQ(g.device.doubleTapEmulation, false);
    EXPECT_EQ(g.audio.masterGain(), 0.5);
    EXPECT_EQ(g.world->roomName(), "rtrevolan");
    EXPECT_EQ(g.state().levels[0], 1);
    EXPECT_EQ(g.state().levels[3], 1);
    EXPECT_EQ(g.state().holiday, "");
    EXPECT_EQ(g.memoryIni.opens(), 1);
    // at() and count() look without inserting. Reading through [] would create the "settings"
    // section and spoil the check.
    EXPECT_TRUE(g.memoryIni.files().at("veskstats.ini").count("settings") == 0);  // nothing written
    // The two advert loaders exist from boot on, once each, across rooms.
    EXPECT_EQ(g.world->count<vesk::InterstitialScheduler>(), 1u);
    EXPECT_EQ(g.world->count<vesk::AdvertLoader>(), 1u);
    // Counted before the next room change, so the two calls are those of boot alone.
    EXPECT_EQ(g.ads.counters().initialiseCalls, 2);
    EXPECT_EQ(g.ads.counters().unitId, "test-unit");
    g.world->gotoRoom("rmenu");
    g.world->finishFrame();
    EXPECT_EQ(g.world->count<vesk::InterstitialScheduler>(), 1u);
}

// Each case starts a new game, spoils the run's values, enters one room and compares what is left.
TEST(Boot, MenuRoomsResetTheRunOnEntry) {
    struct Case {
        const char* room;
        int lifes, fire, hidden, coins, hearts;
    };
    // The numbers are the values expected after entry. The splash resets lives, fire power and the
    // hidden block but keeps 55 coins and 1 heart; rmenu, rmenu1 and rmenu4 reset all five; rmenu2
    // and rmenu3 leave all five as they were.
    for (Case c : {Case{"rtrevolan", 3, 0, 0, 55, 1}, Case{"rmenu", 3, 0, 0, 0, 3}, Case{"rmenu1", 3, 0, 0, 0, 3},
                   Case{"rmenu2", 7, 1, 1, 55, 1}, Case{"rmenu3", 7, 1, 1, 55, 1}, Case{"rmenu4", 3, 0, 0, 0, 3}}) {
        GameWorld g;
        g.start();
        vesk::GameState& s = g.state();
        // Each value set here differs from its reset value (3, 0, 0, 0, 3), so a reset that is
        // missing and one that should not happen both show.
        s.lives = 7;
        s.firePower = true;
        s.hiddenBlockFound = true;
        s.coins = 55;
        s.hearts = 1;
        g.world->gotoRoom(c.room);
        g.world->finishFrame();
        EXPECT_EQ(s.lives, c.lifes) << c.room;
        EXPECT_EQ(s.firePower, c.fire) << c.room;
        EXPECT_EQ(s.hiddenBlockFound, c.hidden) << c.room;
        EXPECT_EQ(s.coins, c.coins) << c.room;
        EXPECT_EQ(s.hearts, c.hearts) << c.room;
    }
}

TEST(TitleMusic, StartsOnceAndStopsTheBossThemeInTheMenus) {
    GameWorld g;
    g.start();
    rt::SoundId title = g.sound("sndost"), boss = g.sound("sndost2");
    EXPECT_TRUE(g.audio.isPlaying(title));
    g.world->gotoRoom("rmenu");
    g.world->finishFrame();
    g.world->gotoRoom("rmenu1");
    g.world->finishFrame();
    // The count runs from boot, so it covers the splash and both menu rooms.
    EXPECT_EQ(g.played("sndost"), 1);  // never restarted between menu rooms

    // After a boss level: the splash leaves the boss theme on, the menus stop it.
    for (auto [room, stopsBoss] : {std::pair<const char*, bool>{"rtrevolan", false}, {"rmenu", true}}) {
        // The title is stopped first, so that finding it playing afterwards proves the room
        // started it.
        g.audio.stop(title);
        g.audio.play(boss, true);
        g.world->gotoRoom(room);
        g.world->finishFrame();
        EXPECT_TRUE(g.audio.isPlaying(title)) << room;
        EXPECT_EQ(g.audio.isPlaying(boss), !stopsBoss) << room;
    }
}

TEST(TitleMusic, MusicOffFromTheFileStartsNothing) {
    GameWorld g;
    // Stored as text, as in a real ini file; the state is expected to hold the number 0.
    g.memoryIni.files()["veskstats.ini"]["settings"]["music"] = "0";
    g.start();
    g.world->gotoRoom("rmenu");
    g.world->finishFrame();
    EXPECT_EQ(g.state().music, 0);
    EXPECT_EQ(g.played("sndost"), 0);
}

TEST(RoomFlow, SplashThenMenuThenLevelOne) {
    GameWorld g;
    RoomBuilder b("rlevel1");
    b.ground(0, 30).level();
    std::vector<rt::RoomDef> rooms;
    rooms.push_back(b.room);
    g.start(std::move(rooms));
    // The splash's timer runs out in its 300th frame; the menu opens in the 301st.
    int frames = g.framesUntil([&] { return g.world->roomName() != "rtrevolan"; });
    EXPECT_EQ(frames, 301);
    EXPECT_EQ(g.world->roomName(), "rmenu");
    g.tap(rt::keys::space);
    g.frames(1);
    EXPECT_EQ(g.world->roomName(), "rlevel1");
    EXPECT_EQ(g.state().lives, 3);
    EXPECT_EQ(g.state().hearts, 3);
}

TEST(RoomFlow, ARestartFromBootForgetsTheRunAndMakesTheLoadersAnew) {
    GameWorld g;
    g.start();
    g.state().holiday = vesk::kHalloween;
    g.state().levels[9] = 1;  // unlocked in memory only
    // A mark on the present scheduler: the count of 0 at the end shows that a new one took its
    // place, which the number of schedulers alone could not tell.
    g.world->first<vesk::InterstitialScheduler>()->eventsCounted = 1;
    g.world->restartGame();
    g.world->finishFrame();
    g.world->finishFrame();
    EXPECT_EQ(g.world->roomName(), "rtrevolan");
    EXPECT_EQ(g.state().holiday, "");
    EXPECT_EQ(g.state().levels[9], 0);
    EXPECT_EQ(g.world->count<vesk::InterstitialScheduler>(), 1u);
    EXPECT_EQ(g.world->first<vesk::InterstitialScheduler>()->eventsCounted, 0);
}

}  // namespace
