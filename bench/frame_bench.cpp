// The cost of one frame, headless, with a renderer that draws nothing.
//
// BM_Frame: a synthetic level of 1,500 terrain tiles and 100 walkers that fall, land, patrol
// and turn at walls and at each other, at three room lengths. The figure should not grow
// with the length: the broad phase only looks at nearby cells.
//
// BM_FrameByTiles: 300, 3,000 and 30,000 still terrain tiles (a floor three tiles deep along
// the room, with a wall every 400 pixels) and 50 walkers patrolling near the view, which
// drifts to and fro by 2 pixels a frame. The figure should not grow with the number of
// tiles: still instances cost nothing in a frame, and only the pictures near the view are
// looked at.
//
// The tiles do what the game's terrain does every frame (reveal when the view reaches them)
// and are registered as the terrain is, as kinds whose Step only has work where the view
// passes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "runtime/recording.hpp"
#include "runtime/world.hpp"

namespace {

class BenchTile : public rt::Instance {
public:
    void step() override {
        // The terrain's usual work: the reveal test against the camera.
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

// Tiles and walkers in a room, with the kinds registered as the game registers terrain.
struct SceneBase {
    rt::KindRegistry kinds;
    rt::Manifest assets;
    std::unique_ptr<rt::World> world;
    rt::NullRenderer renderer;
    rt::RoomDef room;

    SceneBase(int roomLength) {
        rt::SpriteInfo tile{"btile", "", 0, 0, 40, 40, 1, 0, 0, 0, 0, 40, 40};
        tile.reach = std::sqrt(2.0) * 40;
        rt::SpriteInfo walker{"bwalker", "", 0, 0, 30, 40, 2, 15, 20, 0, 0, 30, 40};
        walker.reach = 25;
        assets.addSprite(tile);
        assets.addSprite(walker);
        kinds.add<BenchTile>("btile").sprite("btile").stepsWhereTheViewPasses(
            {{rt::ViewLine::LeftSide, 0, 0}, {rt::ViewLine::RightSide, 0, 0}});
        kinds.add<BenchWalker>("bwalker").sprite("bwalker").partners({"bwalker"});
        kinds.seal();
        room.name = "rbench";
        room.width = roomLength;
        room.height = 480;
    }
    void tile(double x, double y) { room.instances.push_back({"btile", x, y, {}, "bench"}); }
    void walker(double x, double y) { room.instances.push_back({"bwalker", x, y, {}, "bench"}); }
    void start() {
        world = std::make_unique<rt::World>(kinds, assets, rt::Services{}, 7);
        world->setRooms({room});
        world->start();
    }
};

struct LengthScene : SceneBase {
    explicit LengthScene(int roomLength) : SceneBase(roomLength) {
        // 1,500 tiles that never share a cell, and one walker in each of 100 sections. A
        // room too short for 100 separate platforms gets one floor, several rows deep where
        // needed, with a wall in every section; a long one gets a platform of 14 tiles per
        // section with a wall at its left end, and open gaps between the platforms.
        const int sections = 100, floorTiles = 1400;
        const int columns = roomLength / 40 - 2;
        const bool platforms = columns >= sections * 16;
        const int rows = platforms ? 1 : (floorTiles + columns - 1) / columns;
        const double floorTop = 440 - (rows - 1) * 40;
        auto placeTile = [this](int col, double y) { tile(40.0 + col * 40, y); };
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
            walker(40.0 + walkerCol * 40 + 20, floorTop - 100);
        }
        start();
        for (int f = 0; f < 120; ++f) world->frame(renderer);  // settle onto the floor
    }

    // The measured frame (bench/callgrind.sh counts the instructions of this function).
    [[gnu::noinline]] void frame() { world->frame(renderer); }
};

void BM_Frame(benchmark::State& state) {
    LengthScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.frame();
    }
    state.counters["instances"] = static_cast<double>(scene.world->instanceCount());
    state.counters["visited"] = static_cast<double>(scene.world->activeCount());
    state.SetLabel("room length " + std::to_string(state.range(0)) + " px");
}

BENCHMARK(BM_Frame)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMicrosecond);

struct TileCountScene : SceneBase {
    static constexpr int kRows = 3, kWalkers = 50;
    static constexpr double kWallEvery = 400;
    double viewLeft = 0, drift = 2;

    static int lengthFor(int tiles) {
        // Enough columns for the floor and the walls, and at least three views wide.
        int columns = tiles / kRows;
        return std::max(columns * 40, 3 * 854);
    }

    explicit TileCountScene(int tiles) : SceneBase(lengthFor(tiles)) {
        const int length = room.width;
        const int walls = static_cast<int>(length / kWallEvery);
        const int floorTiles = tiles - walls;
        const int columns = floorTiles / kRows;
        for (int i = 0; i < columns * kRows; ++i) tile((i / kRows) * 40.0, 440.0 - (i % kRows) * 40);
        for (int i = 0; i < floorTiles - columns * kRows; ++i) tile(i * 40.0, 200);  // the odd few, up high
        for (int w = 0; w < walls; ++w) tile(w * kWallEvery, 320);
        // The walkers in the middle of the room, in and around the view.
        viewLeft = std::floor(length / 2.0 / 40) * 40;
        for (int k = 0; k < kWalkers; ++k) walker(viewLeft - 200 + k * 25 + 20, 260);
        start();
        world->view().x = viewLeft;
        for (int f = 0; f < 120; ++f) world->frame(renderer);  // settle onto the floor
    }

    // The measured frame (bench/callgrind.sh counts the instructions of this function).
    [[gnu::noinline]] void frame() {
        // The camera drifts 200 pixels each way, as it does following the hero.
        rt::View& v = world->view();
        v.x += drift;
        if (std::abs(v.x - viewLeft) >= 200) drift = -drift;
        world->frame(renderer);
    }
};

void BM_FrameByTiles(benchmark::State& state) {
    TileCountScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.frame();
    }
    state.counters["instances"] = static_cast<double>(scene.world->instanceCount());
    state.counters["visited"] = static_cast<double>(scene.world->activeCount());
    state.SetLabel(std::to_string(state.range(0)) + " still tiles, 50 walkers");
}

BENCHMARK(BM_FrameByTiles)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
