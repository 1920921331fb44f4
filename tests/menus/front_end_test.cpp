// The front end: the splash, the main menu and its small buttons, the level-select pages,
// and the focus that the keyboard and a gamepad move among the buttons.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <set>

#include "../game/game_world.hpp"
#include "enemies/enemy.hpp"
#include "enemies/shell.hpp"
#include "level/menu_button.hpp"
#include "level/pause_menu.hpp"
#include "menus/level_select.hpp"
#include "menus/main_menu.hpp"
#include "menus/splash.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// Where the buttons stand on the 854 x 480 view.
constexpr double kPlayX = 305, kLevelsX = 549, kBigY = 262;
// The store and cheat buttons share the right-hand column at x 809, one above the other, which is
// why the focus test accepts either of them when it moves up.
constexpr double kMusicX = 45, kMusicY = 45, kThemeX = 45, kThemeY = 125, kStoreX = 809, kStoreY = 45,
                 kCheatX = 809, kCheatY = 125;
// The arrow places also serve pages that show no arrow: the page test creates the missing one
// there and clicks it.
constexpr double kArrowLeftX = 45, kArrowRightX = 809, kArrowY = 210, kHomeX = 427, kHomeY = 398;

// A world with levels 1 and 2 to start, booted and in the named front-end room.
struct FrontEnd : GameWorld {
    // Only levels 1 and 2 get a map. Tests rely on that: level 3 can be unlocked and still has no
    // room to open.
    explicit FrontEnd(const std::string& room = "rmenu") {
        std::vector<rt::RoomDef> levels;
        for (const char* name : {"rlevel1", "rlevel2"}) {
            RoomBuilder b(name);
            b.ground(0, 40).level();
            levels.push_back(b.room);
        }
        start(std::move(levels));
        // The world already stands in the splash room after the start, so a test of the splash
        // skips the change and counts its frames from the room's beginning.
        if (room != "rtrevolan") go(room);
    }
    // Asks for the room and finishes the frame at once, so a test can read the new room's
    // instances without stepping the game. Pointers taken before the call belong to the old room
    // and must be fetched again.
    void go(const std::string& room) {
        world->gotoRoom(room);
        world->finishFrame();
    }
    std::string room() const { return world->roomName(); }
    // Looks for a whole drawn string, not a part of one: "150%" would not count as "50%". It reads
    // what the renderer recorded, so a frame has to be drawn in the room first.
    bool drew(const std::string& text) const {
        const auto t = renderer.texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // The middle of the level icon at place i (0..9) of a world page.
    static double iconX(int i) { return 145 + 140 * (i % 5); }
    // Two rows of five: places 0 to 4 stand at y 140 and places 5 to 9 at y 280. Place 7, for
    // example, is at x 145 + 140 * 2 = 425, y 280.
    static double iconY(int i) { return (i < 5 ? 150 : 290) - 10; }
};

// ---- the splash -----------------------------------------------------------------------------

TEST(Splash, BricksBreakAtTheirOwnTimeTheJingleAtFrame210TheMenuAt301) {
    FrontEnd g("rtrevolan");
    const std::size_t bricks = g.world->count<vesk::SplashBrick>();
    ASSERT_GT(bricks, 10u);
    // The upper bound here is what allows the check at frame 150 below: no brick may wait longer
    // than that.
    g.world->each<vesk::SplashBrick>([](vesk::SplashBrick& b) {
        EXPECT_GE(b.timer, 60);
        EXPECT_LE(b.timer, 150);
    });
    // Zero means the jingle has not been heard. Frames are counted from 1, so no real frame can be
    // mistaken for it.
    int jingleAt = 0;
    for (int f = 1; f <= 301; ++f) {
        g.frames(1);
        // Once a frame is noted it is never overwritten, so jingleAt stays the first frame with
        // the sound.
        if (jingleAt == 0 && g.played("sndtrevolan") == 1) jingleAt = f;
        if (f == 150) {
            EXPECT_EQ(g.world->count<vesk::SplashBrick>(), 0u) << "every brick has broken by frame 150";
        }
        // Still the splash after 300 frames and the menu after 301: the two checks together fix
        // the exact frame of the change.
        if (f == 300) {
            EXPECT_EQ(g.room(), "rtrevolan");
        }
    }
    EXPECT_EQ(jingleAt, 210);
    EXPECT_EQ(g.room(), "rmenu");
    EXPECT_EQ(g.played("sndtrevolan"), 1);
}

TEST(Splash, TheFirstTapBreaksEveryBrickWithOneSoundTheNextOpensTheMenu) {
    FrontEnd g("rtrevolan");
    // Ten frames are fewer than the shortest brick time of 60, so no brick has broken by itself
    // when the tap comes.
    g.frames(10);
    // The sound is compared with this count, so the test asks for exactly one more sound however
    // many bricks break.
    const int bricksBefore = g.played("sndbrick");
    g.click(400, 400);
    EXPECT_EQ(g.world->count<vesk::SplashBrick>(), 0u);
    EXPECT_EQ(g.played("sndbrick"), bricksBefore + 1) << "bricks breaking together make one sound";
    EXPECT_EQ(g.room(), "rtrevolan");
    g.frames(5);
    g.click(400, 400);
    EXPECT_EQ(g.room(), "rmenu");
    EXPECT_EQ(g.played("sndtrevolan"), 0) << "the menu came before the jingle";
}

// ---- the main menu --------------------------------------------------------------------------

TEST(MainMenu, ButtonsGrowInAndPlayStartsLevelOneWhateverIsUnlocked) {
    FrontEnd g;
    // Index i stands for level i + 1, so this unlocks level 6. Play must still open level 1 and
    // not the furthest level reached.
    g.state().levels[5] = 1;
    vesk::PlayButton* play = g.world->first<vesk::PlayButton>();
    ASSERT_NE(play, nullptr);
    // Read before any frame has run: the button starts invisible and has ten frames to reach its
    // full size and opacity.
    EXPECT_EQ(play->alpha, 0);
    g.frames(10);
    EXPECT_EQ(play->alpha, 1);
    EXPECT_EQ(play->xscale(), 1);
    g.click(kPlayX, kBigY);
    EXPECT_EQ(g.room(), "rlevel1");
    EXPECT_EQ(g.played("sndclick2"), 1);
}

TEST(MainMenu, TheParadeCrossesTheGroundToTheRightAndATapKnocksAnEnemyOut) {
    FrontEnd g;
    // Forty frames with nobody and one more with one enemy pin the first arrival to frame 41, the
    // value that `last` starts from below.
    g.frames(40);
    EXPECT_EQ(g.world->count<vesk::Enemy>(), 0u);
    g.frames(1);
    ASSERT_EQ(g.world->count<vesk::Enemy>(), 1u) << "the first enemy comes in the 41st frame";
    vesk::Enemy* first = g.world->first<vesk::Enemy>();
    EXPECT_EQ(first->x, -30);
    EXPECT_EQ(first->y, 340);
    EXPECT_TRUE(first->active());
    // Every enemy gets across: turned at the left edge, removed past the right one.
    std::set<int> gaps;
    int last = 41, created = 1;
    for (int f = 42; f < 2400; ++f) {
        const std::size_t before = g.world->count<vesk::Enemy>();
        g.frames(1);
        // The limit is x 875, that is 21 pixels past the right edge of the view. An enemy that was
        // not removed there would walk on and fail this.
        g.world->each<vesk::Enemy>([&](vesk::Enemy& e) { EXPECT_LE(e.x, 854 + 20 + 1); });
        // A rise in the count marks an arrival, and the gap is the number of frames since the one
        // before: arrivals at 41 and 120 would give 79.
        if (g.world->count<vesk::Enemy>() > before) {
            gaps.insert(f - last);
            last = f;
            ++created;
        }
    }
    // The set is sorted, so its first and last elements are the shortest and the longest gap, and
    // these two checks bound all the others.
    EXPECT_GE(*gaps.begin(), 61);
    EXPECT_LE(*gaps.rbegin(), 151);
    // With gaps of at most 151, the 2358 frames of the loop bring at least 15 more enemies. So
    // `created` is at least 16, and taking 5 from it cannot wrap below zero.
    EXPECT_LT(g.world->count<vesk::Enemy>(), static_cast<std::size_t>(created) - 5) << "the early ones have left";
    // A tap on a walking enemy knocks it out: it tumbles away and leaves no shell.
    vesk::Enemy* target = nullptr;
    // The walk over the enemies goes on after a match, so the test for a null target keeps the
    // first one. The range from 100 to 750 keeps it well inside the view, where a tap can reach
    // it.
    g.world->each<vesk::Enemy>([&](vesk::Enemy& e) {
        if (!target && e.x > 100 && e.x < 750) target = std::addressof(e);
    });
    ASSERT_NE(target, nullptr);
    // The tap removes the enemy and leaves `target` pointing at nothing. The handle can still be
    // asked for afterwards and then gives null.
    const rt::Handle t = target->handle();
    // A click takes a place on the screen, so the view's left edge is subtracted from the enemy's
    // place in the room.
    g.click(target->x - g.world->view().x, target->y - 4);
    EXPECT_EQ(g.world->get(t), nullptr);
    EXPECT_EQ(g.world->count<vesk::Shell>(), 0u);
    EXPECT_EQ(g.room(), "rmenu");
}

TEST(MainMenu, PressingPlayThenSlidingOffStartsNothing) {
    FrontEnd g;
    g.frames(12);
    rt::Input& in = g.world->input();
    // The press, the slide and the release are sent one by one, with frames between them, because
    // click() would let go at the same spot.
    in.mouseDown(kPlayX, kBigY);
    g.frames(1);
    vesk::PlayButton* play = g.world->first<vesk::PlayButton>();
    EXPECT_EQ(play->frame, 1) << "the pressed look";
    // The sound belongs to the press, so it is heard even though sliding off cancels the start.
    EXPECT_EQ(g.played("sndclick2"), 1);
    in.mouseMove(kPlayX, 420);
    g.frames(1);
    EXPECT_EQ(play->frame, 0);
    in.mouseUp(kPlayX, 420);
    g.frames(2);
    EXPECT_EQ(g.room(), "rmenu");
}

TEST(MainMenu, AFingerOnPlayWhenTheGameGoesToTheBackgroundStartsNothing) {
    FrontEnd g;
    g.frames(12);
    g.world->input().touchDown(1, kPlayX, kBigY);
    g.frames(1);
    vesk::PlayButton* play = g.world->first<vesk::PlayButton>();
    ASSERT_EQ(play->frame, 1);
    // No touchUp is ever sent. Losing the focus alone has to lift the finger, and the last check
    // makes sure that no pointer stays held after the return.
    g.world->setFocus(false);
    g.frames(1);
    EXPECT_EQ(play->frame, 0) << "the finger left the button";
    g.world->setFocus(true);
    g.frames(5);
    EXPECT_EQ(g.room(), "rmenu");
    EXPECT_FALSE(g.world->input().pointerDown());
}

TEST(MainMenu, TheLevelSelectButtonFadesTheMenuOutThenOpensTheFirstPage) {
    FrontEnd g;
    g.frames(12);
    g.click(kLevelsX, kBigY);
    EXPECT_EQ(g.state().themeHintDismissed, 1) << "the press hides the theme hint";
    EXPECT_EQ(g.world->first<vesk::Logo>()->fade, vesk::Fade::Fading);
    EXPECT_EQ(g.world->first<vesk::PlayButton>()->fade, vesk::Fade::Fading);
    g.click(kPlayX, kBigY);
    EXPECT_EQ(g.room(), "rmenu") << "play does nothing while the menu fades";
    // The 2 stands for the frames of fading already gone when the count begins. Of the 5 expected,
    // 3 are left for framesUntil, far below its limit of 20.
    int frames = 2 + g.framesUntil([&] { return g.room() != "rmenu"; }, 20);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(g.room(), "rmenu1");

    // A release while the button is still growing fades it from there.
    FrontEnd early;
    early.frames(4);
    early.click(kLevelsX, kBigY);
    early.framesUntil([&] { return early.room() != "rmenu"; }, 20);
    EXPECT_EQ(early.room(), "rmenu1");
}

TEST(MusicButton, EachPressFlipsTheMusicAndWritesTheSettingAtOnce) {
    FrontEnd g;
    const rt::SoundId theme = g.sound("sndost");
    vesk::MusicButton* music = g.world->first<vesk::MusicButton>();
    ASSERT_TRUE(g.audio.isPlaying(theme));
    EXPECT_EQ(music->alpha, 1);
    struct Step {
        int music;
        double alpha;
        bool playing;
        const char* saved;
    };
    // The steps go off, on and off again, so the loop ends with the music off, which the room
    // changes after it need.
    for (Step s : {Step{0, 0.5, false, "0"}, Step{1, 1, true, "1"}, Step{0, 0.5, false, "0"}}) {
        const int opens = g.memoryIni.opens();
        g.click(kMusicX, kMusicY);
        EXPECT_EQ(g.state().music, s.music);
        EXPECT_EQ(music->alpha, s.alpha);
        EXPECT_EQ(g.audio.isPlaying(theme), s.playing);
        // One more opening of the file for each press shows that the setting is written at the
        // press itself, not gathered up for later.
        EXPECT_EQ(g.memoryIni.opens(), opens + 1);
        EXPECT_EQ(g.memoryIni.text("veskstats.ini", "settings", "music"), s.saved);
    }
    EXPECT_EQ(g.played("sndclick2"), 3);
    // Off, the menu rooms start no music, and the button shows it.
    g.go("rmenu1");
    g.go("rmenu");
    EXPECT_FALSE(g.audio.isPlaying(theme));
    // The button is fetched anew, since `music` pointed into a room that has been left.
    EXPECT_EQ(g.world->first<vesk::MusicButton>()->alpha, 0.5);
}

TEST(ThemeButton, FlipsTheThemeRestartsTheRoomAndHidesTheHintForTheRun) {
    FrontEnd g;
    ASSERT_EQ(g.world->count<vesk::ThemeHint>(), 1u);
    // The second turn presses again from the Halloween theme, so the flip is checked in both
    // directions.
    for (const char* holiday : {vesk::kHalloween, ""}) {
        // The room's name is the same before and after the restart. Only the old logo's handle,
        // which no longer finds anything, tells that the room was made again.
        const rt::Handle logo = g.world->first<vesk::Logo>()->handle();
        g.click(kThemeX, kThemeY);
        EXPECT_EQ(g.state().holiday, holiday);
        EXPECT_EQ(g.room(), "rmenu");
        EXPECT_EQ(g.world->get(logo), nullptr) << "the room was made anew";
        EXPECT_EQ(g.world->count<vesk::ThemeHint>(), 0u);
    }
    EXPECT_EQ(g.state().themeHintDismissed, 1);
    EXPECT_EQ(g.played("sndclick2"), 2);
    g.go("rmenu1");
    g.go("rmenu");
    EXPECT_EQ(g.world->count<vesk::ThemeHint>(), 0u);
}

TEST(MoreGamesButton, OpensTheStorePageOfTheSettingsWithoutASound) {
    FrontEnd g;
    g.world->setConfig("store_url", "https://example.org/vesk-maker");
    g.click(kStoreX, kStoreY);
    // Comparing the whole list also proves that one click opens the page once.
    EXPECT_EQ(g.urls.opened(), std::vector<std::string>{"https://example.org/vesk-maker"});
    EXPECT_EQ(g.played("sndclick2"), 0);
}

TEST(CheatButton, UnlocksLevelsOneToTwentyOneForThisRunOnly) {
    FrontEnd g;
    g.click(kCheatX, kCheatY);
    // Slots 0 to 20 are levels 1 to 21; every slot above them must stay closed.
    for (int i = 0; i < vesk::kLevelSlots; ++i) EXPECT_EQ(g.state().levels[i], i <= 20 ? 1 : 0) << i;
    EXPECT_EQ(g.played("sndclick2"), 1);
    EXPECT_EQ(g.memoryIni.files()["veskstats.ini"].count("stats"), 0u) << "nothing is saved";
    // Each page holds ten levels, so the first icon of the third page has index 20, the last one
    // that the cheat opens.
    g.go("rmenu3");
    EXPECT_FALSE(g.world->first<vesk::LevelIcon>()->locked()) << "level 21";
    // The next start of the game reads only what the file holds.
    g.world->restartGame();
    g.world->finishFrame();
    g.world->finishFrame();
    // Starts at slot 1, because level 1 is open without the cheat, as the icon test below shows.
    for (int i = 1; i < vesk::kLevelSlots; ++i) EXPECT_EQ(g.state().levels[i], 0) << i;
}

TEST(MainMenu, TheBackKeyShowsAnAdvertFirstAndEndsTheGameSecond) {
    for (bool online : {true, false}) {
        FrontEnd g;
        g.net.set(online);
        // Other advert requests may have been counted already, so only the difference made by the
        // key is checked.
        const int shows = g.ads.counters().showsRequested;
        g.tap(rt::keys::back);
        g.frames(1);
        EXPECT_EQ(g.ads.counters().showsRequested, shows + 1) << "asked for even offline";
        EXPECT_FALSE(g.world->ended());
        // The long wait shows that the first press is not forgotten with time: a second one 100
        // frames later still ends the game.
        g.frames(100);
        g.tap(rt::keys::back);
        g.frames(1);
        EXPECT_TRUE(g.world->ended());
    }
    // Every visit starts with the advert again.
    FrontEnd g;
    g.tap(rt::keys::back);
    g.frames(1);
    g.go("rmenu1");
    g.go("rmenu");
    // This is the second press of the back key in all but the first of this visit, so the game
    // must go on.
    g.tap(rt::keys::back);
    g.frames(1);
    EXPECT_FALSE(g.world->ended());
}

// ---- the level select -----------------------------------------------------------------------

TEST(LevelSelect, IconsShowUnlocksAndStarsAndLockedOnesIgnoreReleases) {
    FrontEnd g;
    g.state().levels[2] = 1;  // level 3, whose map does not exist; level 2 stays locked
    // Only the middle star is taken, so slots drawn in the wrong order or merely filled from the
    // left would show.
    g.state().levelstars[0] = {0, 1, 0};
    g.go("rmenu1");
    std::vector<vesk::LevelIcon*> icons;
    g.world->each<vesk::LevelIcon>([&](vesk::LevelIcon& i) { icons.push_back(std::addressof(i)); });
    ASSERT_EQ(icons.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(icons[i]->level, i);
        EXPECT_EQ(icons[i]->x, FrontEnd::iconX(i));
        // Level 1 is open although nothing here unlocked it, and level 3 through the line above.
        // The other eight are locked.
        EXPECT_EQ(icons[i]->locked(), i != 0 && i != 2) << i;
    }
    EXPECT_EQ(std::vector<double>(icons[0]->stars, icons[0]->stars + 3), (std::vector<double>{0, 1, 0}));
    g.frames(2);
    EXPECT_EQ(icons[0]->alpha, 1) << "shown in full on its second frame";
    // The first icon's slots: empty, full, empty; a locked icon has a plain label and no slots.
    std::vector<rt::SpriteId> slots;
    for (const auto& c : g.renderer.calls())
        if (c.type == rt::RecordingRenderer::DrawCall::Type::Sprite &&
            (c.sprite.sprite == g.sprite("sstarlevel") || c.sprite.sprite == g.sprite("sstarleveloff")))
            slots.push_back(c.sprite.sprite);
    const rt::SpriteId full = g.sprite("sstarlevel"), empty = g.sprite("sstarleveloff");
    // The slots come in drawing order: three for level 1, then three empty ones for level 3, which
    // is open but has no stars. The eight locked icons add none.
    EXPECT_EQ(slots, (std::vector<rt::SpriteId>{empty, full, empty, empty, empty, empty}));
    const std::vector<std::string> texts = g.renderer.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "LEVEL 2"), 1) << "a locked label has no outline";
    // An open level's label is drawn ten times over, the outline included, against once for a
    // locked one.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "LEVEL 3"), 10);

    g.click(FrontEnd::iconX(1), FrontEnd::iconY(1));  // level 2, locked
    g.frames(1);
    EXPECT_EQ(g.room(), "rmenu1");
    // The level is unlocked, so the lock does not stop this click: the world simply has no such
    // room. The next click, on level 1, shows that the page still works.
    g.click(FrontEnd::iconX(2), FrontEnd::iconY(2));  // level 3, no map yet
    EXPECT_EQ(g.room(), "rmenu1");
    g.click(FrontEnd::iconX(0), FrontEnd::iconY(0));
    EXPECT_EQ(g.room(), "rlevel1");
    EXPECT_EQ(g.played("sndclick2"), 0) << "icons make no sound";
}

