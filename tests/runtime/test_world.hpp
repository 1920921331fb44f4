// A tiny world built in code for runtime tests: a few sprites, a few kinds, one room.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/recording.hpp"
#include "runtime/world.hpp"

namespace rttest {

// Sprites: "box40" 40x40 origin top-left, "box20c" 20x20 origin at its centre,
// "bar" 100x10 origin at its left middle (turns about its fixed end).
inline rt::Manifest testManifest() {
    rt::Manifest m;
    m.addSprite({"box40", "", 0, 0, 40, 40, 1, 0, 0, 0, 0, 40, 40});
    m.addSprite({"box20c", "", 0, 0, 20, 20, 4, 10, 10, 0, 0, 20, 20});
    m.addSprite({"bar", "", 0, 0, 100, 10, 1, 0, 5, 0, 0, 100, 10});
    return m;
}

struct TestWorld {
    rt::Manifest assets = testManifest();
    rt::KindRegistry kinds;
    std::unique_ptr<rt::World> world;
    rt::NullRenderer draw;

    // Register kinds on `kinds` first, then call build().
    rt::World& build(std::vector<rt::RoomDef> rooms = {}) {
        kinds.seal();
        if (rooms.empty()) {
            rt::RoomDef r;
            r.name = "rtest";
            r.width = 2000;
            r.height = 480;
            rooms.push_back(r);
        }
        world = std::make_unique<rt::World>(kinds, assets, rt::Services{}, 1);
        world->setRooms(std::move(rooms));
        world->start();
        return *world;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(draw);
    }
    rt::SpriteId sprite(const char* n) const { return assets.sprite(n); }
};

}  // namespace rttest
