// The desktop shell tells the game when its window loses the focus, is minimised or the app
// goes to the background, and when it is back; each change once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/recording.hpp"
#include "runtime/sdl/desktop.hpp"

namespace {

void pushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

void pushEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

// Plays a list of events, one a frame, and notes what the shell told it.
class Recorder : public rt::DesktopGame {
public:
    std::vector<std::function<void()>> script;
    std::vector<bool> focusChanges;
    bool rightHeldAfterLoss = true;

    rt::Input& input() override { return input_; }
    double viewWidth() const override { return 854; }
    double viewHeight() const override { return 480; }
    double layerWidth() const override { return 854; }
    double layerHeight() const override { return 480; }
    // The next step waits until the shell has taken every event pushed so far (a slow
    // machine runs several frames between two looks at the events).
    void frame(rt::Renderer&) override {
        input_.beginFrame();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        if (frame_ < script.size()) script[frame_]();
        ++frame_;
    }
    bool ended() const override { return frame_ > script.size() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    void focusChanged(bool focused) override {
        focusChanges.push_back(focused);
        rt::DesktopGame::focusChanged(focused);
        if (!focused) rightHeldAfterLoss = input_.held(rt::keys::right) || input_.pointerDown();
    }

private:
    rt::Input input_;
    std::size_t frame_ = 0;
};

TEST(DesktopShell, TellsTheGameOfEachLossAndReturnOfTheFocusOnce) {
    rt::Manifest none;
    rt::DesktopOptions options;
    options.software = true;
    options.vsync = false;
    options.windowW = 320;
    options.windowH = 180;
    rt::DesktopShell shell(none, options);
    Recorder game;
    game.script = {
        [&] {
            game.input().keyDown(rt::keys::right);
            game.input().touchDown(1, 100, 100);
        },
        [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); },
        [] { pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); },  // already away: nothing more
        [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); },
        [] { pushEvent(SDL_APP_WILLENTERBACKGROUND); },
        [] { pushEvent(SDL_APP_DIDENTERFOREGROUND); },
        [] {},
    };
    EXPECT_EQ(shell.run(game), 0);
    EXPECT_EQ(game.focusChanges, (std::vector<bool>{false, true, false, true}));
    EXPECT_FALSE(game.rightHeldAfterLoss) << "every key and finger is let go";
}

}  // namespace