TEST(LevelSelect, TheStarShareOfTheWholeGame) {
    // The share is taken of 90 stars, three for each of 30 levels: 1 / 90 gives 1.11% and 5 / 90
    // gives 5.56%, while whole numbers are written without decimals.
    struct Case {
        int stars;
        const char* text;
    };
    for (Case c : {Case{0, "0%"}, Case{1, "1.11%"}, Case{5, "5.56%"}, Case{45, "50%"}, Case{90, "100%"}}) {
        FrontEnd g;
        // Fills the levels in order, three stars each: the fifth star, s = 4, goes to index 1,
        // slot 1, the middle star of level 2.
        for (int s = 0; s < c.stars; ++s) g.state().levelstars[s / 3][s % 3] = 1;
        g.state().levelstars[30] = {1, 1, 1};  // belongs to no level: never counted
        for (const char* page : {"rmenu1", "rmenu4"}) {
            g.go(page);
            g.frames(1);
            // With 90 stars set, counting the extra row as well would give 93 here and a share
            // above 100%.
            EXPECT_EQ(g.world->first<vesk::PageController>()->starsTaken, c.stars);
            EXPECT_TRUE(g.drew(c.text)) << c.stars << " on " << page;
        }
    }
}

TEST(LevelSelect, TitlesArrowsAndBackKeysOfEveryPage) {
    // leftTo and rightTo name the room an arrow leads to even where the page has none; such an
    // arrow leads back to its own page.
    struct Page {
        const char* room;
        const char* title;
        bool left, right;  // the arrows it shows
        const char* leftTo;
        const char* rightTo;
        double homeY;
    };
    const Page pages[] = {
        {"rmenu1", "WORLD 1", false, true, "rmenu1", "rmenu2", kHomeY},
        {"rmenu2", "WORLD 2", true, true, "rmenu1", "rmenu3", kHomeY},
        {"rmenu3", "WORLD 3", true, true, "rmenu2", "rmenu4", kHomeY},
        {"rmenu4", "NEW LEVELS#COMING SOON!!", false, false, "rmenu4", "rmenu4", 330},
    };
    for (const Page& p : pages) {
        FrontEnd g;
        g.go(p.room);
        g.frames(1);
        EXPECT_TRUE(g.drew(p.title)) << p.room;
        EXPECT_EQ(g.world->count<vesk::ArrowLeft>(), p.left ? 1u : 0u) << p.room;
        EXPECT_EQ(g.world->count<vesk::ArrowRight>(), p.right ? 1u : 0u) << p.room;
        // Every arrow follows the page table, also where the page does not show it.
        if (!p.left) g.world->create<vesk::ArrowLeft>(kArrowLeftX, kArrowY);
        g.click(kArrowLeftX, kArrowY);
        EXPECT_EQ(g.room(), p.leftTo) << p.room;
        // The left arrow may have changed the page, so each later check enters the page again
        // before it acts.
        g.go(p.room);
        if (!p.right) g.world->create<vesk::ArrowRight>(kArrowRightX, kArrowY);
        g.click(kArrowRightX, kArrowY);
        EXPECT_EQ(g.room(), p.rightTo) << p.room;
        EXPECT_EQ(g.played("sndclick2"), 0) << "arrows make no sound";
        g.go(p.room);
        g.tap(rt::keys::back);
        g.frames(1);
        EXPECT_EQ(g.room(), "rmenu") << p.room;
        g.go(p.room);
        g.frames(2);
        g.click(kHomeX, p.homeY);
        EXPECT_EQ(g.room(), "rmenu") << "the home button, on " << p.room;
    }
}

