// The cost of one frame in a synthetic level: 1,500 terrain tiles and 100 walkers that fall,
// land, patrol and turn at walls and at each other, at three room lengths. The step time
// should not grow with the length: the broad phase only looks at nearby cells.
#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/renderer.hpp"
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
        // Walk, turning at walls.
        if (placeFree(x + spd, y)) {
            x += spd;
        } else {
            spd = -spd;
        }
    }
    void onOverlap(rt::Instance& other) override {
        if (other.is<BenchWalker>()) spd = (x < other.x) ? -2 : 2;
    }
};

class NullRenderer : public rt::Renderer {
public:
    void begin(int, int, rt::Colour) override {}
    void sprite(const rt::SpriteDraw&) override {}
    void rect(const rt::Box&, rt::Colour, double, bool) override {}
    void text(const rt::TextDraw&) override {}
    void end() override {}
};

struct Scene {
    rt::KindRegistry kinds;
    rt::Manifest assets;
    std::unique_ptr<rt::World> world;
    NullRenderer renderer;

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
        // 1,500 tiles: a floor with gaps spread over the whole length, and some walls.
        const int tiles = 1500;
        const int walls = 100;
        double spacing = static_cast<double>(roomLength - 80) / (tiles - walls);
        for (int i = 0; i < tiles - walls; ++i)
            room.instances.push_back({"btile", std::floor(i * spacing / 40) * 40, 440, {}, "bench"});
        for (int i = 0; i < walls; ++i)
            room.instances.push_back(
                {"btile", std::floor((i + 0.5) * (roomLength - 80.0) / walls / 40) * 40, 400, {}, "bench"});
        for (int i = 0; i < 100; ++i)
            room.instances.push_back({"bwalker", 20 + (i + 0.25) * (roomLength - 80.0) / 100, 300, {}, "bench"});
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
