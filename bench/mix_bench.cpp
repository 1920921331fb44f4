// The cost of the game's own mix (runtime/sdl/sound_mix.hpp) for one game frame of sound
// (735 frames at 44.1 kHz, as the device asks for them): the music alone, the music with a
// few effects, and a pile of effects, each through the limiter, and the limiter alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/sdl/sound_mix.hpp"

namespace {

constexpr int kRate = 44100, kFrame = 735;

std::vector<std::int16_t> tone(double seconds, double level, double hz) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> s(n * 2);
    for (std::size_t i = 0; i < n; ++i)
        s[2 * i] = s[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(level * 32767 * std::sin(6.283185307 * hz * static_cast<double>(i) / kRate)));
    return s;
}

void BM_MixOneGameFrame(benchmark::State& state) {
    const auto effects = static_cast<std::size_t>(state.range(0));
    rt::SoundMix mix(kRate, effects + 1);
    mix.setSamples(0, tone(8, 0.5, 220));  // the music, looped
    mix.play(0, true);
    for (std::size_t e = 0; e < effects; ++e) {
        mix.setSamples(e + 1, tone(8, 0.6, 330 + 40.0 * static_cast<double>(e)));
        mix.play(e + 1, true);
    }
    std::vector<std::int16_t> out(kFrame * 2);
    for (auto _ : state) {
        mix.render(out.data(), kFrame);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(effects) + " effects over the music");
}
BENCHMARK(BM_MixOneGameFrame)->Arg(0)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_LimiterOneGameFrame(benchmark::State& state) {
    rt::Limiter lim(kRate);
    std::vector<float> loud(kFrame * 2);
    for (int i = 0; i < kFrame; ++i) loud[2 * i] = loud[2 * i + 1] = static_cast<float>(3 * std::sin(i * 0.05));
    std::vector<float> buf;
    for (auto _ : state) {
        buf = loud;
        lim.process(buf.data(), kFrame);
        benchmark::DoNotOptimize(buf.data());
    }
}
BENCHMARK(BM_LimiterOneGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