TEST(LevelSelect, OnlyTheFirstAndClosingPagesResetTheRun) {
    for (auto [room, resets] : {std::pair<const char*, bool>{"rmenu1", true}, {"rmenu2", false}, {"rmenu3", false},
                                {"rmenu4", true}}) {
        FrontEnd g;
        // Seven lives and twelve coins differ from the 3 and 0 of a fresh run, so a reset can be
        // told from a page that leaves them alone.
        g.state().lives = 7;
        g.state().coins = 12;
        g.go(room);
        EXPECT_EQ(g.state().lives, resets ? 3 : 7) << room;
        EXPECT_EQ(g.state().coins, resets ? 0 : 12) << room;
    }
}

// ---- keys and a gamepad ---------------------------------------------------------------------

TEST(MenuFocus, ArrowsMoveAVisibleFocusAndEnterPressesIt) {
    FrontEnd g;
    g.frames(12);
    vesk::MenuFocus* focus = g.world->first<vesk::MenuFocus>();
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(focus->shown);
    // Counts the focus picture in the recorded drawing, so the test sees what is on the screen and
    // not only the `shown` flag. A visible focus draws it four times.
    auto corners = [&] {
        int n = 0;
        for (const auto& c : g.renderer.calls()) n += c.type == rt::RecordingRenderer::DrawCall::Type::Sprite && c.sprite.sprite == g.sprite("sfocus");
        return n;
    };
    EXPECT_EQ(corners(), 0);
    g.tap(rt::keys::right);  // the first key shows the focus where it starts: on play
    g.frames(1);
    EXPECT_TRUE(focus->shown);
    EXPECT_TRUE(g.world->get(focus->focused())->is<vesk::PlayButton>());
    EXPECT_EQ(corners(), 4);
    g.tap(rt::keys::right);
    g.frames(1);
    EXPECT_TRUE(g.world->get(focus->focused())->is<vesk::LevelsButton>());
    g.tap(rt::keys::up);
    g.frames(1);
    EXPECT_TRUE(g.world->get(focus->focused())->is<vesk::MoreGamesButton>() || g.world->get(focus->focused())->is<vesk::CheatButton>());
    g.tap(rt::keys::left);
    g.frames(1);
    EXPECT_TRUE(g.world->get(focus->focused())->is<vesk::LevelsButton>());
    // A tap hides it again.
    g.click(600, 440);
    EXPECT_FALSE(focus->shown);
    EXPECT_EQ(corners(), 0);
    // Enter on the focused play button: a tap on it.
    g.tap(rt::keys::down);
    g.frames(1);
    // The test does not assume which button has the focus now. It steps left while the focus is
    // right of play and down otherwise, until play has it.
    while (!g.world->get(focus->focused())->is<vesk::PlayButton>()) {
        g.tap(g.world->get(focus->focused())->x > kPlayX ? rt::keys::left : rt::keys::down);
        g.frames(1);
    }
    g.tap(rt::keys::enter);
    g.frames(1);
    EXPECT_EQ(g.room(), "rlevel1");
}

