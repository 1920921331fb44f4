// The touch buttons are drawn while the player plays by touch, from a scripted input as the
// simulator reads it; their regions answer fingers all the time.
#include <gtest/gtest.h>

#include <algorithm>

#include "../game/game_world.hpp"
#include "runtime/simulator.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

// Which of the four buttons the last picture showed.
int buttonsDrawn(GameWorld& g) {
    // Counts sprite draws, so a full set gives 3; the fire button is not looked for.
    int n = 0;
    for (const auto& c : g.renderer.callsOfType(rt::RecordingRenderer::DrawCall::Type::Sprite))
        for (const char* s : {"sleft", "sright", "sjump"}) n += c.sprite.sprite == g.sprite(s);
    return n;
}

TEST(TouchVisibility, ButtonsShowFromTheFirstTouchAndHideWhenKeysAreUsed) {
    const std::string script =
        "0   key-down 39\n"
        "10  key-up 39\n"
        "20  touch-down 1 60 430   # the left button\n"
        "25  touch-up 1\n"
        "40  key-down 38\n"
        "41  key-up 38\n";
    struct Case {
        const char* device;
        bool touchOnly;
        std::vector<std::pair<int, bool>> shownAt;  // frame, buttons drawn
    };
    // Frames 19 and 20, 39 and 40 sit either side of a change. At 39 the finger has been up since
    // 25, so the buttons outlast the touch. The phone starts with them shown, yet the key pressed
    // at frame 0 hides them in that same frame.
    for (const Case& c : {Case{"desktop", false, {{0, false}, {19, false}, {20, true}, {39, true}, {40, false}, {60, false}}},
                          Case{"phone", true, {{0, false}, {19, false}, {20, true}, {40, false}}}}) {
        SCOPED_TRACE(c.device);
        GameWorld g;
        RoomBuilder b("rlevel3");
        b.ground(0, 49).level(400);
        g.start(b);
        g.world->input().setTouchControlsShown(c.touchOnly);
        if (c.touchOnly) {
            g.frames(1);
            EXPECT_EQ(buttonsDrawn(g), 3) << "a phone shows them from the start";
        }
        std::vector<rt::ScriptEvent> events = rt::parseInputScript(script, "script");
        std::size_t next = 0;
        double xBeforeTouch = 0;
        for (int frame = 0; frame <= 60; ++frame) {
            // Events go in before their frame runs, so that frame's picture already shows their
            // effect. The index only moves forward, so events must come in frame order: one out of
            // place would block all after it.
            for (; next < events.size() && events[next].frame == frame; ++next) {
                const rt::ScriptEvent& e = events[next];
                rt::Input& in = g.world->input();
                // The id is a key code in key events and a finger number in touch events.
                if (e.type == rt::ScriptEvent::KeyDown) in.keyDown(static_cast<int>(e.id));
                if (e.type == rt::ScriptEvent::KeyUp) in.keyUp(static_cast<int>(e.id));
                if (e.type == rt::ScriptEvent::TouchDown) in.touchDown(e.id, e.x, e.y);
                if (e.type == rt::ScriptEvent::TouchUp) in.touchUp(e.id);
            }
            if (frame == 20) xBeforeTouch = g.hero().x;
            g.frames(1);
            auto want = std::find_if(c.shownAt.begin(), c.shownAt.end(), [&](auto& p) { return p.first == frame; });
            if (want != c.shownAt.end()) {
                EXPECT_EQ(buttonsDrawn(g), want->second ? 3 : 0) << "frame " << frame;
            }
            // Right was released at frame 10; still held, it would cancel the left button and the
            // hero would stand still.
            if (frame == 20) {
                EXPECT_LT(g.hero().x, xBeforeTouch) << "the first touch already walks";
            }
        }
    }
}

}  // namespace
