// Keys, touch regions acting as keys, and the pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/input.hpp"
#include "test_world.hpp"

namespace {

using rt::Input;

TEST(Input, KeyPressedAndReleasedWithinOneFrameReportsBoth) {
    Input in;
    in.keyDown(38);
    in.keyUp(38);
    in.beginFrame();
    EXPECT_TRUE(in.pressed(38));
    EXPECT_TRUE(in.released(38));
    EXPECT_FALSE(in.held(38));
    in.beginFrame();
    EXPECT_FALSE(in.pressed(38));
    EXPECT_FALSE(in.released(38));
}

TEST(Input, HeldKeyIsPressedOnlyInItsFirstFrame) {
    Input in;
    in.keyDown(39);
    in.beginFrame();
    EXPECT_TRUE(in.pressed(39));
    EXPECT_TRUE(in.held(39));
    in.keyDown(39);  // auto-repeat from a keyboard is not a new press
    in.beginFrame();
    EXPECT_FALSE(in.pressed(39));
    EXPECT_TRUE(in.held(39));
    in.keyUp(39);
    in.beginFrame();
    EXPECT_TRUE(in.released(39));
    EXPECT_FALSE(in.held(39));
    EXPECT_FALSE(in.held(-1));
    EXPECT_FALSE(in.pressed(9999));
}

TEST(Input, FingersInRegionsActAsKeysAndSlideBetweenThem) {
    Input in;
    in.setLayerSize(854, 480);
    in.addTouchRegion({37, 0, 330, 140, 240});
    in.addTouchRegion({39, 140, 330, 170, 240});
    in.addTouchRegion({39, 140, 330, 170, 240});  // registering again is harmless
    EXPECT_EQ(in.touchRegions().size(), 2u);

    in.touchDown(1, 50, 400);
    in.beginFrame();
    EXPECT_TRUE(in.pressed(37));
    EXPECT_TRUE(in.held(37));

    in.touchMove(1, 200, 400);  // slides into the right region
    in.beginFrame();
    EXPECT_TRUE(in.released(37));
    EXPECT_FALSE(in.held(37));
    EXPECT_TRUE(in.pressed(39));

    in.touchDown(2, 60, 420);  // a second finger on left: both held at once
    in.beginFrame();
    EXPECT_TRUE(in.held(37));
    EXPECT_TRUE(in.held(39));

    in.touchDown(3, 150, 420);  // another finger on right: still one key, no new press
    in.touchUp(1);
    in.beginFrame();
    EXPECT_TRUE(in.held(39));
    EXPECT_FALSE(in.pressed(39));
    EXPECT_FALSE(in.released(39));

    in.releaseAllTouches();  // the window lost focus
    in.beginFrame();
    EXPECT_FALSE(in.held(37));
    EXPECT_FALSE(in.held(39));
    EXPECT_TRUE(in.released(37));
}

TEST(Input, KeyboardAndTouchOnTheSameKeyActAsOne) {
    Input in;
    in.addTouchRegion({38, 0, 0, 100, 100});
    in.keyDown(38);
    in.beginFrame();
    in.touchDown(1, 10, 10);
    in.keyUp(38);
    in.beginFrame();
    EXPECT_TRUE(in.held(38));
    EXPECT_FALSE(in.released(38)) << "the finger still holds it";
    in.touchUp(1);
    in.beginFrame();
    EXPECT_TRUE(in.released(38));
}

TEST(Input, RegionsBeyondTheLayerGetNoTouches) {
    Input in;
    in.setLayerSize(854, 480);
    in.addTouchRegion({38, 654, 380, 854, 480});  // reaches past the right and bottom edges
    in.touchDown(1, 900, 400);
    in.beginFrame();
    EXPECT_FALSE(in.held(38));
    in.touchDown(2, 800, 470);
    in.beginFrame();
    EXPECT_TRUE(in.held(38));
}

TEST(Input, LosingTheFocusLetsGoOfEverythingWithoutATap) {
    Input in;
    in.setLayerSize(854, 480);
    in.addTouchRegion({39, 0, 300, 200, 180});
    in.keyDown(37);
    in.touchDown(1, 100, 400);  // the pointer, and the right key
    in.beginFrame();
    ASSERT_TRUE(in.held(37) && in.held(39) && in.pointerDown());
    in.loseFocus();
    in.beginFrame();
    EXPECT_TRUE(in.lostFocus());
    EXPECT_FALSE(in.focused());
    EXPECT_FALSE(in.held(37));
    EXPECT_FALSE(in.held(39));
    EXPECT_FALSE(in.pointerDown());
    EXPECT_FALSE(in.pointerReleasedThisFrame()) << "a finger lifted by the interruption taps nothing";
    ASSERT_EQ(in.pointerEvents().size(), 1u);
    EXPECT_EQ(in.pointerEvents()[0].type, Input::PointerEvent::Moved) << "the pointer leaves what it was on";
    in.loseFocus();  // still away: reported once
    in.beginFrame();
    EXPECT_FALSE(in.lostFocus());
    in.regainFocus();
    in.beginFrame();
    EXPECT_TRUE(in.focused());
    EXPECT_FALSE(in.lostFocus());
}

TEST(Input, FirstFingerIsThePointer) {
    Input in;
    in.touchDown(5, 10, 20);
    in.touchDown(6, 30, 40);  // a second finger does not move the pointer, but presses there
    in.beginFrame();
    ASSERT_EQ(in.pointerEvents().size(), 2u);
    EXPECT_EQ(in.pointerEvents()[0].type, Input::PointerEvent::Pressed);
    EXPECT_FALSE(in.pointerEvents()[0].otherFinger);
    EXPECT_EQ(in.pointerEvents()[1].type, Input::PointerEvent::Pressed);
    EXPECT_TRUE(in.pointerEvents()[1].otherFinger);
    EXPECT_DOUBLE_EQ(in.pointerEvents()[1].x, 30);
    EXPECT_TRUE(in.pointerDown());
    in.touchUp(6);
    in.beginFrame();
    ASSERT_EQ(in.pointerEvents().size(), 1u);
    EXPECT_EQ(in.pointerEvents()[0].type, Input::PointerEvent::Released);
    EXPECT_FALSE(in.pointerReleasedThisFrame()) << "the second finger's lift is no tap of the pointer";
    in.touchUp(5);
    in.beginFrame();
    EXPECT_TRUE(in.pointerReleasedThisFrame());
    EXPECT_DOUBLE_EQ(in.pointerX(), 10);
}

TEST(Input, EnterAndSpaceTapTheScreen) {
    Input in;
    in.keyDown(rt::keys::enter);
    in.beginFrame();
    EXPECT_TRUE(in.pointerReleasedThisFrame()) << "what a tap anywhere skips, Enter skips";
    EXPECT_TRUE(in.pointerEvents().empty()) << "but no pointer handler sees it";
    EXPECT_TRUE(in.pressed(rt::keys::enter));
    in.keyDown(rt::keys::enter);  // held (a repeat)
    in.beginFrame();
    EXPECT_FALSE(in.pointerReleasedThisFrame());
    in.keyUp(rt::keys::enter);
    in.keyDown(rt::keys::space);
    in.beginFrame();
    EXPECT_TRUE(in.pointerReleasedThisFrame());
    in.keyDown(rt::keys::up);
    in.keyDown('X');
    in.beginFrame();
    EXPECT_FALSE(in.pointerReleasedThisFrame()) << "other keys are no tap";
}

// The touch buttons show while the player plays by touch. One script per device: each step
// is the events before a frame and whether the buttons show in that frame.
TEST(Input, TouchButtonsShowFromATouchUntilAKeyOrPadButton) {
    struct Step {
        const char* events;  // k<code> key down, u<code> key up, t finger down, r finger up, m mouse click
        bool shown;
    };
    struct Device {
        const char* name;
        bool touchOnly;
        std::vector<Step> steps;
    };
    const std::vector<Device> devices = {
        {"desktop", false,
         {{"", false},
          {"m", false},  // the mouse is the pointer, not a finger
          {"t", true},   // the first touch shows them ...
          {"r", true},   // ... and they stay after the finger lifts
          {"k39", false},  // a key (or a pad button, which arrives as one) hides them
          {"u39", false},
          {"k8", false},
          {"t", true},
          {"k8", true},  // the back key is every phone's: it hides nothing
          {"t k37", false},  // the last event of the frame decides
          {"k37 t", true}}},
        {"touch-only device", true, {{"", true}, {"t", true}, {"k32", false}, {"t", true}}},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        Input in;
        in.setLayerSize(854, 480);
        in.setTouchControlsShown(d.touchOnly);
        std::int64_t finger = 0;
        int frame = 0;
        for (const Step& s : d.steps) {
            std::string ev = s.events;
            for (std::size_t i = 0; i < ev.size(); ++i) {
                switch (ev[i]) {
                    case 'k': in.keyDown(std::atoi(ev.c_str() + i + 1)); break;
                    case 'u': in.keyUp(std::atoi(ev.c_str() + i + 1)); break;
                    case 't': in.touchDown(++finger, 400, 200); break;
                    case 'r': in.touchUp(finger); break;
                    case 'm':
                        in.mouseDown(400, 200);
                        in.mouseUp(400, 200);
                        break;
                    default: break;
                }
            }
            in.beginFrame();
            EXPECT_EQ(in.touchControlsShown(), s.shown) << "frame " << frame << " after \"" << s.events << "\"";
            ++frame;
        }
    }
}

// Pointer handlers on instances: pressed, released and left.
class Button : public rt::Instance {
public:
    int pressed = 0, released = 0, left = 0;
    void onPointerPressed() override { ++pressed; }
    void onPointerReleased() override { ++released; }
    void onPointerLeft() override { ++left; }
};

TEST(Input, PointerHandlersReachTheInstancesUnderThePointer) {
    rttest::TestWorld t;
    t.kinds.add<Button>("obutton").sprite("box40");
    rt::World& w = t.build();
    w.view().x = 1000;  // the pointer is in screen space; the buttons live in the room
    auto* a = w.create<Button>(1010, 10);
    auto* b = w.create<Button>(1200, 10);
    w.input().mouseDown(20, 20);
    t.frames(1);
    EXPECT_EQ(a->pressed, 1);
    EXPECT_EQ(b->pressed, 0);
    w.input().mouseMove(300, 300);  // slides off while held
    t.frames(1);
    EXPECT_EQ(a->left, 1);
    w.input().mouseUp(210, 20);
    t.frames(1);
    EXPECT_EQ(b->released, 1);
    EXPECT_EQ(a->released, 0);
}

}  // namespace