TEST(MenuFocus, AGamepadsAPressesAndItsBIsTheBackKey) {
    FrontEnd g("rmenu1");
    g.frames(2);
    // B is Space and the back key at once: the back key wins.
    g.tap(rt::keys::space);
    // Both keys are sent before the next frame runs, so the game meets them in the same frame, as
    // it would from one gamepad button.
    g.tap(rt::keys::back);
    g.frames(1);
    EXPECT_EQ(g.room(), "rmenu");
    g.go("rmenu1");
    g.frames(2);
    // A is up and Enter at once: the press wins, on the first unlocked icon.
    g.tap(rt::keys::up);
    g.tap(rt::keys::enter);
    g.frames(1);
    EXPECT_EQ(g.room(), "rlevel1");
}

TEST(MenuFocus, LockedIconsAndFadingButtonsTakeNoFocus) {
    FrontEnd g("rmenu1");
    g.frames(2);
    vesk::MenuFocus* focus = g.world->first<vesk::MenuFocus>();
    g.tap(rt::keys::down);
    g.frames(1);
    EXPECT_TRUE(g.world->get(focus->focused())->is<vesk::LevelIcon>());
    // Only level 1 is open in a new game, so its neighbours to the right and below are locked and
    // the focus has to pass over them.
    for (int k : {rt::keys::right, rt::keys::right, rt::keys::down, rt::keys::left}) {
        g.tap(k);
        g.frames(1);
        ASSERT_NE(g.world->get(focus->focused()), nullptr);
        // The focus may rest on an arrow or the home button too. The cast gives null for those,
        // and only icons are asked whether they are locked.
        if (const auto* icon = dynamic_cast<const vesk::LevelIcon*>(g.world->get(focus->focused()))) {
            EXPECT_FALSE(icon->locked());
        }
    }
}

