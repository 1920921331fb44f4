// The cost of one frame in a synthetic level: 1,500 terrain tiles and 100 walkers that fall,
// land, patrol and turn at walls and at each other, at three room lengths. The step time
// should not grow with the length: the broad phase only looks at nearby cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "runtime/recording.hpp"
#include "runtime/world.hpp"

namespace {

class BenchTile : public rt::Instance {
public:
    void step() override {
        // The terrain's usual per-frame work: reveal and cull tests against the camera.
        const rt::View& v = world().view();
        if (alpha == 0 && x >= v.x && x <= v.x + v.w) alpha = 1;
    }
};

class BenchWalker : public rt::Instance {
public:
    double spd = 2;
    void create() override {
        solid = false;
        gravity = 0;
    }
    void step() override {
        rt::KindId tile = world().kinds().of<BenchTile>();
        // Ground below? Fall otherwise.
        if (!overlaps(tile, x, y + 1)) {
            vspeed += 0.4;
        } else if (vspeed > 0) {
            vspeed = 0;
        }
        if (vspeed > 0 && overlaps(tile, x, y + vspeed)) {
            moveContact(270, vspeed, tile);
            vspeed = 0;
        }
        // Walk, turning at walls and at the edge of the ground.
        if (placeFree(x + spd, y) && overlaps(tile, x + spd * 8, y + 1)) {
            x += spd;
        } else {
            spd = -spd;
        }
    }
    void onOverlap(rt::Instance& other) override {
        if (other.is<BenchWalker>()) spd = (x < other.x) ? -2 : 2;
    }
};

struct Scene {
    rt::KindRegistry kinds;
    rt::Manifest assets;
    std::unique_ptr<rt::World> world;
    rt::NullRenderer renderer;

    explicit Scene(int roomLength) {
        rt::SpriteInfo tile{"btile", "", 0, 0, 40, 40, 1, 0, 0, 0, 0, 40, 40};
        rt::SpriteInfo walker{"bwalker", "", 0, 0, 30, 40, 2, 15, 20, 0, 0, 30, 40};
        assets.addSprite(tile);
        assets.addSprite(walker);
        kinds.add<BenchTile>("btile").sprite("btile");
        kinds.add<BenchWalker>("bwalker").sprite("bwalker").partners({"bwalker"});
        kinds.seal();

        rt::RoomDef room;
        room.name = "rbench";
        room.width = roomLength;
        room.height = 480;
        // 1,500 tiles that never share a cell, and one walker in each of 100 sections. A
        // room too short for 100 separate platforms gets one floor, several rows deep where
        // needed, with a wall in every section; a long one gets a platform of 14 tiles per
        // section with a wall at its left end, and open gaps between the platforms.
        const int sections = 100, floorTiles = 1400;
        const int columns = roomLength / 40 - 2;
        const bool platforms = columns >= sections * 16;
        const int rows = platforms ? 1 : (floorTiles + columns - 1) / columns;
        const double floorTop = 440 - (rows - 1) * 40;
        auto placeTile = [&room](int col, double y) { room.instances.push_back({"btile", 40.0 + col * 40, y, {}, "bench"}); };
        for (int i = 0; i < floorTiles; ++i) {
            if (platforms) {
                int section = i / 14;
                placeTile(section * columns / sections + i % 14, 440);
            } else {
                placeTile(i % columns, 440.0 - (i / columns) * 40);
            }
        }
        for (int s = 0; s < sections; ++s) {
            int sectionStart = s * columns / sections;
            placeTile(platforms ? sectionStart : sectionStart + columns / sections / 2, floorTop - 40);
            double walkerCol = platforms ? sectionStart + 7 : sectionStart + columns / sections / 4.0;
            room.instances.push_back({"bwalker", 40.0 + walkerCol * 40 + 20, floorTop - 100, {}, "bench"});
        }
        world = std::make_unique<rt::World>(kinds, assets, rt::Services{}, 7);
        world->setRooms({room});
        world->start();
        for (int f = 0; f < 120; ++f) world->frame(renderer);  // settle onto the floor
    }
};

void BM_Frame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.world->frame(scene.renderer);
    }
    state.counters["instances"] = static_cast<double>(scene.world->instanceCount());
    state.SetLabel("room length " + std::to_string(state.range(0)) + " px");
}

BENCHMARK(BM_Frame)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
