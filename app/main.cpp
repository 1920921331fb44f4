// vesk: the desktop game, and with --headless the simulator (same binary, same game).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <iostream>
#include <memory>

#include "app/data_dirs.hpp"
#include "app/level_reload.hpp"
#include "wiring/host.hpp"
#include "wiring/rooms.hpp"
#include "app/options.hpp"
#include "app/overview.hpp"
#include "runtime/ads.hpp"
#include "runtime/ini_store.hpp"
#include "runtime/late_audio.hpp"
#include "runtime/recording.hpp"
#include "runtime/simulator.hpp"
#include "runtime/tiled.hpp"
#include "runtime/world.hpp"
#include "runtime/sdl/desktop.hpp"
#include "runtime/sdl/pref_path.hpp"
#include "runtime/sdl/screenshot.hpp"
#include "runtime/sdl/sdl_audio.hpp"
#include "runtime/sdl/sdl_platform.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgressDirName = "vesk";
constexpr long long kMaxAdLoadFrames = 1'000'000'000;

// The connectivity the adverts see: --online / --offline, else the VESK_ONLINE setting
// ("0" offline, anything else online), else online.
bool deviceOnline(const vesk::Options& opt) {
    if (opt.online) return *opt.online;
    const char* setting = std::getenv("VESK_ONLINE");
    return !setting || std::string(setting) != "0";
}

// The simulator's --screenshot draws through the software renderer.
class Screenshot : public rt::ScreenshotTarget {
public:
    Screenshot(const rt::Manifest& assets, int w, int h) : r_(assets, w, h) {}
    void begin(int w, int h, rt::Colour bg) override { r_.begin(w, h, bg); }
    void sprite(const rt::SpriteDraw& d) override { r_.sprite(d); }
    void rect(const rt::Box& b, rt::Colour c, double a, bool outline) override { r_.rect(b, c, a, outline); }
    void text(const rt::TextDraw& d) override { r_.text(d); }
    void end() override { r_.end(); }
    void save(const std::string& path) override { r_.savePng(path); }

private:
    rt::ScreenshotRenderer r_;
};

// A window playing a scripted input (--input without --headless), to replay a game where
// it is seen and measured: each event reaches the game at the start of its frame, as in the
// simulator, and the window closes after `frames` frames.
class ScriptedWindowGame : public rt::WorldGame {
public:
    ScriptedWindowGame(rt::World& world, std::vector<rt::ScriptEvent> script, long long frames)
        : rt::WorldGame(world), script_(std::move(script)), frames_(frames) {}
    void frame(rt::Renderer& renderer) override {
        for (; next_ < script_.size() && script_[next_].frame <= frame_; ++next_)
            if (script_[next_].frame == frame_) rt::applyScriptEvent(world(), script_[next_]);
        rt::WorldGame::frame(renderer);
        ++frame_;
    }
    bool ended() const override { return rt::WorldGame::ended() || frame_ >= frames_; }
    // The script is the input: the window's focus pauses nothing (only the held keys go).
    void focusChanged(bool focused) override { rt::DesktopGame::focusChanged(focused); }

private:
    std::vector<rt::ScriptEvent> script_;
    long long frames_;
    std::size_t next_ = 0;
    long long frame_ = 0;
};

