// What a crowd costs: one frame of a level room built in code with the game's own kinds,
// headless, drawn into nothing.
//
// BM_PackedWalkers/N: N walkers packed into 400 pixels of ground in the view, turning at a
// marker at each end, the hero standing clear of them. The walkers react to the hero, to
// fireballs and to markers, never to each other, so a frame should cost about N times what
// one walker does, however tightly they stand.
// BM_StackedCoins/N: N coins on one point, in the view (99,990 is within the limit of
// instances a map may place). A coin reacts to the hero only.
// BM_SpreadCoins/N: N coins spread over an 18,000-pixel level, one every 20 pixels in 20
// rows; N = 0 is the same level without them, so the difference is what the coins add.
// BM_SpreadCoinsScrolling/N: the same with the view scrolling through the level.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/game/game_world.hpp"

namespace {

struct CrowdScene {
    vtest::GameWorld game;
    rt::NullRenderer nothing;

    explicit CrowdScene(vtest::RoomBuilder b) {
        game.start(std::move(b));
        for (int f = 0; f < 60; ++f) frame();  // settled: the walkers awake and walking
    }

    // The measured frame (bench/callgrind.sh counts the instructions of this function).
    [[gnu::noinline]] void frame() { game.world->frame(nothing); }

    void report(benchmark::State& state, const std::string& label) const {
        state.counters["instances"] = static_cast<double>(game.world->instanceCount());
        state.counters["visited"] = static_cast<double>(game.world->activeCount());
        state.SetLabel(label);
    }
};

vtest::RoomBuilder packedWalkers(int n) {
    vtest::RoomBuilder b("rlevel3", 2000);
    b.ground(0, 49).level(100);
    b.place("ocollisionenemy", 330, 370).place("ocollisionenemy", 790, 370);
    for (int k = 0; k < n; ++k) b.place("oenemy1", 370 + 400.0 * k / n, 380);
    return b;
}

vtest::RoomBuilder stackedCoins(int n) {
    vtest::RoomBuilder b("rlevel2", 2000);
    b.ground(0, 49).level(100);
    for (int k = 0; k < n; ++k) b.place("ocoin", 600, 300);
    return b;
}

vtest::RoomBuilder spreadCoins(int n) {
    vtest::RoomBuilder b("rlevel2", 18000);
    b.ground(0, 449).level(100);
    for (int k = 0; k < n; ++k) b.place("ocoin", 10 + 20.0 * (k / 20), 10 + 19.0 * (k % 20));
    return b;
}

void BM_PackedWalkers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CrowdScene scene(packedWalkers(n));
    for (auto _ : state) scene.frame();
    scene.report(state, std::to_string(n) + " walkers in 400 px");
}
BENCHMARK(BM_PackedWalkers)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_StackedCoins(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CrowdScene scene(stackedCoins(n));
    for (auto _ : state) scene.frame();
    scene.report(state, std::to_string(n) + " coins on one point");
}
BENCHMARK(BM_StackedCoins)->Arg(2500)->Arg(10000)->Arg(99990)->Unit(benchmark::kMicrosecond);

void BM_SpreadCoins(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CrowdScene scene(spreadCoins(n));
    for (auto _ : state) scene.frame();
    scene.report(state, std::to_string(n) + " coins over 18,000 px");
}
BENCHMARK(BM_SpreadCoins)->Arg(0)->Arg(18000)->Unit(benchmark::kMicrosecond);

// The same level with the view scrolling right by 4 pixels a frame through it, 4,000 frames:
// the coins it meets (and leaves) on the way cost their share.
void BM_SpreadCoinsScrolling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CrowdScene scene(spreadCoins(n));
    for (auto _ : state) {
        scene.game.world->view().x += 4;
        scene.frame();
    }
    scene.report(state, std::to_string(n) + " coins over 18,000 px, the view scrolling");
}
BENCHMARK(BM_SpreadCoinsScrolling)->Arg(0)->Arg(18000)->Iterations(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
