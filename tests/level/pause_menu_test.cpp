// The pause button, the pause menu, the death menu, and a level going to the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../game/game_world.hpp"
#include "ads/interstitial.hpp"
#include "enemies/enemy.hpp"
#include "enemies/walkers.hpp"
#include "items/coin.hpp"
#include "level/goal_flag.hpp"
#include "level/pause_menu.hpp"
#include "platforms/platform_kinds.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// Screen positions on the 854 x 480 view.
constexpr double kPauseX = 819, kPauseY = 35;  // the pause button's middle
// The four pause menu buttons share the view's centre line, 854 / 2 = 427, and stand 70 apart. The
// death menu puts its buttons at other heights.
constexpr double kCentreX = 427, kContinueY = 170, kRestartY = 240, kLevelsY = 310, kMenuY = 380;

// A level with a goal flag 200 before its end and an enemy at x 600. Tests that set the banner's
// `rising` or look for an enemy depend on these two being there.
RoomBuilder flat(const char* name = "rlevel3", int width = 3000) {
    RoomBuilder b = vtest::flatLevel({.name = name, .width = width});
    b.place("oflag0", width - 200, vtest::kGroundTop).place("oenemy", 600, 370);
    return b;
}

// Adds up the four kinds of button: 4 while the pause menu is up and 0 when it is gone. The death
// menu uses two of the same kinds, so it is not 0 there.
std::size_t pauseMenuButtons(GameWorld& g) {
    return g.world->count<vesk::ContinueButton>() + g.world->count<vesk::RestartButton>() +
           g.world->count<vesk::LevelSelectButton>() + g.world->count<vesk::MainMenuButton>();
}

TEST(PauseButton, ASecondFingerPausesWhileTheFirstHoldsADirection) {
    GameWorld g;
    g.start(flat());
    g.world->input().touchDown(1, 200, 430);  // the right button, held
    g.frames(30);
    const double x = g.hero().x;
    ASSERT_GT(x, 100) << "the held finger walks the hero";
    g.world->input().touchDown(2, kPauseX, kPauseY);
    g.frames(1);
    EXPECT_TRUE(g.world->paused());
    // Lifts the second finger and leaves the first one down, so that the direction is still being
    // asked for during the frames that follow.
    g.world->input().touchUp(2);
    g.frames(10);
    // The range is from x to x + 7, at most two walking steps of 3.5. Ten unpaused frames would
    // have moved the hero 35.
    EXPECT_NEAR(g.hero().x, x + 3.5, 3.5) << "paused: the hero stands although the first finger still holds right";
}

TEST(PauseButton, KeepsToTheTopRightCornerOfTheView) {
    GameWorld g;
    g.start(flat());
    g.keyDown(rt::keys::right);
    // 300 frames bring the hero to about 1150, well past the middle of the view, so the camera has
    // moved and the button has had to follow it.
    g.frames(300);
    const rt::View& v = g.world->view();
    ASSERT_GT(v.x, 100);
    const vesk::PauseButton* p = g.world->first<vesk::PauseButton>();
    ASSERT_NE(p, nullptr);
    // The button lives in room coordinates, so the view's corner is added. On the screen its
    // picture starts at 854 - 60 = 794 and 10, and its middle is 25 further on, at 819 and 35.
    EXPECT_EQ(p->x, v.x + v.w - 60);
    EXPECT_EQ(p->y, v.y + 10);
    // Its touch region moves with it: a tap at the corner of the screen pauses.
    g.click(kPauseX, kPauseY);
    EXPECT_TRUE(g.world->paused());
}