int run(const vesk::Options& opt, const std::string& programDir) {
#ifdef __GLIBC__
    // The sprite sheets are unpacked into large pictures that are freed as soon as they are
    // textures. The C library would otherwise raise its threshold for giving such blocks
    // their own mapping and keep the next ones in its heap after they are freed: a dozen
    // megabytes held for nothing.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const std::string adir = vesk::findDataDir("assets", opt.assetsDir, "VESK_ASSETS", programDir);
    const std::string ldir = vesk::findDataDir("levels", opt.levelsDir, "VESK_LEVELS", programDir);
    rt::Manifest assets = rt::Manifest::load(adir + "/manifest.json");
    // Every file must be there before the first frame, not discovered missing mid-game.
    if (!opt.headless || !opt.screenshots.empty()) {
        auto missing = assets.missingFiles();
        if (!missing.empty()) {
            std::string msg = "missing asset files (" + std::to_string(missing.size()) + "):";
            for (std::size_t i = 0; i < missing.size() && i < 10; ++i) msg += "\n  " + missing[i];
            throw rt::AssetError(msg);
        }
    }

    rt::KindRegistry kinds;
    vesk::registerGameKinds(kinds);
    // The level maps (and a --map file) are read and checked on other threads while the
    // window opens; a broken one stops the game before its first frame, naming the file.
    std::future<vesk::HostRooms> levelRooms =
        std::async(std::launch::async, [&]() { return vesk::hostRooms(kinds, assets, ldir, opt.map); });

    // The window opens at once; the art follows after the first frame (the shell decodes the
    // sheets on worker threads, and a room waits for a sheet it draws before it is ready).
    std::unique_ptr<rt::DesktopShell> shell;
    if (!opt.headless) {
        rt::DesktopOptions dopt;
        dopt.fullscreen = opt.fullscreen;
        dopt.windowW = opt.windowW;
        dopt.windowH = opt.windowH;
        shell = std::make_unique<rt::DesktopShell>(assets, dopt);
    }

    // Services. The progress file: --data-dir, else the user's data folder for the game,
    // and for the simulator an in-memory store so a test never touches a player's file.
    std::unique_ptr<rt::IniStore> ini;
    if (opt.dataDir) {
        ini = std::make_unique<rt::FileIniStore>(*opt.dataDir);
    } else if (opt.headless) {
        ini = std::make_unique<rt::MemoryIniStore>();
    } else {
        ini = std::make_unique<rt::FileIniStore>(rt::userDataFolder(kProgressDirName, kProgressDirName));
    }
    // In a window no frame waits for another game's lock: a save that finds it held is
    // tried again at the next save, and when the game closes.
    if (auto* files = dynamic_cast<rt::FileIniStore*>(ini.get()); files && !opt.headless)
        files->setLockTimeLimit(std::chrono::milliseconds(0));
    rt::FixedConnectivity connectivity(deviceOnline(opt));
    std::unique_ptr<rt::Audio> audio;
    rt::RecordingAudio* recording = nullptr;
    if (opt.headless) {
        auto rec = std::make_unique<rt::RecordingAudio>(assets);
        recording = rec.get();
        audio = std::move(rec);
    } else {
        // The sound device opens (and the sounds load) after the first frame; a stand-in
        // answers the game meanwhile and hands the music over.
        auto late = std::make_unique<rt::LateAudio>(assets);
        rt::LateAudio* starting = late.get();
        shell->afterFirstFrame([starting, &assets] { starting->start(std::make_unique<rt::SdlAudio>(assets)); });
        audio = std::move(late);
    }
    rt::AdOptions adOptions;
    adOptions.mode = opt.headless ? rt::AdMode::Frames : rt::AdMode::Threaded;
    if (opt.adLoadFrames) adOptions.loadFrames = static_cast<int>(std::min<long long>(*opt.adLoadFrames, kMaxAdLoadFrames));
    rt::SimulatedAdService ads(&connectivity, adOptions);
    std::unique_ptr<rt::UrlOpener> urls;
    std::unique_ptr<rt::Device> device;
    if (opt.headless) {
        urls = std::make_unique<rt::RecordingUrlOpener>();
        device = std::make_unique<rt::NullDevice>();
    } else {
        urls = std::make_unique<rt::SdlUrlOpener>();
        device = std::make_unique<rt::SdlDevice>();
    }

    vesk::HostServices services;
    services.audio = audio.get();
    services.ini = ini.get();
    services.ads = &ads;
    services.connectivity = &connectivity;
    services.url = urls.get();
    services.device = device.get();

    vesk::HostRooms rooms = levelRooms.get();
    if (opt.verbose)
        if (std::string absent = vesk::absentLevels(ldir); !absent.empty())
            std::cerr << "vesk: no map yet for " << absent << " in " << ldir
                      << "; a completion whose next level has no map leads to the closing page\n";
    const std::string startRoom = rooms.mapRoom.empty() ? opt.room : rooms.mapRoom;
    // --start: the hero starts the level there (each time the room is entered).
    auto startAt = [&opt, &startRoom](rt::RoomDef& r) {
        if (opt.start && r.name == startRoom) vesk::startHeroAt(r, opt.start->first, opt.start->second);
    };
    for (rt::RoomDef& r : rooms.rooms) startAt(r);

    // The advert unit and the store page come from the build, or from the environment.
    vesk::HostConfig config;
    const char* unit = std::getenv("VESK_AD_UNIT");
    const char* store = std::getenv("VESK_STORE_URL");
    config.adUnit = unit ? unit : VESK_AD_UNIT;
    config.storeUrl = store ? store : VESK_STORE_URL;
    config.seed = opt.seed;
    vesk::Host host(kinds, assets, services, config);
    rt::World& world = host.start(std::move(rooms.rooms));
    if (!startRoom.empty()) {
        if (world.roomIndex(startRoom) < 0) throw rt::KindError("--room: unknown room \"" + startRoom + "\"");
        host.enter(startRoom);
    }

    if (opt.headless) {
        rt::SimulatorOptions so;
        so.frames = opt.frames;
        if (!opt.inputScript.empty()) so.script = rt::loadInputScript(opt.inputScript);
        so.trace = opt.trace;
        so.traceEvery = opt.traceEvery;
        so.screenshots = opt.screenshots;
        so.hostTrace = [&ads](const std::string& item) { return rt::adTraceItem(ads, item); };
        rt::NullRenderer null;
        rt::ScreenshotFactory shots = [&assets](int w, int h) -> std::unique_ptr<rt::ScreenshotTarget> {
            return std::make_unique<Screenshot>(assets, w, h);
        };
        rt::SoundsThisFrame sounds = [recording]() {
            return recording->startedNamesThisFrame();
        };
        vesk::Overview overview(world, startRoom);
        if (!opt.overview.empty()) so.afterFrame = [&overview](long long) { overview.record(); };
        rt::Simulator sim(world, std::move(so), null, shots, sounds);
        const int code = sim.run(std::cout);
        if (!opt.overview.empty()) overview.write(opt.overview, opt.overviewScale);
        return code;
    }

    int code;
    if (!opt.inputScript.empty()) {
        ScriptedWindowGame scripted(world, rt::loadInputScript(opt.inputScript), opt.frames);
        code = shell->run(scripted);
    } else {
        // F5, and a changed map file with --watch, read the level being played again.
        vesk::LevelReload reload(
            world, [&](const std::string& path) { return host.game().mapRoom(rt::loadTiledMap(path, kinds, assets, ldir)); }, startAt,
            opt.watch, std::cerr);
        vesk::ReloadingWindowGame reloading(world, reload);
        code = shell->run(reloading);
    }
    // Closing the sound device waits for its thread, which can sit for up to two seconds in a
    // blocking write to the sound server; the system closes the device when the process ends,
    // so the game leaves it open and exits at once.
    static rt::Audio* const leftOpen = audio.release();
    static_cast<void>(leftOpen);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        vesk::Options opt = vesk::parseOptions(args);
        if (opt.help) {
            std::fputs(vesk::usageText(), stdout);
            return 0;
        }
        return run(opt, vesk::programDir(argv[0]));
    } catch (const vesk::UsageError& e) {
        std::fprintf(stderr, "vesk: %s\n\n%s", e.what(), vesk::usageText());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        return 1;
    }
}
