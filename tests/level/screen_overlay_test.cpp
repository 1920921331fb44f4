// What the player sees beyond the rules: the title card at a level's start, the fade between
// rooms, the attempt's stars during the wait after the finish walk, and the flash and shake
// of a hit or a boss stomp. All of it is drawn only; the golden replays show that no frame
// plays otherwise for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../enemies/enemy_rooms.hpp"
#include "enemies/boss.hpp"
#include "level/screen_overlay.hpp"

namespace {

using Call = rt::RecordingRenderer::DrawCall;
using vtest::GameWorld;
using vtest::RoomBuilder;

bool hasText(const GameWorld& g, const std::string& text) {
    const std::vector<std::string> t = g.renderer.texts();
    return std::find(t.begin(), t.end(), text) != t.end();
}

// The opacity of the black over the whole screen in the last picture (0: none).
double fullScreenBlack(const GameWorld& g) {
    double black = 0;
    for (const Call& c : g.renderer.callsOfType(Call::Type::Rect))
        if (c.colour == rt::colours::black && c.box.left <= 0 && c.box.top <= 0 && c.box.right >= 854 &&
            c.box.bottom >= 480)
            black = c.alpha;
    return black;
}

std::vector<Call> spritesOf(const GameWorld& g, const char* name) {
    std::vector<Call> out;
    for (const Call& c : g.renderer.callsOfType(Call::Type::Sprite))
        if (c.sprite.sprite == g.sprite(name)) out.push_back(c);
    return out;
}

// A flat level of the named room, the hero at x 400.
RoomBuilder flat(const char* room) { return vtest::flatLevel({.name = room, .width = 4000, .heroX = 400}); }

TEST(TitleCard, NamesTheLevelAndItsWorldForASecondAndAHalfOverThePlay) {
    struct Case {
        const char* room;
        const char* level;
        const char* world;
    };
    const Case cases[] = {
        {"rlevel3", "LEVEL 3", "MEADOWVALE"},
        {"rlevel14", "LEVEL 14", "SALTWIND COAST"},
        {"rlevel27", "LEVEL 27", "CINDER SPANS"},
    };
    for (const Case& c : cases) {
        GameWorld g;
        g.start(flat(c.room));
        g.keyDown(rt::keys::right);
        g.frames(1);
        EXPECT_TRUE(hasText(g, c.level) && hasText(g, c.world)) << c.room << ": from the first frame";
        g.frames(vesk::kCardFrames - 1);
        EXPECT_TRUE(hasText(g, c.world)) << c.room << ": still in its last frame";
        EXPECT_GT(g.hero().x, 400 + 80 * 3.5) << c.room << ": the play goes on under it";
        g.frames(1);
        EXPECT_FALSE(hasText(g, c.world)) << c.room << ": gone";
        EXPECT_TRUE(hasText(g, c.level)) << c.room << ": the HUD's own level number stays";
    }
    // Faded in and out, fully shown between.
    GameWorld g;
    g.start(flat("rlevel3"));
    std::vector<double> alpha;
    for (int f = 0; f < vesk::kCardFrames + 1; ++f) {
        g.frames(1);
        alpha.push_back(vesk::titleCardAt(*g.world));
    }
    EXPECT_GT(alpha.front(), 0);
    EXPECT_LT(alpha.front(), 0.2);
    EXPECT_EQ(alpha[vesk::kCardFrames / 2], 1);
    EXPECT_GT(alpha[vesk::kCardFrames - 1], 0);
    EXPECT_EQ(alpha.back(), 0);
}

TEST(TitleCard, ShowsNowhereButInALevel) {
    GameWorld g;
    g.start({}, "rmenu");
    g.frames(1);
    EXPECT_EQ(vesk::titleCardAt(*g.world), 0);
    for (const char* world : {"MEADOWVALE", "SALTWIND COAST", "CINDER SPANS"}) EXPECT_FALSE(hasText(g, world));
}

TEST(Fade, ARoomFadesInAndTheLastFrameBeforeAChangeDarkensWithoutHoldingItUp) {
    GameWorld g;
    std::vector<rt::RoomDef> rooms;
    rooms.push_back(flat("rlevel3").room);
    rooms.push_back(flat("rlevel4").room);
    g.start(std::move(rooms), "rlevel3");
    std::vector<double> black;
    for (int f = 0; f < vesk::kFadeInFrames + 1; ++f) {
        g.frames(1);
        black.push_back(fullScreenBlack(g));
    }
    EXPECT_DOUBLE_EQ(black.front(), vesk::kFadeInFrom) << "the first frame";
    EXPECT_TRUE(std::is_sorted(black.rbegin(), black.rend())) << "lighter every frame";
    EXPECT_EQ(black.back(), 0) << "the fade is over";

    // A change asked for in a frame takes effect at its end, as ever: only its picture darkens.
    g.world->gotoRoom("rlevel4");
    g.frames(1);
    EXPECT_DOUBLE_EQ(fullScreenBlack(g), vesk::kLastFrameBlack);
    EXPECT_EQ(g.world->roomName(), "rlevel4");
    g.frames(1);
    EXPECT_DOUBLE_EQ(fullScreenBlack(g), vesk::kFadeInFrom) << "the next room fades in from its first frame";
}

TEST(Fade, TheWaitAfterTheFinishWalkFadesToBlackAsItEnds) {
    GameWorld g;
    std::vector<rt::RoomDef> rooms;
    RoomBuilder b("rlevel3", 1200);
    b.ground(0, 29).level(1000).place("oflag0", 1100, 400);
    rooms.push_back(std::move(b.room));
    rooms.push_back(flat("rlevel4").room);
    g.start(std::move(rooms), "rlevel3");
    g.keyDown(rt::keys::right);
    g.framesUntil([&] { return g.hero().completedLevel(); }, 200);
    g.framesUntil([&] { return g.hero().walkOffWait < vesk::Hero::kFinishTimer; }, 400);
    // Frame by frame to the room's end: the black grows over the last frames, full in the last.
    double last = 0;
    int frames = 0;
    while (g.world->roomName() == "rlevel3" && frames < 400) {
        const double left = g.hero().walkOffWait;  // frames of the wait still to come before this one
        g.frames(1);
        ++frames;
        const double black = fullScreenBlack(g);
        if (left > vesk::kFadeOutFrames) {
            EXPECT_EQ(black, 0) << left;
        } else {
            EXPECT_GT(black, last) << left;
        }
        last = black;
    }
    EXPECT_EQ(g.world->roomName(), "rlevel4");
    EXPECT_EQ(last, 1) << "the last frame of the level is black";
    EXPECT_EQ(frames, 300 - 1) << "the wait is as long as ever";
}

TEST(FinishStars, TheAttemptsStarsStayOnTheScreenDuringTheWait) {
    GameWorld g;
    RoomBuilder b("rlevel3", 1200);
    b.ground(0, 29).level(1000).place("oflag0", 1100, 400);
    g.start(b);
    g.controller().takeStar(0);
    g.controller().takeStar(2);
    g.keyDown(rt::keys::right);
    g.framesUntil([&] { return g.hero().completedLevel(); }, 200);
    g.frames(1);
    EXPECT_TRUE(spritesOf(g, "sstar").empty()) << "not while the hero is still on its way out";
    g.framesUntil([&] { return g.hero().walkOffWait < vesk::Hero::kFinishTimer; }, 400);
    g.frames(vesk::kStarsFadeIn);
    const std::vector<Call> stars = spritesOf(g, "sstar");
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_LT(stars[0].sprite.x, stars[1].sprite.x);
    EXPECT_LT(stars[1].sprite.x, stars[2].sprite.x);
    EXPECT_EQ(stars[0].sprite.colour, rt::colours::white) << "taken";
    EXPECT_NE(stars[1].sprite.colour, rt::colours::white) << "missed: dark";
    EXPECT_LT(stars[1].sprite.alpha, stars[0].sprite.alpha);
    EXPECT_EQ(stars[2].sprite.colour, rt::colours::white) << "taken";
    EXPECT_EQ(stars[0].sprite.alpha, 1);
}

// ---- hits you see ------------------------------------------------------------------------

// Where a tile of the ground at room x 440 is drawn (its view x), and the HUD's first heart.
struct Landmarks {
    double tileX = 0, heartX = 0, viewX = 0;
    rt::Colour hero;
};

Landmarks landmarks(GameWorld& g) {
    Landmarks l;
    for (const Call& c : g.renderer.callsOfType(Call::Type::Sprite)) {
        if (c.sprite.sprite == g.sprite("sheart") && l.heartX == 0) l.heartX = c.sprite.x;
        if (c.sprite.sprite == g.hero().sprite()) l.hero = c.sprite.colour;
    }
    l.viewX = g.world->view().x;
    // Any sprite of the ground row gives the room's drawing offset.
    for (const Call& c : g.renderer.callsOfType(Call::Type::Sprite))
        if (c.sprite.y >= 395 - 10 && c.sprite.y <= 400 + 10 && c.sprite.sprite != g.hero().sprite()) {
            l.tileX = c.sprite.x + l.viewX;  // back in room coordinates, shake included
            break;
        }
    return l;
}

TEST(HitFeel, AHitFlashesTheHeroAndABossStompShakesTheViewButNeverTheCamera) {
    struct Case {
        const char* what;
        int shakeFrames;
        bool flashes;
    };
    const Case cases[] = {
        {"a heart hit", vesk::ScreenEffects::kHitShakeFrames, true},
        {"a stomp on the boss", vesk::ScreenEffects::kStompShakeFrames, false},
    };
    for (const Case& c : cases) {
        GameWorld g;
        const std::string what = c.what;
        if (what == "a heart hit") {
            g.start(vtest::flatLevel(400).place("oenemy1", 440, vtest::kEnemyOnGround));
            g.framesUntil([&] { return g.state().hearts < 3; }, 60);
        } else {
            RoomBuilder b("rlevel10", 2400);
            b.ground(0, 59).level(100).place("obossview", 600, 0).place("oboss", 800, 350).place("ochain", 1400, 120);
            g.start(std::move(b));
            vesk::Boss& boss = vtest::only<vesk::Boss>(g);
            boss.hopWait = boss.shotWait = 1e9;
            g.frames(1);
            g.hero().placeAt(boss.x, boss.y - 70);
            g.hero().vspd = 2;
            g.framesUntil([&] { return boss.life < 5; }, 20);
        }
        // The frame of the hit or stomp, and every frame after it.
        std::vector<Landmarks> seen;
        seen.push_back(landmarks(g));
        for (int f = 0; f < c.shakeFrames + 2; ++f) {
            g.frames(1);
            seen.push_back(landmarks(g));
        }
        const Landmarks& calm = seen.back();
        int shaken = 0, flashed = 0;
        for (std::size_t f = 0; f < seen.size(); ++f) {
            EXPECT_EQ(seen[f].viewX, calm.viewX) << what << " frame " << f << ": the camera stays";
            EXPECT_EQ(seen[f].heartX, calm.heartX) << what << " frame " << f << ": the HUD stays";
            if (seen[f].tileX != calm.tileX) {
                ++shaken;
                EXPECT_LT(static_cast<int>(f), c.shakeFrames) << what << ": shaken only at first";
                EXPECT_LE(std::abs(seen[f].tileX - calm.tileX), vesk::ScreenEffects::kHitShake) << what;
            }
            if (seen[f].hero == vesk::kHeroFlash) ++flashed;
        }
        EXPECT_GE(shaken, c.shakeFrames / 2) << what;
        EXPECT_EQ(flashed > 0, c.flashes) << what;
        EXPECT_EQ(seen.front().hero == vesk::kHeroFlash, c.flashes) << what << ": from the frame of the hit";
        EXPECT_EQ(calm.hero, rt::colours::white) << what << ": over";
    }
}

TEST(HitFeel, TheFlashAndShakeLeaveTheHerosFieldsAlone) {
    // The blink of the grace period is the rules' own (its alpha is traced): the flash is a
    // colour of the drawing, never the hero's `blend` or `alpha`.
    GameWorld g, plain;
    rt::NullRenderer nothing;
    g.start(vtest::flatLevel(400).place("oenemy1", 440, vtest::kEnemyOnGround));
    plain.start(vtest::flatLevel(400).place("oenemy1", 440, vtest::kEnemyOnGround));
    for (int f = 0; f < 60; ++f) {
        g.frames(1);
        plain.world->frame(nothing);
        EXPECT_EQ(g.hero().alpha, plain.hero().alpha) << f;
        EXPECT_EQ(g.hero().blend, plain.hero().blend) << f;
        EXPECT_EQ(g.hero().x, plain.hero().x) << f;
        EXPECT_EQ(g.world->view().x, plain.world->view().x) << f;
    }
    EXPECT_EQ(g.state().hearts, 2);
}

}  // namespace