// A thumb's target: the 60 x 60 corner of the view around the picture, up to the view's top
// and right edges, so that a finger on the black bar beside it (which counts at the view's
// edge) is a press on it too. On a phone 390 CSS pixels high that is 49 CSS pixels a side.
TEST(PauseButton, ItsTargetIsTheCornerAroundItsPictureUpToTheEdgesOfTheView) {
    struct Tap {
        const char* where;
        double x, y;
        bool pauses;
    };
    // The target covers x from 794 up to 854 and y from 0 to 60. So 792 misses it by 2 and 61 by
    // 1, while y 3 counts although the picture starts at 10. std::nextafter gives the last number
    // below 854, a point still inside the view.
    const Tap taps[] = {
        {"its middle", kPauseX, kPauseY, true},
        {"the view's right edge, level with it (a finger on the black bar)", std::nextafter(854.0, 0.0), kPauseY, true},
        {"the very corner", std::nextafter(854.0, 0.0), 0, true},
        {"above its picture", 800, 3, true},
        {"below its picture", 800, 58, true},
        {"left of the corner", 792, kPauseY, false},
        {"below the corner", 820, 61, false},
    };
    for (const Tap& t : taps) {
        // A new world for each tap, because a level that one tap has paused would refuse the next.
        GameWorld g;
        g.start(flat());
        g.frames(2);
        g.click(t.x, t.y);
        EXPECT_EQ(g.world->paused(), t.pauses) << t.where;
    }
}

TEST(PauseButton, RefusesAfterTheFlagDuringTheDeathSequenceAndWhenPaused) {
    enum class When { FlagTouched, Dying, DeathMenu, Paused };
    for (When when : {When::FlagTouched, When::Dying, When::DeathMenu, When::Paused}) {
        GameWorld g;
        g.start(flat());
        g.frames(2);
        // The banner's flag alone makes the button refuse, so the hero need not walk to the pole.
        if (when == When::FlagTouched) g.world->first<vesk::GoalBanner>()->rising = true;
        if (when == When::Dying || when == When::DeathMenu) {
            g.state().hearts = 0;
            // The controller notices the empty hearts in this frame and the death begins. The
            // DeathMenu case then waits on until the menu shows.
            g.frames(1);
            if (when == When::DeathMenu) g.framesUntil([&] { return g.controller().death == vesk::LevelController::DeathStage::MenuShown; });
        }
        if (when == When::Paused) g.click(kPauseX, kPauseY);
        // These values are read after the case has been set up, since in the Paused case the first
        // click has already played the sound and made the buttons. The second click must change
        // none of them.
        const int clicks = g.played("sndclick2");
        const bool wasPaused = g.world->paused();
        const std::size_t buttons = pauseMenuButtons(g);
        const double heroSpd = g.hero().spd;
        g.click(kPauseX, kPauseY);
        EXPECT_EQ(g.played("sndclick2"), clicks) << static_cast<int>(when);
        EXPECT_EQ(g.world->paused(), wasPaused) << static_cast<int>(when);
        EXPECT_EQ(pauseMenuButtons(g), buttons) << static_cast<int>(when);
        EXPECT_EQ(g.hero().spd, heroSpd) << static_cast<int>(when);
    }
}

