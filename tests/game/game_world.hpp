// A world running the game's own kinds, hooks and front-end rooms, with level rooms built in
// code, recording services and the build's manifest (sounds the art does not have yet are
// added with a short length, so their plays can be seen).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wiring/host.hpp"
#include "level/controller.hpp"
#include "player/hero.hpp"
#include "runtime/ads.hpp"
#include "runtime/ini_store.hpp"
#include "runtime/recording.hpp"
#include "runtime/world.hpp"
#include "wiring/rooms.hpp"
#include "state/context.hpp"

namespace vtest {

inline rt::Manifest gameManifest() {
    rt::Manifest m = rt::Manifest::load(VESK_ASSETS_DIR "/manifest.json");
    const char* sounds[] = {"sndjump", "sndhit1", "sndfirechar", "sndflag", "sndvesk", "sndsuccess"};
    for (const char* s : sounds)
        if (!m.sound(s).valid()) m.addSound({s, "", 0.5, false});
    for (const char* s : {"sndost", "sndost2"})
        if (!m.sound(s).valid()) m.addSound({s, "", 30, true});
    return m;
}

// The top of the ground RoomBuilder::ground lays, and the hero's y standing on it.
inline constexpr double kGroundTop = 400;
// The hero's y standing on a surface at y `top`: its mask reaches 30 below its origin.
constexpr double standingOn(double top) { return top - 30; }
inline constexpr double kHeroOnGround = standingOn(kGroundTop);

// A level room drawn on a grid of 40x40 cells.
struct RoomBuilder {
    rt::RoomDef room;

    explicit RoomBuilder(const std::string& name, int width = 2000, int height = 480) {
        room.name = name;
        room.width = width;
        room.height = height;
    }
    RoomBuilder& place(const std::string& kind, double x, double y,
                       std::vector<std::pair<std::string, rt::Value>> data = {}) {
        room.instances.push_back({kind, x, y, std::move(data), room.name});
        return *this;
    }
    RoomBuilder& tile(int col, int row, const std::string& kind = "o_platform") {
        return place(kind, col * 40.0, row * 40.0);
    }
    // Two rows of ground (rows 10 and 11, surface at kGroundTop) from column c0 to c1.
    RoomBuilder& ground(int c0, int c1) {
        for (int c = c0; c <= c1; ++c) tile(c, 10).tile(c, 11);
        return *this;
    }
    // The controller, and the hero standing on the ground at x.
    RoomBuilder& level(double heroX = 100, double heroY = kHeroOnGround) {
        place("controller", 0, 0);
        return place("o_char", heroX, heroY);
    }
};

// The small room most tests play in: ground all along it, the controller, and the hero
// standing at heroX (or hanging at heroY).
struct FlatLevel {
    std::string name = "rlevel3";
    int width = 2000;
    double heroX = 100;
    double heroY = kHeroOnGround;
};
inline RoomBuilder flatLevel(const FlatLevel& f) {
    RoomBuilder b(f.name, f.width);
    b.ground(0, f.width / 40 - 1).level(f.heroX, f.heroY);
    return b;
}
inline RoomBuilder flatLevel(double heroX = 100, double heroY = kHeroOnGround) {
    return flatLevel(FlatLevel{.heroX = heroX, .heroY = heroY});
}

struct GameWorld {
    rt::Manifest assets = gameManifest();
    rt::KindRegistry kinds;
    rt::RecordingAudio audio{assets};
    rt::MemoryIniStore memoryIni;
    rt::IniStore* ini = &memoryIni;
    rt::FixedConnectivity net{true};
    rt::SimulatedAdService ads{&net, rt::AdMode::Frames};
    rt::SimulatedAdService* adService = &ads;  // another service may stand in before start()
    rt::RecordingUrlOpener urls;
    rt::NullDevice device;
    rt::RecordingRenderer renderer;
    std::unique_ptr<vesk::GameSetup> ownGame = vesk::makeGame();
    vesk::GameSetup* game = ownGame.get();  // the world's game: its rules, hooks and state
    std::unique_ptr<vesk::Host> host;
    rt::World* world = nullptr;

    GameWorld() { vesk::registerGameKinds(kinds); }

    // Boots (rinit) and goes on to the named room as if from the main menu. With no room,
    // stays where boot leads (the splash).
    rt::World& start(std::vector<rt::RoomDef> levels = {}, const std::string& room = {}) {
        std::vector<rt::RoomDef> rooms = vesk::frontEndRooms();
        for (auto& r : levels) rooms.push_back(std::move(r));
        vesk::HostServices s;
        s.audio = &audio;
        s.ini = ini;
        s.ads = adService;
        s.connectivity = &net;
        s.url = &urls;
        s.device = &device;
        vesk::HostConfig config;
        config.adUnit = "test-unit";
        host = std::make_unique<vesk::Host>(kinds, assets, s, config, std::move(ownGame));
        game = &host->game();
        world = &host->start(std::move(rooms));
        // As the simulator starts: straight into the room asked for, else on to the splash.
        if (room.empty())
            world->finishFrame();
        else
            enter(room);
        return *world;
    }
    // Goes to a room as the main menu would: with the menu's lives, hearts and coins.
    void enter(const std::string& room) { host->enter(room); }
    // Runs frames until the condition holds, at most `limit`; returns the frames run.
    template <class F>
    int framesUntil(F&& done, int limit = 5000) {
        int n = 0;
        while (!done() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    rt::World& start(RoomBuilder b) {
        std::string name = b.room.name;
        std::vector<rt::RoomDef> v;
        v.push_back(std::move(b.room));
        return start(std::move(v), name);
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(renderer);
    }
    void keyDown(int k) { world->input().keyDown(k); }
    void keyUp(int k) { world->input().keyUp(k); }
    // Presses the key for exactly the next frame.
    void tap(int k) {
        keyDown(k);
        keyUp(k);
    }
    // A tap of the pointer at (x, y) of the screen, pressed and released in the next frame,
    // which it runs.
    void click(double x, double y) {
        world->input().mouseDown(x, y);
        world->input().mouseUp(x, y);
        frames(1);
    }

    vesk::GameState& state() { return vesk::state(*world); }
    vesk::Hero& hero() { return *world->first<vesk::Hero>(); }
    vesk::LevelController& controller() { return *world->first<vesk::LevelController>(); }
    rt::SoundId sound(const char* n) const { return assets.sound(n); }
    rt::SpriteId sprite(const char* n) const { return assets.sprite(n); }
    int played(const char* n) const { return audio.timesPlayed(assets.sound(n)); }
};

}  // namespace vtest
