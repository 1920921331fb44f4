#include "runtime/sdl/desktop.hpp"
#include "runtime/recording.hpp"
#include "runtime/sdl/sheet_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

#include "runtime/sdl/frame_clock.hpp"
#include "runtime/sdl/input_map.hpp"
#include "runtime/sdl/letterbox.hpp"
#include "runtime/world.hpp"

namespace rt {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nanosBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
}

// When the process started: the moment the program's static data is set up, less the
// processor time spent before it (the dynamic loader's work, which runs without waiting).
Clock::time_point processStart() {
    const Clock::time_point now = Clock::now();
    timespec cpu{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) != 0) return now;
    return now - std::chrono::seconds(cpu.tv_sec) - std::chrono::nanoseconds(cpu.tv_nsec);
}
const Clock::time_point kProcessStart = processStart();

double cpuMilliseconds(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return -1;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// True when the renderer is OpenGL run on the processor by Mesa (llvmpipe, softpipe, swrast).
bool emulatedGl(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    void* proc = SDL_GL_GetProcAddress("glGetString");
    if (!proc || !SDL_GL_GetCurrentContext()) return false;
    GetString getString;
    std::memcpy(&getString, &proc, sizeof getString);
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (!name) return false;
    std::string s(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (s.find(soft) != std::string::npos) return true;
    return false;
}

// Room left around a new window for its frame, until the window manager says how much it
// takes: borders and a title bar.
constexpr int kFrameGuessW = 16, kFrameGuessH = 48;

// The window's icon: a sprite's frame 0 from its sheet. A missing sprite leaves the system's
// icon; a sheet that does not load is reported and leaves it too.
void setIcon(SDL_Window* window, const Manifest& assets, const std::string& name) {
    SpriteId id = assets.sprite(name);
    if (!id.valid()) return;
    const SpriteInfo& info = assets.info(id);
    SDL_Surface* sheet = IMG_Load(info.sheet.c_str());
    if (!sheet) {
        std::fprintf(stderr, "vesk: window icon %s (%s): cannot load: %s\n", name.c_str(), info.sheet.c_str(), IMG_GetError());
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, info.width, info.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_Rect src{info.sheetX, info.sheetY, info.width, info.height};
        SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(sheet, &src, icon, nullptr);
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    SDL_FreeSurface(sheet);
}


}  // namespace

Input& WorldGame::input() { return world_.input(); }
double WorldGame::viewWidth() const { return world_.view().w; }
double WorldGame::viewHeight() const { return world_.view().h; }
double WorldGame::layerWidth() const { return world_.guiWidth(); }
double WorldGame::layerHeight() const { return world_.guiHeight(); }
void WorldGame::frame(Renderer& r) { world_.frame(r); }
bool WorldGame::ended() const { return world_.ended(); }
void WorldGame::focusChanged(bool focused) { world_.setFocus(focused); }

struct DesktopShell::Impl {
    DesktopOptions options;
    bool sdlVideo = false, sdlPads = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SheetDecoder> decoder;  // declared first: outlives the renderer
    std::unique_ptr<SdlRenderer> renderer;
    DesktopStats stats;
    std::map<SDL_JoystickID, SDL_GameController*> pads;

    // Set per run.
    DesktopGame* game = nullptr;
    bool quit = false;
    bool focused = true;

    ~Impl() {
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        if (sdlPads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        decoder.reset();
        if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // ---- coordinates ----------------------------------------------------------------------

    // The view as last shown (what the player is looking at), else the game's current one.
    void viewSize(double& w, double& h) const {
        w = renderer->viewWidth();
        h = renderer->viewHeight();
        if (w <= 0 || h <= 0) {
            w = game->viewWidth();
            h = game->viewHeight();
        }
    }

    Point2 toLayer(double wx, double wy) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        double vw, vh;
        viewSize(vw, vh);
        return windowToLayer(wx, wy, ww, wh, vw, vh, game->layerWidth(), game->layerHeight());
    }

    // Fingers come in 0..1 of the window. One on a letterbox bar counts at the nearest point
    // of the view, so the bar beside a button is that button.
    Point2 fingerToLayer(float nx, float ny) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        return clampToLayer(toLayer(static_cast<double>(nx) * ww, static_cast<double>(ny) * wh), game->layerWidth(),
                            game->layerHeight());
    }

    static std::int64_t fingerId(SDL_TouchID touch, SDL_FingerID finger) {
        // Finger ids are unique per touch device; fold the device in for the rare second screen.
        auto mixed = static_cast<std::uint64_t>(finger) ^ (static_cast<std::uint64_t>(touch) << 32);
        return static_cast<std::int64_t>(mixed);
    }

    // ---- events ---------------------------------------------------------------------------

    void toggleFullscreen() { setFullscreen(!isFullscreen()); }
    bool isFullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }
    void setFullscreen(bool on) { SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

    // Behind other windows or in the background the game lets go of everything it held.
    void setFocus(bool on, KeySources& sources) {
        if (on == focused) return;
        focused = on;
        if (!on) sources.forget();
        game->focusChanged(on);
    }

    void handle(const SDL_Event& e, KeySources& sources) {
        Input& in = game->input();
        switch (e.type) {
            case SDL_QUIT:
                // The window goes at once, whatever the rest of the shutdown takes.
                SDL_HideWindow(window);
                quit = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND: setFocus(false, sources); break;
            case SDL_APP_DIDENTERFOREGROUND: setFocus(true, sources); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    setFocus(false, sources);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    setFocus(true, sources);
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                    renderer->invalidate();  // the window's picture is gone or stale: draw the next frame in full
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: renderer->invalidate(); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                SDL_Keycode sym = e.key.keysym.sym;
                bool down = e.type == SDL_KEYDOWN;
                if (down && (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) &&
                                                 (e.key.keysym.mod & KMOD_ALT)))) {
                    toggleFullscreen();
                    break;
                }
                if (sym == SDLK_F5) {
                    if (down) game->reloadPressed();
                    break;
                }
                PadKeys keys = keysFromKeycode(sym);
                for (int i = 0; i < keys.count; ++i)
                    sources.set(source::keyboard(e.key.keysym.scancode), keys.keys[static_cast<std::size_t>(i)], down);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                Point2 p = toLayer(e.button.x, e.button.y);
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    in.mouseDown(p.x, p.y);
                else
                    in.mouseUp(p.x, p.y);
                break;
            }
            case SDL_MOUSEMOTION: {
                // Only a held button drags the pointer, as only a finger that touches moves:
                // a touch game has no hovering.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
                Point2 p = toLayer(e.motion.x, e.motion.y);
                in.mouseMove(p.x, p.y);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                std::int64_t id = fingerId(e.tfinger.touchId, e.tfinger.fingerId);
                if (e.type == SDL_FINGERUP) {
                    in.touchUp(id);
                    break;
                }
                Point2 p = fingerToLayer(e.tfinger.x, e.tfinger.y);
                if (e.type == SDL_FINGERDOWN)
                    in.touchDown(id, p.x, p.y);
                else
                    in.touchMove(id, p.x, p.y);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (!pads.emplace(id, pad).second) SDL_GameControllerClose(pad);  // already open
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = pads.find(e.cdevice.which); it != pads.end()) {
                    SDL_GameControllerClose(it->second);
                    pads.erase(it);
                }
                sources.releasePad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                PadKeys pk = keysFromPadButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
                for (int i = 0; i < pk.count; ++i)
                    sources.set(source::padButton(e.cbutton.which, e.cbutton.button), pk.keys[static_cast<std::size_t>(i)],
                             e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                    int key = keyFromStickX(e.caxis.value);
                    sources.set(source::padStick(e.caxis.which), keys::left, key == keys::left);
                    sources.set(source::padStick(e.caxis.which), keys::right, key == keys::right);
                }
                break;
            default: break;
        }
    }

    // After the first frame: the art decodes on worker threads, gamepads are looked for.
    std::function<void()> onFirstFrame;
    void afterFirstFrame() {
        if (decoder) decoder->start();
        if (!sdlPads) sdlPads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;  // no gamepads is fine
        if (onFirstFrame) std::exchange(onFirstFrame, nullptr)();
    }

    bool suspended = false;  // put aside by the platform (see DesktopShell::setSuspended)

    bool hiddenOrMinimised() const {
        return suspended || (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }

    // Put aside, the game is told as when the window loses the focus; taken up again, as when
    // it comes back in front.
    void setSuspended(bool on) {
        if (on == suspended) return;
        suspended = on;
        if (game && heldKeys) setFocus(!on, *heldKeys);
    }

    // ---- the loop ----------------------------------------------------------------------
    // One pass: the waiting events, then the logic frames that are due, the last one shown.
    // The desktop runs passes back to back; a browser runs one per display frame.

    // Set by begin() for one run.
    std::unique_ptr<KeySources> heldKeys;
    std::unique_ptr<FrameClock> clock;
    NullRenderer discard;  // catch-up frames still run their Draw handlers, into nothing
    Clock::time_point last;

    void begin(DesktopGame& g) {
        game = &g;
        quit = false;
        focused = true;
        Input& in = g.input();
        in.setTouchControlsShown(options.touchOnly);
        heldKeys = std::make_unique<KeySources>([&in](int key, bool down) {
            if (down)
                in.keyDown(key);
            else
                in.keyUp(key);
        });
        clock = std::make_unique<FrameClock>(World::kFramesPerSecond, options.maxCatchUpFrames);
        dueAtOnce();
    }

    // The next frame is due at once: the first one, and the first after the window comes back.
    void dueAtOnce() {
        const auto oneFrame = std::chrono::nanoseconds(1'000'000'000 / World::kFramesPerSecond + 1);
        clock->reset();
        last = Clock::now() - oneFrame;
    }

    // One pass of the loop; false once the window was closed or the game ended. With mayWait
    // it sleeps until there is something to do (the desktop); without, it returns at once.
    bool pass(bool mayWait) {
        DesktopGame& g = *game;
        if (quit || g.ended()) return false;
        SDL_Event e;
        if (hiddenOrMinimised()) {
            // Nothing to show: sleep in the event queue until the window comes back.
            if (mayWait && SDL_WaitEvent(&e)) handle(e, *heldKeys);
            while (SDL_PollEvent(&e)) handle(e, *heldKeys);
            dueAtOnce();
            return !quit;
        }
        while (SDL_PollEvent(&e)) handle(e, *heldKeys);
        if (quit) return false;

        Clock::time_point now = Clock::now();
        int due = clock->advance(nanosBetween(last, now));
        last = now;
        if (due == 0) {
            // Without vsync (or on a display faster than 60 Hz) present does not pace
            // the loop: wait for the next frame instead of spinning.
            if (mayWait) std::this_thread::sleep_for(std::chrono::nanoseconds(clock->nanosUntilNextFrame()));
            return true;
        }
        // Catch-up frames run their Draw handlers into nothing; the last one is shown.
        for (int i = 0; i < due && !g.ended(); ++i) {
            bool show = i == due - 1;
            g.frame(show ? static_cast<Renderer&>(*renderer) : discard);
            ++stats.frames;
            if (show) ++stats.shown;
        }
        if (stats.firstPictureSeconds < 0 && stats.shown > 0 && renderer->showsPicture()) {
            stats.firstPictureSeconds = std::chrono::duration<double>(Clock::now() - kProcessStart).count();
            stats.firstPictureCpuMs = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
            stats.firstPictureMainCpuMs = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        }
        if (stats.firstFrameSeconds < 0 && stats.shown > 0) {
            stats.firstFrameSeconds = std::chrono::duration<double>(Clock::now() - kProcessStart).count();
            stats.firstFrameCpuMs = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
            stats.firstFrameMainCpuMs = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
            afterFirstFrame();
        } else if (!renderer->allSheetsLoaded()) {
            // One decoded sheet a frame becomes a texture, ahead of the rooms that draw it
            // (a room that draws one sooner waits for it). A broken one stops the game.
            renderer->loadFinishedSheets(1);
        }
        return !g.ended();
    }

    int end() {
        if (!game) return 0;
        game->input().releaseAll();
        game = nullptr;
        if (SDL_getenv("VESK_SHELL_STATS")) {
            // For measuring: what ran, on which renderer, and how soon the first picture (the
            // splash) showed, and the first frame (the boot's bare background) before it.
            std::fprintf(stderr,
                         "vesk shell: %s%s, first picture %.1f ms from process start (processor time %.1f ms, "
                         "%.1f ms of it on the main thread), first frame %.1f ms, %llu frames run, %llu drawn, "
                         "%llu unchanged\n",
                         stats.rendererName.c_str(), stats.vsync ? " (vsync)" : "", stats.firstPictureSeconds * 1000,
                         stats.firstPictureCpuMs, stats.firstPictureMainCpuMs, stats.firstFrameSeconds * 1000,
                         static_cast<unsigned long long>(stats.frames),
                         static_cast<unsigned long long>(renderer->framesDrawn()),
                         static_cast<unsigned long long>(renderer->framesSkipped()));
        }
        return 0;
    }

    int run(DesktopGame& g) {
        begin(g);
        while (pass(true)) {
        }
        return end();
    }
};

DesktopShell::DesktopShell(const Manifest& assets, DesktopOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = options;
    // The sprite sheets unpack on worker threads once the first frame is shown; a sheet
    // drawn before then is unpacked when it is drawn.
    if (options.decodeOnWorkers) m.decoder = std::make_unique<SheetDecoder>(assets, false);
    // Every finger and every click arrives once, as itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back key reaches the game
#if defined(__linux__) && !defined(__ANDROID__)
    // When SDL opens X's input method, Xlib reads the locale's whole compose table, thousands
    // of lines and a third of the display's start-up. The game reads keys and never composes
    // text, so unless the player names a compose file, Xlib is given an empty one meanwhile.
    const bool composeNamed = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!composeNamed) setenv("XCOMPOSEFILE", "/dev/null", 1);
#endif
    const int videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
#if defined(__linux__) && !defined(__ANDROID__)
    if (!composeNamed) unsetenv("XCOMPOSEFILE");
#endif
    if (videoStarted != 0) throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
    m.sdlVideo = true;  // gamepads: after the first frame

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window and its frame fit the display it opens on (the frame is guessed until the
    // window exists and the window manager tells).
    const int display = 0;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    WindowSize size = fitWindow(options.windowW, options.windowH, usable.w, usable.h, kFrameGuessW, kFrameGuessH,
                                options.minWindowW, options.minWindowH);
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                SDL_WINDOWPOS_CENTERED_DISPLAY(display), std::max(1, size.w), std::max(1, size.h), flags);
    if (!m.window) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(m.window, std::max(1, options.minWindowW), std::max(1, options.minWindowH));
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!options.fullscreen && SDL_GetWindowBordersSize(m.window, &top, &left, &bottom, &right) == 0 && top + bottom > 0) {
        WindowSize framed = fitWindow(options.windowW, options.windowH, usable.w, usable.h, left + right,
                                      top + bottom, options.minWindowW, options.minWindowH);
        if (!(framed == size)) {
            SDL_SetWindowSize(m.window, framed.w, framed.h);
            SDL_SetWindowPosition(m.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        }
    }
    setIcon(m.window, assets, options.iconSprite);

    bool tryAccelerated = !options.software;
#if defined(__linux__) && !defined(__ANDROID__)
    // No graphics device node at all: OpenGL could only be emulated (see below), and merely
    // loading the emulation costs 70 MB and a tenth of a second. Unless a driver is named.
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !std::filesystem::exists("/dev/dri")) tryAccelerated = false;
#endif
    if (tryAccelerated) {
        if (options.vsync) m.sdl = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m.sdl) m.sdl = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED);
        // OpenGL emulated on the processor (a machine without a graphics driver, a virtual
        // display) costs several times what SDL's own software renderer does for a 2D
        // picture, and ten times the memory. Unless the player asked for a driver by name.
        if (m.sdl && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && emulatedGl(m.sdl)) {
            SDL_DestroyRenderer(m.sdl);
            m.sdl = nullptr;
        }
    }
    if (!m.sdl) {
        // Present the software picture straight to the window (X shared memory and the
        // like), not through yet another OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m.sdl = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m.sdl) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m.sdl, &info) == 0) {
        m.stats.rendererName = info.name ? info.name : "";
        m.stats.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    m.renderer = std::make_unique<SdlRenderer>(m.sdl, assets, true);
    if (m.decoder) m.renderer->useDecoder(m.decoder.get());
    // In software, scaling a sprite as it is drawn costs more than copying it: every sprite
    // is drawn from a copy scaled once to the window's scale. Accelerated renderers scale
    // for nothing.
    m.renderer->setScaledCopies((info.flags & SDL_RENDERER_SOFTWARE) != 0 || m.stats.rendererName == "software");
}

DesktopShell::~DesktopShell() = default;

SdlRenderer& DesktopShell::renderer() { return *impl_->renderer; }
void DesktopShell::preload() { impl_->renderer->preload(); }

int DesktopShell::run(World& world) {
    WorldGame game(world);
    return impl_->run(game);
}

int DesktopShell::run(DesktopGame& game) { return impl_->run(game); }

void DesktopShell::afterFirstFrame(std::function<void()> f) { impl_->onFirstFrame = std::move(f); }
void DesktopShell::begin(DesktopGame& game) { impl_->begin(game); }
void DesktopShell::setSuspended(bool on) { impl_->setSuspended(on); }
bool DesktopShell::pass() { return impl_->pass(false); }
int DesktopShell::end() { return impl_->end(); }

void DesktopShell::setFullscreen(bool on) { impl_->setFullscreen(on); }
bool DesktopShell::fullscreen() const { return impl_->isFullscreen(); }
const DesktopStats& DesktopShell::stats() const { return impl_->stats; }

int runDesktop(World& world, const DesktopOptions& options) {
    DesktopShell shell(world.assets(), options);
    shell.preload();
    return shell.run(world);
}

}  // namespace rt