TEST(PauseMenu, InMidJumpFreezesThenTheHeroFallsFromRestAndRunsFaster) {
    GameWorld g;
    g.start(flat());
    vesk::Enemy* e = g.world->first<vesk::Enemy>();
    // The enemy gets a known speed and animation, so the test can tell whether the continue brings
    // back these same values and not some default.
    e->hspeed = -1;
    e->animSpeed = 0.1;
    g.keyDown(rt::keys::up);
    g.frames(8);
    vesk::Hero& h = g.hero();
    // The pause has to fall while the hero is rising fast. Near the top of the jump, losing the
    // rest of it would hardly show.
    ASSERT_LT(h.vspd, -5) << "rising";
    g.click(kPauseX, kPauseY);
    EXPECT_EQ(g.played("sndclick2"), 1);
    EXPECT_TRUE(g.world->paused());
    // The four buttons stand on the view's vertical centre line.
    struct Want {
        double y;
        rt::Instance* button;
    };
    for (Want w : {Want{kContinueY, g.world->first<vesk::ContinueButton>()},
                   Want{kRestartY, g.world->first<vesk::RestartButton>()},
                   Want{kLevelsY, g.world->first<vesk::LevelSelectButton>()},
                   Want{kMenuY, g.world->first<vesk::MainMenuButton>()}}) {
        // Stops the test here if a button was not made, as the next lines read through the
        // pointer.
        ASSERT_NE(w.button, nullptr) << w.y;
        EXPECT_EQ(w.button->x, kCentreX);
        EXPECT_EQ(w.button->y, w.y);
    }
    const double y = h.y, ex = e->x;
    // Over 60 frames neither the hero nor the enemy may move by any amount, and the enemy's
    // animation stands still as well.
    g.frames(60);
    EXPECT_EQ(h.y, y);
    EXPECT_EQ(e->x, ex);
    EXPECT_EQ(e->animSpeed, 0);
    // A press on a menu button does nothing; its release acts.
    g.world->input().mouseDown(kCentreX, kContinueY);
    g.frames(1);
    EXPECT_TRUE(g.world->paused());
    g.world->input().mouseUp(kCentreX, kContinueY);
    g.frames(1);
    EXPECT_FALSE(g.world->paused());
    EXPECT_EQ(pauseMenuButtons(g), 0u);
    EXPECT_EQ(g.played("sndclick2"), 2);
    // The hero was made with a walking speed of 3.5. The continue sets 4 and does not put back the
    // old value.
    EXPECT_EQ(h.spd, 4.0) << "the run speed after a continue";
    EXPECT_EQ(h.y, y);
    // In the frame of the continue the hero gets its first 0.4 of gravity but has not moved yet.
    // The next frame moves it by that 0.4, which is what the last check of the test sees.
    EXPECT_NEAR(h.vspd, 0.4, 1e-9) << "the rest of the jump is lost: it falls from rest";
    EXPECT_EQ(e->hspeed, -1);
    EXPECT_EQ(e->animSpeed, 0.1);
    g.keyDown(rt::keys::right);
    const double x = h.x;
    g.frames(1);
    EXPECT_EQ(h.x, x + 4);
    EXPECT_NEAR(h.y, y + 0.4, 1e-9);
}

TEST(PauseMenu, FreezesTheWalkersCoinsAndMovingPlatformsAndContinueUndoesIt) {
    GameWorld g;
    RoomBuilder b("rlevel3");
    b.ground(0, 60).level().place("oflag0", 2200, 400);
    b.place("oenemy1", 500, 380).place("ocoin", 300, 300).place("o_platform_lr", 600, 200).place("o_platform_ud", 760, 120);
    g.start(b);
    // Lets the walker and the platforms get going first, so that the freeze stops something that
    // is moving.
    g.frames(30);
    rt::Instance* walker = g.world->first<vesk::Beetle>();
    vesk::Coin* coin = g.world->first<vesk::Coin>();
    vesk::LeftRightPlatform* lr = g.world->first<vesk::LeftRightPlatform>();
    vesk::UpDownPlatform* ud = g.world->first<vesk::UpDownPlatform>();
    ASSERT_TRUE(walker && coin && lr && ud);
    g.click(kPauseX, kPauseY);
    EXPECT_TRUE(coin->frozen);
    EXPECT_TRUE(lr->frozen);
    EXPECT_TRUE(ud->frozen);
    // The positions are taken after the pausing click, since things may still move while that
    // click is handled. The left-right platform is followed in x and the up-down one in y, the
    // directions in which they travel.
    const double wx = walker->x, lx = lr->x, uy = ud->y;
    g.frames(40);
    EXPECT_EQ(walker->x, wx);
    EXPECT_EQ(lr->x, lx);
    EXPECT_EQ(ud->y, uy);
    g.click(kCentreX, kContinueY);
    EXPECT_FALSE(coin->frozen);
    EXPECT_FALSE(lr->frozen);
    EXPECT_FALSE(ud->frozen);
    g.frames(10);
    // After the continue it is enough that they have moved again. Which way they go is not
    // checked.
    EXPECT_NE(walker->x, wx);
    EXPECT_NE(lr->x, lx);
    EXPECT_NE(ud->y, uy);
}

