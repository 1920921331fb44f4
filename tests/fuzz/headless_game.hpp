// The game as the headless simulator runs it (its kinds, hooks and rooms, recording services,
// an in-memory progress file), for the fuzz harnesses and the soak: one set-up, then any
// number of runs, each in a fresh world.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wiring/host.hpp"
#include "runtime/ads.hpp"
#include "runtime/ini_store.hpp"
#include "runtime/recording.hpp"
#include "runtime/world.hpp"

namespace vheadless {

// The source manifest: masks, origins and sounds, which is all a headless run reads.
inline rt::Manifest sourceManifest() { return rt::Manifest::load(VESK_SOURCE_DIR "/assets/manifest.json"); }

struct HeadlessGame {
    rt::Manifest assets = sourceManifest();
    std::unique_ptr<vesk::GameSetup> game = vesk::makeGame();  // the game's rules, for the rooms
    rt::KindRegistry kinds;

    HeadlessGame() { vesk::registerGameKinds(kinds); }

    // One run: a fresh world and fresh services over the given rooms.
    struct Run {
        rt::RecordingAudio audio;
        rt::MemoryIniStore ini;
        rt::FixedConnectivity net{true};
        rt::SimulatedAdService ads{&net, rt::AdMode::Frames};
        rt::RecordingUrlOpener urls;
        rt::NullDevice device;
        rt::NullRenderer renderer;
        std::unique_ptr<vesk::Host> host;
        rt::World* world = nullptr;

        Run(HeadlessGame& g, std::vector<rt::RoomDef> rooms, unsigned long long seed) : audio(g.assets) {
            vesk::HostConfig config;
            config.adUnit = "headless-unit";
            config.seed = seed;
            host = std::make_unique<vesk::Host>(g.kinds, g.assets,
                                                vesk::HostServices{&audio, &ini, &ads, &net, &urls, &device}, config);
            world = &host->start(std::move(rooms));
            world->finishFrame();
        }
        // Goes to a room as the main menu or --room would.
        void enter(HeadlessGame&, const std::string& room) { host->enter(room); }
        void frames(int n) {
            for (int i = 0; i < n && !world->ended(); ++i) world->frame(renderer);
        }
    };
};

}  // namespace vheadless
