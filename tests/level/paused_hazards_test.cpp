// What a pause does to the hazards of a level: while the pause menu is up nothing hurts the
// hero, every kind that can hurt it (the boss and its fireballs, the fire bars, the fish,
// the rocks that settle and the boulders) stands where it was, and continuing takes each on
// exactly from there. The back key pauses at the same moment of the frame as a press on the
// pause button: before any of that frame's hazards.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../game/game_world.hpp"
#include "enemies/boss.hpp"
#include "enemies/fish.hpp"
#include "platforms/fixtures.hpp"
#include "platforms/rocks.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

constexpr double kHeroX = 400, kHeroY = vtest::kHeroOnGround;
constexpr double kPauseX = 819, kPauseY = 35;  // the pause button's middle, on the screen

// Ground all along and the hero standing at kHeroX; boss levels have their camera marker and
// gate.
RoomBuilder level(const char* name = "rlevel3") {
    RoomBuilder b = vtest::flatLevel({.name = name, .width = 2400, .heroX = kHeroX});
    if (std::string(name) == "rlevel10") b.place("obossview", 600, 0).place("ochain", 1400, 120);
    return b;
}

// ---- nothing hurts ------------------------------------------------------------------------

struct Contact {
    const char* what;
    const char* room;
    std::function<void(RoomBuilder&)> place;     // what the room holds besides the hero
    std::function<void(GameWorld&)> touch;       // puts a hazard on the hero, before the pause
};

TEST(PausedHazards, NothingTouchingTheHeroHurtsItWhileTheLevelIsPaused) {
    const Contact cases[] = {
        {"the boss", "rlevel10", [](RoomBuilder& b) { b.place("oboss", 1100, 350); },
         [](GameWorld& g) {
             vesk::Boss* boss = g.world->first<vesk::Boss>();
             boss->activity = vesk::Boss::Activity::Active;
             boss->x = kHeroX;
             boss->y = kHeroY;
         }},
        {"its fireball", "rlevel10", [](RoomBuilder&) {},
         [](GameWorld& g) { g.world->create<vesk::BossFire>(kHeroX, kHeroY); }},
        {"a fire bar pointing down at the hero", "rlevel3",
         [](RoomBuilder& b) { b.place("ofirecastle", kHeroX, 160, {{"len", rt::Value(2.0)}}); },
         [](GameWorld& g) { g.world->first<vesk::FireBar>()->setImageAngle(270); }},
        {"a fish", "rlevel3", [](RoomBuilder&) {},
         [](GameWorld& g) { g.world->create<vesk::Fish>(kHeroX, kHeroY); }},
        {"a rock of kind 2 falling on the hero", "rlevel3", [](RoomBuilder&) {},
         [](GameWorld& g) {
             auto* rock = g.world->create<vesk::SettlingRock>(kHeroX - 12, 320);
             rock->stage = vesk::FallingRock::Stage::Falling;
             rock->gravity = vesk::FallingRock::kGravity;
             rock->vspeed = 4;
         }},
        {"a boulder", "rlevel3", [](RoomBuilder&) {},
         [](GameWorld& g) { g.world->create<vesk::Boulder>(kHeroX, 330); }},
    };
    for (const Contact& c : cases) {
        GameWorld g;
        RoomBuilder b = level(c.room);
        c.place(b);
        g.start(b);
        c.touch(g);
        // Paused by the back key in the first frame of the contact.
        g.tap(rt::keys::back);
        g.frames(60);
        ASSERT_TRUE(g.world->paused()) << c.what;
        EXPECT_EQ(g.state().hearts, 3) << c.what;
        EXPECT_EQ(g.state().lives, 3) << c.what;
        EXPECT_EQ(g.hero().graceLeft, 0) << c.what;
        EXPECT_EQ(g.played("sndhit1"), 0) << c.what;
        // Continued, the same contact hurts at once: it was a real one.
        g.tap(rt::keys::back);
        g.frames(3);
        EXPECT_FALSE(g.world->paused()) << c.what;
        EXPECT_TRUE(g.state().hearts < 3 || g.state().lives < 3) << c.what << " hurts once the level goes on";
    }
}

// ---- standing still and going on ----------------------------------------------------------

// Everything of the hazards a frame can change: place, picture, every published field and,
// with `motion`, the speeds and gravity (which the pause holds aside); with the hearts and
// lives, and the hero's place and grace period.
std::string hazards(GameWorld& g, bool motion = true) {
    static const std::set<std::string> kinds = {"oboss", "obossfire", "ofirecastle", "ofish", "ofall2", "ofall3"};
    std::ostringstream out;
    out.precision(17);
    g.world->inspect([&](const rt::Instance& i) {
        const std::string& name = g.kinds.info(i.kind()).name;
        if (name == "o_char") {
            out << "hero " << i.x << ',' << i.y << ' ' << g.hero().graceLeft << ';';
            return;
        }
        if (!kinds.count(name)) return;
        out << name << ' ' << i.x << ',' << i.y << ' ';
        if (motion) out << i.hspeed << ',' << i.vspeed << ',' << i.gravity << ' ';
        out << i.imageAngle() << ',' << i.frame << ',' << i.alpha;
        for (rt::KindId k = i.kind(); k != rt::kNoKind; k = g.kinds.info(k).parent)
            for (const auto& [field, access] : g.kinds.info(k).fields)
                if (access.type == rt::FieldType::Number && access.get)
                    if (const rt::Value v = access.get(i); std::holds_alternative<double>(v))
                        out << ' ' << field << '=' << std::get<double>(v);
        out << ';';
    });
    out << " colpi " << g.state().hearts << " lifes " << g.state().lives;
    return out.str();
}