TEST(PauseMenu, TheDimmingCoversTheViewUnderTheButtonsAndNotTheHud) {
    GameWorld g;
    g.start(flat());
    g.frames(1);
    // Counts the black rectangles at alpha 0.5 that cover the whole 854 x 480 view exactly. A
    // dimming placed by room coordinates would not match once the camera had moved.
    auto dimmings = [&] {
        int n = 0;
        for (const auto& c : g.renderer.calls())
            if (c.type == rt::RecordingRenderer::DrawCall::Type::Rect && c.colour == rt::colours::black &&
                c.alpha == 0.5 && c.box.left == 0 && c.box.top == 0 && c.box.right == 854 && c.box.bottom == 480)
                ++n;
        return n;
    };
    EXPECT_EQ(dimmings(), 0);
    g.click(kPauseX, kPauseY);
    ASSERT_EQ(dimmings(), 1);
    const auto& calls = g.renderer.calls();
    std::size_t dim = 0, lastSprite = 0, continueAt = 0, hudText = 0;
    // What is drawn later lies on top, so the index in the list of calls tells the layers apart.
    // For the dimming and the sprites the last match is kept, for text the first: if the first
    // text comes after the dimming, so does the rest of it.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].type == rt::RecordingRenderer::DrawCall::Type::Rect && calls[i].alpha == 0.5) dim = i;
        if (calls[i].type == rt::RecordingRenderer::DrawCall::Type::Sprite) {
            lastSprite = i;
            if (calls[i].sprite.sprite == g.sprite("scontinue")) continueAt = i;
        }
        if (calls[i].type == rt::RecordingRenderer::DrawCall::Type::Text && hudText == 0) hudText = i;
    }
    EXPECT_GT(continueAt, dim) << "the buttons above the dimming";
    EXPECT_GT(hudText, dim) << "the HUD above it";
    EXPECT_GT(lastSprite, dim);
}

TEST(RestartButton, OneLifeLessThenTheLevelAgainOrTheMainMenu) {
    struct Case {
        int lifes;
        const char* room;
        int lifesAfter;
    };
    // The button takes a life if there is one and restarts the level, so one life left still
    // restarts and leaves 0. With 0 left it goes to the main menu, where the lives are back at 3.
    for (Case c : {Case{2, "rlevel3", 1}, Case{1, "rlevel3", 0}, Case{0, "rmenu", 3}}) {
        GameWorld g;
        g.start(flat());
        g.state().lives = c.lifes;
        g.state().coins = 57;
        g.state().firePower = true;
        g.state().hearts = 1;
        g.state().hiddenBlockFound = true;
        vesk::AdvertLoader* loader = g.world->first<vesk::AdvertLoader>();
        g.frames(3);
        // The loader has already asked once by now. The click on restart must make it ask again
        // and not rest on this first request.
        ASSERT_EQ(loader->loadAsked, 1);
        g.click(kPauseX, kPauseY);
        // Read after the pause and just before the restart click, so that the difference comes
        // from that click alone.
        const int loads = g.ads.counters().loadsRequested;
        g.click(kCentreX, kRestartY);
        EXPECT_EQ(g.world->roomName(), c.room) << c.lifes;
        // The loader asks for a fresh advert in the same frame; a restarted level's
        // controller asks as well.
        EXPECT_EQ(g.ads.counters().loadsRequested, loads + (c.lifes > 0 ? 2 : 1)) << c.lifes;
        EXPECT_EQ(g.state().lives, c.lifesAfter) << c.lifes;
        EXPECT_EQ(g.state().hearts, 3) << c.lifes;
        EXPECT_EQ(g.state().firePower, 0) << c.lifes;
        if (c.lifes > 0) {
            // A restart within the run keeps the coins and the found hidden block, while the fire
            // power is lost and the hearts are full again.
            EXPECT_EQ(g.state().coins, 57);
            EXPECT_EQ(g.state().hiddenBlockFound, 1);
            EXPECT_FALSE(g.world->paused()) << "a restarted level starts unpaused";
            // The restarted room has a new hero, so it walks at 3.5 and not at the 4 that a
            // continue would give.
            EXPECT_EQ(g.hero().spd, 3.5) << "the walking speed it was made with";
            EXPECT_EQ(g.hero().firePower, 0);
        }
    }
}