TEST(MenuFocus, ThePauseMenuByKeysWithoutAJumpOrAThrowOnContinue) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 60).level().place("oflag0", 2000, 400);
    g.start(b);
    g.frames(2);
    // In a level the back key opens the pause menu, whose buttons the focus then moves among.
    g.tap(rt::keys::back);
    g.frames(1);
    ASSERT_TRUE(g.world->paused());
    vesk::MenuFocus* focus = g.world->first<vesk::MenuFocus>();
    g.tap(rt::keys::down);  // shows the focus on continue
    g.frames(1);
    EXPECT_TRUE(g.world->get(focus->focused())->is<vesk::ContinueButton>());
    g.tap(rt::keys::down);
    g.frames(1);
    EXPECT_TRUE(g.world->get(focus->focused())->is<vesk::RestartButton>());
    g.tap(rt::keys::up);
    g.frames(1);
    // A gamepad's A (up and Enter) continues; the hero neither jumps nor moves up.
    const double y = g.hero().y;
    // Up is the hero's jump key as well. The press that closes the menu must not reach the hero in
    // the level that resumes.
    g.tap(rt::keys::up);
    g.tap(rt::keys::enter);
    g.frames(1);
    EXPECT_FALSE(g.world->paused());
    // Five frames give a jump time to show, in the hero's state as well as in the height compared
    // with the one before continuing.
    g.frames(5);
    EXPECT_EQ(g.hero().jumping, 0);
    EXPECT_EQ(g.hero().y, y);
}

}  // namespace
