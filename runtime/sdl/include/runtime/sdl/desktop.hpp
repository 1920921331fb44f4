// The desktop shell: a resizable window showing the game letterboxed, fed by keyboard,
// mouse, touch screen and gamepads, at a fixed 60 logic frames per second.
//
// Typical use (app/main.cpp):
//
//     rt::DesktopShell shell(manifest, options);   // window and renderer; throws on failure
//     rt::SdlAudio audio(manifest);  ...            // the other services
//     rt::World world(kinds, manifest, services);
//     world.setRooms(...); world.start();
//     return shell.run(world);                      // until the window closes or the game ends
//
// or, when nothing needs the shell beforehand, rt::runDesktop(world, options).
//
// Input arrives as the game expects it:
//   keyboard  arrows 37-40, Space 32, Enter 13, Escape / Backspace / Android back 8, letters
//             and digits as upper-case ASCII; W/Z/K also jump, A/D walk, X/J fire (see
//             input_map.hpp); key repeat ignored; F11 or Alt+Enter toggle fullscreen
//   mouse     the pointer (left button), in screen-space layer coordinates
//   touch     every finger by its own id, in screen-space layer coordinates; a finger on a
//             letterbox bar counts at the nearest point of the view (the bar beside a button
//             acts as that button)
//   focus     when the window loses the focus, is minimised or the app goes to the
//             background, every finger and key is let go, the sound holds and the game is
//             told (World::setFocus); the sound goes on when it is back in front
//   gamepad   hot-plugged; see input_map.hpp for the buttons
// SDL's synthetic mouse-from-touch and touch-from-mouse events are switched off (and
// ignored if they come anyway), so nothing arrives twice.
#pragma once

#include <SDL_platform.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/assets.hpp"
#include "runtime/input.hpp"
#include "runtime/renderer.hpp"
#include "runtime/sdl/sdl_renderer.hpp"

namespace rt {

class World;

struct DesktopOptions {
    std::string title = "Vesk";
    // The window opens at this size, or smaller in the same proportions where it would not
    // fit the display with its frame; the player can make it no smaller than the minimum, at
    // which the HUD's smallest text is still about 13 pixels high.
    int windowW = 1280, windowH = 720;
    int minWindowW = 640, minWindowH = 360;
    std::string iconSprite = "sicon";  // the window's icon, from the manifest (none if missing)
    bool fullscreen = false;  // desktop fullscreen (the screen's own resolution)
    bool vsync = true;
    bool software = false;  // skip the accelerated renderer (SDL_RENDER_DRIVER works too)
    int maxCatchUpFrames = 5;  // logic frames one loop pass may run to catch up after a stall
    // Decode the sprite sheets on worker threads while the window opens; without, each sheet
    // is read when first drawn or by preload() (a platform without threads: the browser).
    bool decodeOnWorkers = true;
    // A device with nothing but its touch screen shows the touch buttons from the start;
    // elsewhere they show from the first touch (see Input::touchControlsShown).
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    bool touchOnly = true;
#else
    bool touchOnly = false;
#endif
};

// What the loop drives: the world, through run(World&), or a stand-in of the same shape.
class DesktopGame {
public:
    virtual ~DesktopGame() = default;
    virtual Input& input() = 0;
    virtual double viewWidth() const = 0;  // the camera view, in view pixels
    virtual double viewHeight() const = 0;
    virtual double layerWidth() const = 0;  // the screen-space layer
    virtual double layerHeight() const = 0;
    virtual void frame(Renderer& renderer) = 0;  // one logic frame, drawn into renderer
    virtual bool ended() const = 0;
    // The window lost the focus or the app went to the background (false), or it is back.
    virtual void focusChanged(bool focused) {
        if (!focused) input().releaseAll();
    }
    // F5 was pressed: a developer's key, never handed to the game's input.
    virtual void reloadPressed() {}
};

// The world itself as what the loop drives: a frame of it each frame, its view and layer,
// its focus. Hosts that do more around the frame (a script, a reload) derive from it.
class WorldGame : public DesktopGame {
public:
    explicit WorldGame(World& world) : world_(world) {}
    Input& input() override;
    double viewWidth() const override;
    double viewHeight() const override;
    double layerWidth() const override;
    double layerHeight() const override;
    void frame(Renderer& renderer) override;
    bool ended() const override;
    void focusChanged(bool focused) override;

protected:
    World& world() { return world_; }
    const World& world() const { return world_; }

private:
    World& world_;
};

struct DesktopStats {
    double firstFrameSeconds = -1;  // from the start of the process to the first frame shown
    // Processor time by then: of every thread, and of the main thread (the window's).
    double firstFrameCpuMs = -1, firstFrameMainCpuMs = -1;
    // The same for the first frame that shows a picture (the splash), not the boot's bare
    // background.
    double firstPictureSeconds = -1;
    double firstPictureCpuMs = -1, firstPictureMainCpuMs = -1;
    std::uint64_t frames = 0;  // logic frames run
    std::uint64_t shown = 0;  // frames drawn and presented
    std::string rendererName;  // SDL's name of the renderer in use ("opengl", "software", ...)
    bool vsync = false;
};

class DesktopShell {
public:
    // Starts SDL's video, events and game controllers, opens the window and its renderer
    // (accelerated with vsync when available, else software). Throws std::runtime_error.
    explicit DesktopShell(const Manifest& assets, DesktopOptions options = {});
    ~DesktopShell();
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    SdlRenderer& renderer();
    // Loads every sprite sheet and font now; throws AssetError naming a file that fails.
    // Without it, the first frame is shown before the art: the sheets are decoded on worker
    // threads from then on and made textures one a frame, and a broken one stops run() with
    // its AssetError a few frames into the game.
    void preload();

    // Runs until the window is closed or the game ends. Returns the process exit code (0).
    // The world must have been started (World::start) before.
    int run(World& world);
    int run(DesktopGame& game);

    // Runs f once, right after the first frame is shown (to start what the first frame need
    // not wait for); what it throws ends run().
    void afterFirstFrame(std::function<void()> f);

    // The same loop for a platform that owns it (a browser calls back once per display
    // frame): begin() once, then pass() from each call back, then end(). A pass handles the
    // waiting events and runs the logic frames that are due, showing the last; it never
    // waits, and returns false once the window was closed or the game ended. While the
    // window is hidden a pass only handles events, and the frames resume with no burst.
    void begin(DesktopGame& game);
    bool pass();
    int end();
    // The platform put the game aside (a browser page hidden, or turned upright behind a
    // prompt): the game is told as when the window loses the focus (every key and finger let
    // go, the sound held, the level paused) and passes run no frames, as while the window is
    // hidden; setSuspended(false) gives it the focus back.
    void setSuspended(bool on);

    void setFullscreen(bool on);
    bool fullscreen() const;
    const DesktopStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The shell around a started world, with every sprite and font loaded up front:
// DesktopShell(world.assets(), options), preload(), run(world).
int runDesktop(World& world, const DesktopOptions& options = {});

}  // namespace rt