TEST(PauseMenu, TheLevelSelectAndMainMenuButtons) {
    for (auto [y, room] : {std::pair<double, const char*>{kLevelsY, "rmenu1"}, {kMenuY, "rmenu"}}) {
        GameWorld g;
        g.start(flat());
        g.state().lives = 1;
        g.state().coins = 12;
        g.click(kPauseX, kPauseY);
        g.click(kCentreX, y);
        EXPECT_EQ(g.world->roomName(), room);
        // One click sound from the pause button and one from the menu button.
        EXPECT_EQ(g.played("sndclick2"), 2);
        // Lives 1 and coins 12 differ from what a new run starts with, so the 3 and 0 here can
        // come from nothing but the reset.
        EXPECT_EQ(g.state().lives, 3) << "the menus reset the run";
        EXPECT_EQ(g.state().coins, 0);
    }
}

TEST(DeathMenu, ItsButtonsDependOnTheLivesLeft) {
    struct Case {
        int lifes;
        bool restart;
        double menuY;
        const char* message;
    };
    for (Case c : {Case{0, false, 350, "NO MORE LIVES!"}, Case{1, true, 410, "YOU LOST ONE LIFE!"},
                   Case{2, true, 410, "YOU LOST ONE LIFE!"}}) {
        GameWorld g;
        g.start(flat());
        // The death itself takes no life; the restart button does. With 0 here there is nothing
        // left to restart with, so that button is missing and the main menu button stands at 350
        // instead of 410.
        g.state().lives = c.lifes;
        g.state().hearts = 0;
        g.framesUntil([&] { return g.controller().death == vesk::LevelController::DeathStage::MenuShown; });
        // The menu's objects exist by now, but the message is looked for among the draws, so a
        // frame that draws it has to run.
        g.frames(1);
        EXPECT_EQ(g.world->count<vesk::RestartButton>(), c.restart ? 1u : 0u) << c.lifes;
        ASSERT_EQ(g.world->count<vesk::MainMenuButton>(), 1u);
        EXPECT_EQ(g.world->first<vesk::MainMenuButton>()->y, c.menuY);
        EXPECT_EQ(g.world->first<vesk::MainMenuButton>()->x, kCentreX);
        if (c.restart) {
            EXPECT_EQ(g.world->first<vesk::RestartButton>()->y, 340);
        }
        EXPECT_EQ(g.world->count<vesk::Dimming>(), 1u);
        EXPECT_EQ(g.world->count<vesk::ContinueButton>(), 0u);
        const auto texts = g.renderer.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end()) << c.lifes;
        if (!c.restart) {
            g.click(kCentreX, c.menuY);
            EXPECT_EQ(g.world->roomName(), "rmenu");
            continue;
        }
        // Restarting from the death menu always restarts the room, one life less.
        g.click(kCentreX, 340);
        EXPECT_EQ(g.world->roomName(), "rlevel3");
        EXPECT_EQ(g.state().lives, c.lifes - 1);
        EXPECT_EQ(g.world->count<vesk::Dimming>(), 0u);
        // The restart makes a new controller, which begins in Playing. The old one's stage does
        // not carry over into the room.
        EXPECT_EQ(g.controller().death, vesk::LevelController::DeathStage::Playing);
    }
}