struct Scene {
    const char* what;
    const char* room;
    std::function<void(RoomBuilder&)> place;
    int pauseAt;  // frames played before the back key pauses
};

TEST(PausedHazards, EachStandsStillWhilePausedAndContinueTakesItOnFromWhereItStood) {
    constexpr int kPaused = 150, kAfter = 300;
    const Scene scenes[] = {
        {"the boss hopping and throwing", "rlevel10", [](RoomBuilder& b) { b.place("oboss", 800, 350); }, 260},
        {"a fire bar turning", "rlevel3",
         [](RoomBuilder& b) { b.place("ofirecastle", kHeroX, 160, {{"len", rt::Value(2.0)}}); }, 200},
        {"a fish in mid-leap", "rlevel3", [](RoomBuilder& b) { b.place("ofish", kHeroX, 540); }, 40},
        {"a rock of kind 2 shaking, then falling on the hero", "rlevel3",
         [](RoomBuilder& b) { b.place("ofall2", kHeroX - 10, 40); }, 30},
        {"a rock of kind 2 falling on the hero", "rlevel3",
         [](RoomBuilder& b) { b.place("ofall2", kHeroX - 10, 40); }, 66},
        {"a boulder counting the hero's time below it", "rlevel3",
         [](RoomBuilder& b) { b.place("ofall3", kHeroX, 40); }, 20},
        {"a boulder falling on the hero", "rlevel3", [](RoomBuilder& b) { b.place("ofall3", kHeroX, 40); }, 104},
    };
    for (const Scene& s : scenes) {
        // The scene played through without a pause, frame by frame.
        std::vector<std::string> played, still;
        {
            GameWorld g;
            RoomBuilder b = level(s.room);
            s.place(b);
            g.start(b);
            for (int f = 0; f < s.pauseAt + kAfter; ++f) {
                g.frames(1);
                played.push_back(hazards(g));
                still.push_back(hazards(g, false));
            }
        }
        GameWorld g;
        RoomBuilder b = level(s.room);
        s.place(b);
        g.start(b);
        g.frames(s.pauseAt);
        ASSERT_EQ(hazards(g), played[s.pauseAt - 1]) << s.what;
        g.tap(rt::keys::back);
        for (int f = 0; f < kPaused; ++f) {
            g.frames(1);
            ASSERT_TRUE(g.world->paused()) << s.what;
            ASSERT_EQ(hazards(g, false), still[s.pauseAt - 1]) << s.what << ": paused frame " << f;
        }
        // Continued by the back key: from there on each frame is the frame the scene would
        // have played without the pause.
        g.tap(rt::keys::back);
        for (int f = s.pauseAt; f < s.pauseAt + kAfter; ++f) {
            g.frames(1);
            ASSERT_FALSE(g.world->paused()) << s.what;
            ASSERT_EQ(hazards(g), played[f]) << s.what << ": frame " << f << " of the scene";
        }
    }
}

// ---- the back key pauses where a tap on the button does -----------------------------------

TEST(PausedHazards, TheBackKeyPausesBeforeTheFramesHazardsAsAPressOnThePauseButtonDoes) {
    // A walker comes from the right into the hero standing still; the first contact's frame
    // is found by playing it unpaused.
    auto room = [] {
        RoomBuilder b = level();
        b.place("oenemy1", kHeroX + 200, 380);
        return b;
    };
    int contact = 0;
    {
        GameWorld g;
        g.start(room());
        contact = g.framesUntil([&] { return g.state().hearts < 3; }, 600);
        ASSERT_LT(contact, 600) << "the walker reaches the hero";
    }
    enum class How { BackKey, PauseButton };
    for (How how : {How::BackKey, How::PauseButton}) {
        const char* what = how == How::BackKey ? "the back key" : "the pause button";
        GameWorld g;
        g.start(room());
        g.frames(contact - 1);
        ASSERT_EQ(g.state().hearts, 3) << what;
        // Pressed for the frame of the contact.
        if (how == How::BackKey) {
            g.tap(rt::keys::back);
            g.frames(1);
        } else {
            g.click(kPauseX, kPauseY);
        }
        EXPECT_TRUE(g.world->paused()) << what;
        g.frames(30);
        EXPECT_EQ(g.state().hearts, 3) << what << ": paused before the contact cost a heart";
    }
}

}  // namespace
