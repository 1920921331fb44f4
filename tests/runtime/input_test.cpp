// Keys, touch regions acting as keys, and the pointer.
#include <gtest/gtest.h>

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

TEST(Input, FirstFingerIsThePointer) {
    Input in;
    in.touchDown(5, 10, 20);
    in.touchDown(6, 30, 40);  // a second finger does not move the pointer
    in.beginFrame();
    ASSERT_EQ(in.pointerEvents().size(), 1u);
    EXPECT_EQ(in.pointerEvents()[0].type, Input::PointerEvent::Pressed);
    EXPECT_TRUE(in.pointerDown());
    in.touchUp(6);
    in.beginFrame();
    EXPECT_FALSE(in.pointerReleasedThisFrame());
    in.touchUp(5);
    in.beginFrame();
    EXPECT_TRUE(in.pointerReleasedThisFrame());
    EXPECT_DOUBLE_EQ(in.pointerX(), 10);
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