TEST(PauseButton, TheBackKeyPausesAndContinues) {
    GameWorld g;
    g.start(flat());
    g.frames(2);
    // The key is handled in the frame after the tap. The same key pauses a running level and
    // continues a paused one, so it is tapped twice.
    g.tap(rt::keys::back);
    g.frames(1);
    EXPECT_TRUE(g.world->paused());
    EXPECT_EQ(pauseMenuButtons(g), 4u);
    g.tap(rt::keys::back);
    g.frames(1);
    EXPECT_FALSE(g.world->paused());
    EXPECT_EQ(pauseMenuButtons(g), 0u);
    // The speed of 4 shows that the back key goes through the same continue as the button does.
    EXPECT_EQ(g.hero().spd, 4.0);
}

TEST(Interruption, TheBackgroundPausesLikeThePauseButtonLetsGoOfTouchesAndHoldsTheSound) {
    GameWorld g;
    g.start(flat());
    g.frames(2);
    g.world->input().touchDown(1, 200, 430);  // the right button, held
    g.frames(5);
    ASSERT_TRUE(g.world->input().held(rt::keys::right));
    const double x = g.hero().x;
    // Losing the focus holds the sound inside this very call, because no further frame may run in
    // the background. The pause menu comes with the next frame that does run.
    g.world->setFocus(false);
    EXPECT_TRUE(g.audio.suspended()) << "at once, before any frame";
    g.frames(1);
    EXPECT_TRUE(g.world->paused());
    EXPECT_EQ(pauseMenuButtons(g), 4u);
    EXPECT_EQ(g.played("sndclick2"), 0) << "nobody pressed a button";
    // The test never lifts the finger, as its release may not be reported while the game is away.
    // If the touch were kept, the hero would walk off by itself after the continue.
    EXPECT_FALSE(g.world->input().held(rt::keys::right));
    EXPECT_FALSE(g.world->input().pointerDown());
    const double pausedAt = g.hero().x;
    // The hero may take up to two more steps of 3.5 before the pause has hold of it. After that it
    // must not move at all.
    EXPECT_LE(pausedAt - x, 2 * 3.5);
    g.frames(30);
    EXPECT_EQ(g.hero().x, pausedAt);
    // Back in front: the sound goes on, the level waits for the player.
    g.world->setFocus(true);
    EXPECT_FALSE(g.audio.suspended());
    // Getting the focus back does not continue the level by itself. It stays paused until the
    // continue button is clicked.
    g.frames(10);
    EXPECT_TRUE(g.world->paused());
    g.click(kCentreX, kContinueY);
    EXPECT_FALSE(g.world->paused());
}

TEST(Interruption, WhereThePauseIsRefusedOnlyTheSoundHolds) {
    GameWorld g;
    g.start(flat());
    g.frames(2);
    // With the flag touched the pause is refused, as it is for the button. The finish walk then
    // goes on, but the sound has to be held all the same.
    g.world->first<vesk::GoalBanner>()->rising = true;
    g.world->setFocus(false);
    g.frames(1);
    EXPECT_FALSE(g.world->paused());
    EXPECT_EQ(pauseMenuButtons(g), 0u);
    EXPECT_TRUE(g.audio.suspended());
    // A held title theme does not run out while the game is away.
    rt::SoundId jingle = g.sound("sndtrevolan");
    g.audio.play(jingle, false);
    // The jingle is played once, not looped, and started while the sound is held. After 600 frames
    // it still counts as playing because its time stands still. The same number of frames with the
    // focus back is enough for it to end.
    g.frames(600);
    EXPECT_TRUE(g.audio.isPlaying(jingle));
    g.world->setFocus(true);
    g.frames(600);
    EXPECT_FALSE(g.audio.isPlaying(jingle));
}

}  // namespace
