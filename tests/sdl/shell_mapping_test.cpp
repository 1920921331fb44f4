// The desktop shell's pure parts: letterboxing, window-to-layer mapping, the key tables of
// keyboard and gamepad, merging key sources, and the fixed-rate frame clock.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "runtime/input.hpp"
#include "runtime/sdl/frame_clock.hpp"
#include "runtime/sdl/input_map.hpp"
#include "runtime/sdl/letterbox.hpp"

namespace {

// The scale is the smaller of the two ratios of output to view, and the space left over is halved
// into two bars. For 1280 x 720 and a view of 800 x 400 the ratios are 1.6 and 1.8; 1.6 wins, the
// view becomes 1280 x 640 and each bar is (720 - 640) / 2 = 40. A window with no width gives an
// empty box whose scale is 1, not 0.
TEST(Letterbox, FitsTheViewWithoutDistortionAndCentresIt) {
    struct Case {
        const char* name;
        double outW, outH, viewW, viewH;
        // Filled in the order x, y, w, h, scale, all but the scale in output pixels.
        rt::Letterbox want;
    };
    const std::vector<Case> cases = {
        {"exact double", 1708, 960, 854, 480, {0, 0, 1708, 960, 2}},
        {"wider window: bars left and right", 1000, 480, 854, 480, {73, 0, 854, 480, 1}},
        {"taller window: bars top and bottom", 854, 960, 854, 480, {0, 240, 854, 480, 1}},
        {"fractional scale", 1280, 720, 800, 400, {0, 40, 1280, 640, 1.6}},
        {"smaller than the view", 427, 300, 854, 480, {0, 30, 427, 240, 0.5}},
        {"degenerate window", 0, 720, 854, 480, {0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Letterbox b = rt::fitLetterbox(c.outW, c.outH, c.viewW, c.viewH);
        EXPECT_DOUBLE_EQ(b.x, c.want.x);
        EXPECT_DOUBLE_EQ(b.y, c.want.y);
        EXPECT_DOUBLE_EQ(b.w, c.want.w);
        EXPECT_DOUBLE_EQ(b.h, c.want.h);
        EXPECT_DOUBLE_EQ(b.scale, c.want.scale);
    }
}

// A window point loses the bar's offset, is divided by the scale to give a view point, then
// stretched by layer size over view size. With a layer of 400 x 200, (800, 500) becomes (400, 200)
// in the view and (200, 100) in the layer. Nothing is clamped here: a point on the top bar gives
// (50 - 100) / 2 = -25, and callers that need a point inside the layer must clamp it themselves.
TEST(Letterbox, WindowPointsMapThroughTheViewIntoTheLayer) {
    struct Case {
        const char* name;
        double wx, wy, winW, winH, viewW, viewH, layerW, layerH;
        double lx, ly;
    };
    const std::vector<Case> cases = {
        // 800 x 400 view in a 1600 x 1000 window: scale 2, bars of 100 px above and below.
        {"centre", 800, 500, 1600, 1000, 800, 400, 800, 400, 400, 200},
        {"top-left of the view", 0, 100, 1600, 1000, 800, 400, 800, 400, 0, 0},
        {"on the top bar: above the layer", 800, 50, 1600, 1000, 800, 400, 800, 400, 400, -25},
        {"layer half the view's size", 800, 500, 1600, 1000, 800, 400, 400, 200, 200, 100},
        // A phone-shaped window with bars at the sides.
        {"side bars", 1250, 480, 1708, 480, 854, 480, 854, 480, 1250 - 427, 480},
        {"bottom-right corner", 1600, 900, 1600, 1000, 800, 400, 800, 400, 800, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Point2 p = rt::windowToLayer(c.wx, c.wy, c.winW, c.winH, c.viewW, c.viewH, c.layerW, c.layerH);
        EXPECT_DOUBLE_EQ(p.x, c.lx);
        EXPECT_DOUBLE_EQ(p.y, c.ly);
    }
}

// A phone wider than the view: bars of 427 px left and right. A finger on a bar acts on the
// region at the nearest point of the view, the way the shell maps fingers.
TEST(Letterbox, AFingerOnABarActsOnTheNearestRegionOfTheView) {
    // The points are in window pixels. At scale 1 only the 427 px bar is taken off x, so 1650
    // becomes 1223 and is clamped to just under 854, while 100 becomes -327 and is clamped to 0.
    // The height is kept, which is how 450 reaches the region of key 38 and 330 that of key 32.
    struct Case {
        const char* name;
        double wx, wy;
        int key;  // held, 0 for none
    };
    const std::vector<Case> cases = {
        {"left bar beside the left button", 100, 440, 37},
        {"left bar's outer edge", 0, 479, 37},
        {"right bar beside the jump button", 1650, 450, 38},
        {"right bar at the fire button's height", 1700, 330, 32},
        {"right bar's outer edge, bottom corner", 1707.9, 479.9, 38},
        {"high on the left bar: nothing there", 100, 100, 0},
        {"the view itself, between the buttons", 854, 440, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Input for each case, so no finger from the case before is still down.
        rt::Input in;
        in.setLayerSize(854, 480);
        // Regions are given as key, x, y, width, height: this one covers x from 0 to 140 and y
        // from 330 to 570, past the layer's lower edge.
        in.addTouchRegion({37, 0, 330, 140, 240});
        in.addTouchRegion({39, 140, 330, 170, 240});
        in.addTouchRegion({38, 654, 380, 854, 480});  // reaches past the view's edges
        in.addTouchRegion({32, 654, 280, 854, 90});
        rt::Point2 p = rt::clampToLayer(rt::windowToLayer(c.wx, c.wy, 1708, 480, 854, 480, 854, 480), 854, 480);
        EXPECT_GE(p.x, 0);
        // Strictly less: the layer's width itself is already outside, so a clamped point has to
        // stay a little below it.
        EXPECT_LT(p.x, 854);
        in.touchDown(1, p.x, p.y);
        in.beginFrame();
        // All four keys are checked, so a finger that pressed a second region would fail too. A
        // wanted key of 0 equals none of them and asks for all to be up.
        for (int key : {32, 37, 38, 39}) EXPECT_EQ(in.held(key), key == c.key) << "key " << key;
    }
    // Bars above and below: the nearest point is straight down or up.
    rt::Point2 p = rt::clampToLayer(rt::windowToLayer(800, 50, 1600, 1000, 800, 400, 800, 400), 800, 400);
    // Only the coordinate that lies outside moves: y goes from -25 to 0, x stays at 800 / 2 = 400.
    EXPECT_DOUBLE_EQ(p.x, 400);
    EXPECT_DOUBLE_EQ(p.y, 0);
}

// The window opens at 1280 x 720 where that fits with its frame, else smaller in the same
// proportions, never below the 640 x 360 at which the HUD stays readable.
TEST(WindowSize, TheDefaultFitsTheDisplayWithItsFrame) {
    // The frame is taken off the usable size first, then the tighter side sets the window and the
    // other follows at 16:9, rounded down. On 1280 x 720 with a 48 px title bar, 672 lines are
    // left and 672 * 16 / 9 = 1194.67 gives 1194. On 800 x 600 the width is tighter: 784 * 9 / 16
    // = 441. The minimum wins over fitting, so a 600 x 400 display still gets 640 x 360, and an
    // unknown size of 0 x 0 keeps the default.
    struct Case {
        const char* name;
        int usableW, usableH, frameW, frameH;
        rt::WindowSize want;
    };
    const std::vector<Case> cases = {
        {"a large display", 1920, 1050, 16, 48, {1280, 720}},
        {"a 720-line display: the title bar would run off it", 1280, 720, 16, 48, {1194, 672}},
        {"a laptop with a panel", 1366, 740, 16, 48, {1230, 692}},
        {"the frame as the window manager tells it", 1280, 720, 2, 30, {1226, 690}},
        {"a narrow display", 800, 600, 16, 48, {784, 441}},
        {"smaller than the minimum", 600, 400, 16, 48, {640, 360}},
        {"no display size known", 0, 0, 16, 48, {1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::WindowSize got = rt::fitWindow(1280, 720, c.usableW, c.usableH, c.frameW, c.frameH, 640, 360);
        EXPECT_EQ(got.w, c.want.w);
        EXPECT_EQ(got.h, c.want.h);
    }
}

// This lookup gives one code per key and -1 for a key without one. Letters come out as capitals,
// and Escape, Backspace and the Back key share code 8. The keypad's 4 is not treated as the digit.
TEST(KeyMapping, KeyboardKeysBecomeTheGamesCodes) {
    const std::vector<std::pair<SDL_Keycode, int>> table = {
        {SDLK_LEFT, 37}, {SDLK_UP, 38}, {SDLK_RIGHT, 39}, {SDLK_DOWN, 40}, {SDLK_SPACE, 32},
        {SDLK_ESCAPE, 8}, {SDLK_BACKSPACE, 8}, {SDLK_AC_BACK, 8},
        {SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_m, 'M'}, {SDLK_0, '0'}, {SDLK_9, '9'},
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_F11, -1}, {SDLK_LSHIFT, -1}, {SDLK_KP_4, -1},
    };
    for (auto [sym, code] : table) EXPECT_EQ(rt::keyFromKeycode(sym), code) << SDL_GetKeyName(sym);
}

// The README's table of keyboard controls, key by key: what each key presses in the game.
TEST(KeyMapping, ThePcKeysOfTheControlsTable) {
    // Unlike the single-code lookup, this one may give two codes: a letter that doubles as a
    // control yields its own code first, then the control's. The comparison is on vectors, so that
    // order counts.
    struct Case {
        SDL_Keycode sym;
        std::vector<int> keys;
    };
    const std::vector<Case> table = {
        // walk
        {SDLK_LEFT, {37}}, {SDLK_a, {'A', 37}},
        {SDLK_RIGHT, {39}}, {SDLK_d, {'D', 39}},
        // jump
        {SDLK_UP, {38}}, {SDLK_w, {'W', 38}}, {SDLK_z, {'Z', 38}}, {SDLK_k, {'K', 38}},
        // fire
        {SDLK_SPACE, {32}}, {SDLK_x, {'X', 32}}, {SDLK_j, {'J', 32}},
        // skip the splash: Enter and Space count as a tap (see Input)
        {SDLK_RETURN, {13}}, {SDLK_KP_ENTER, {13}},
        // back
        {SDLK_ESCAPE, {8}}, {SDLK_BACKSPACE, {8}}, {SDLK_AC_BACK, {8}},
        // the rest of the letters and digits are only themselves; other keys nothing
        {SDLK_s, {'S'}}, {SDLK_m, {'M'}}, {SDLK_8, {'8'}}, {SDLK_DOWN, {40}}, {SDLK_F1, {}}, {SDLK_LCTRL, {}},
    };
    for (const Case& c : table) {
        rt::PadKeys k = rt::keysFromKeycode(c.sym);
        // Only the first count entries of the key array are meant to be read, hence the copy that
        // stops there.
        std::vector<int> got(k.keys.begin(), k.keys.begin() + k.count);
        EXPECT_EQ(got, c.keys) << SDL_GetKeyName(c.sym);
    }
}

TEST(KeyMapping, GamepadButtonsAndStick) {
    // One button may press two keys at once: A gives 38 and 13, B gives 32 and 8. Buttons without
    // a use give an empty list.
    struct Case {
        SDL_GameControllerButton button;
        std::vector<int> keys;
    };
    const std::vector<Case> table = {
        {SDL_CONTROLLER_BUTTON_A, {38, 13}},
        {SDL_CONTROLLER_BUTTON_X, {32}},
        {SDL_CONTROLLER_BUTTON_B, {32, 8}},
        {SDL_CONTROLLER_BUTTON_BACK, {8}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {37}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {39}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {38}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {40}},
        {SDL_CONTROLLER_BUTTON_START, {}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
    };
    for (const Case& c : table) {
        rt::PadKeys k = rt::keysFromPadButton(c.button);
        std::vector<int> got(k.keys.begin(), k.keys.begin() + k.count);
        EXPECT_EQ(got, c.keys) << SDL_GameControllerGetStringForButton(c.button);
    }
    // The dead zone includes its own limits: exactly kStickDeadZone either way is still neutral,
    // one step beyond it presses 37 or 39. Neutral is 0 here, not the -1 of the keyboard lookup.
    const std::vector<std::pair<int, int>> stick = {
        {-32768, 37}, {-rt::kStickDeadZone - 1, 37}, {-rt::kStickDeadZone, 0}, {-3000, 0}, {0, 0},
        {4000, 0},    {rt::kStickDeadZone, 0},       {rt::kStickDeadZone + 1, 39}, {32767, 39},
    };
    for (auto [value, key] : stick) EXPECT_EQ(rt::keyFromStickX(value), key) << value;
}

// Records what KeySources passes on, "+32" for key 32 going down and "-32" for it going up, so a
// test can compare the whole sequence, including the calls that should send nothing.
class KeySourcesTest : public ::testing::Test {
protected:
    // Declared before sources because the callback writes into it: members are built in this order
    // and destroyed in reverse, so the log outlives its user.
    std::vector<std::string> log;
    rt::KeySources sources{[this](int key, bool down) { log.push_back((down ? "+" : "-") + std::to_string(key)); }};
    using S = std::vector<std::string>;
};

// A key goes down with its first holder and up with its last. Space sends +32, the pad's X joins
// silently, and letting go of Space sends nothing because X still holds 32.
TEST_F(KeySourcesTest, AKeyHeldByTwoSourcesIsReleasedByTheLast) {
    const auto space = rt::source::keyboard(SDL_SCANCODE_SPACE);
    const auto padX = rt::source::padButton(0, SDL_CONTROLLER_BUTTON_X);
    const auto padB = rt::source::padButton(0, SDL_CONTROLLER_BUTTON_B);
    sources.set(space, 32, true);
    sources.set(padX, 32, true);
    sources.set(space, 32, true);  // a repeat changes nothing
    sources.set(space, 32, false);
    EXPECT_EQ(log, S({"+32"}));
    EXPECT_TRUE(sources.held(32));
    // One button now holds two keys. Key 32 already has a holder, so only +8 is logged; -32
    // follows when this button, the last holder, lets go of it.
    sources.set(padB, 32, true);
    sources.set(padB, 8, true);
    sources.set(padX, 32, false);
    sources.set(padB, 32, false);
    sources.set(padB, 8, false);
    sources.set(padB, 8, false);  // already up
    EXPECT_EQ(log, S({"+32", "+8", "-32", "-8"}));
}

// Pad 3 holds 38 by a button and 37 by its stick, and releasing the pad drops both. Only 37 has no
// other holder, so -37 is the one release sent.
TEST_F(KeySourcesTest, UnpluggingAPadReleasesOnlyItsKeys) {
    sources.set(rt::source::padButton(3, SDL_CONTROLLER_BUTTON_A), 38, true);
    sources.set(rt::source::padStick(3), 37, true);
    sources.set(rt::source::padButton(4, SDL_CONTROLLER_BUTTON_A), 38, true);
    sources.set(rt::source::keyboard(SDL_SCANCODE_RIGHT), 39, true);
    sources.releasePad(3);
    EXPECT_EQ(log, S({"+38", "+37", "+39", "-37"}));  // 38 is still held by pad 4
    EXPECT_TRUE(sources.held(38));
    // With the last pad gone 38 has no holder left, while 39 belongs to the keyboard and stays
    // down.
    sources.releasePad(4);
    EXPECT_FALSE(sources.held(38));
    EXPECT_TRUE(sources.held(39));
}

// Forgetting empties the record without calling back. The late key-up then finds no holder and is
// not passed on, and the next press counts as a first one, which is why the log shows two downs
// and no up.
TEST_F(KeySourcesTest, ForgettingSendsNothingAndStartsClean) {
    sources.set(rt::source::keyboard(SDL_SCANCODE_LEFT), 37, true);
    sources.forget();  // the input itself was released wholesale (focus lost)
    EXPECT_FALSE(sources.held(37));
    sources.set(rt::source::keyboard(SDL_SCANCODE_LEFT), 37, false);  // the late key-up is stale
    sources.set(rt::source::keyboard(SDL_SCANCODE_LEFT), 37, true);
    EXPECT_EQ(log, S({"+37", "+37"}));
}

// The clock's times are in nanoseconds.
constexpr std::int64_t kSecond = 1'000'000'000;

TEST(FrameClock, RunsSixtyFramesPerSecondWhateverTheStepping) {
    for (int steps : {1, 7, 60, 144, 1000}) {
        rt::FrameClock clock;
        int frames = 0;
        std::int64_t done = 0;
        for (int i = 1; i <= steps * 10; ++i) {  // ten seconds in equal steps
            // Each moment is worked out from the start instead of adding a rounded step. With 7 or
            // 144 steps a second the division leaves a remainder, and adding it up would end short
            // of ten seconds; this way the steps sum to exactly that.
            std::int64_t t = kSecond * i / steps;
            frames += clock.advance(t - done);
            done = t;
        }
        // At 12 steps a second each step is worth 60 / 12 = 5 frames. Of the tested rates only 1
        // and 7 are coarser, 7 being worth more than 8 frames a step, so for them just the upper
        // bound is checked.
        if (steps >= 12) EXPECT_EQ(frames, 600) << steps << " steps per second";
        else EXPECT_LE(frames, 600) << "coarse steps lose time to the catch-up cap, never gain it";
    }
}

// The clock is made for 60 frames a second and at most 5 per call. Two seconds are worth 120
// frames; 5 are handed out and the other 115 are not owed later.
TEST(FrameClock, AStallCatchesUpAtMostTheCapAndSleepsUntilTheNextFrame) {
    rt::FrameClock clock(60, 5);
    EXPECT_EQ(clock.advance(2 * kSecond), 5);
    EXPECT_EQ(clock.advance(0), 0) << "the rest of the stall is dropped";
    // A frame lasts 16,666,666.67 ns. The wait is rounded up, since sleeping the rounded-down time
    // would wake just before the frame is due.
    EXPECT_EQ(clock.nanosUntilNextFrame(), 16'666'667);
    EXPECT_EQ(clock.advance(kSecond / 120), 0);
    // Half a frame has passed, so about 8,333,333 ns remain; the tolerance of 2 ns allows for
    // rounding.
    EXPECT_NEAR(static_cast<double>(clock.nanosUntilNextFrame()), kSecond / 120.0, 2);
    // The extra nanosecond matters: kSecond / 120 is cut to 8,333,333, and two of those make
    // 16,666,666, just short of a frame.
    EXPECT_EQ(clock.advance(kSecond / 120 + 1), 1);
    // Ten milliseconds are less than a frame and leave a part of one saved up, which the reset
    // must clear for the full wait to be due again.
    clock.advance(kSecond / 100);
    clock.reset();
    EXPECT_EQ(clock.nanosUntilNextFrame(), 16'666'667);
    // 2^62 still fits in 64 signed bits, but multiplied by the frame rate of 60 it would not, so
    // the time has to be limited before any such product.
    EXPECT_EQ(clock.advance(std::int64_t{1} << 62), 5) << "a suspended machine cannot overflow it";
}

}  // namespace
