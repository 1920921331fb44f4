// The game's own mix: the limiter that keeps any pile of sounds under the ceiling (and leaves
// a mix under it alone), and the mix's rules: a sound started more than once in a frame plays
// once, stop and play again in one frame restarts it, held voices keep their place, the
// master gain, loops and voices that end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/sdl/sound_mix.hpp"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A stereo tone of `seconds` at `level` of full scale.
std::vector<std::int16_t> tone(double seconds, double level, double hz = 440) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> s(n * 2);
    for (std::size_t i = 0; i < n; ++i)
        s[2 * i] = s[2 * i + 1] = static_cast<std::int16_t>(std::lround(level * 32767 * std::sin(2 * kPi * hz * static_cast<double>(i) / kRate)));
    return s;
}

std::vector<std::int16_t> render(rt::SoundMix& m, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    m.render(out.data(), frames);
    return out;
}

int peakOf(const std::vector<std::int16_t>& s) {
    int p = 0;
    for (std::int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

TEST(Limiter, KeepsEveryPileUnderTheCeilingAndLeavesAQuietMixAlone) {
    struct Case {
        const char* what;
        double level;  // of the summed input, full scale 1
        bool limited;
    };
    const Case cases[] = {
        {"one sound at the ceiling", rt::Limiter::kCeiling, false},
        {"a quiet sound", 0.3, false},
        {"two loud sounds", 1.6, true},
        {"four copies at the ceiling", 4 * rt::Limiter::kCeiling, true},
        {"a pile far over full scale", 12, true},
    };
    for (const Case& c : cases) {
        rt::Limiter lim(kRate);
        const int n = kRate / 2;
        std::vector<float> in(static_cast<std::size_t>(n) * 2), out;
        for (int i = 0; i < n; ++i) in[2 * i] = in[2 * i + 1] = static_cast<float>(c.level * std::sin(2 * kPi * 220 * i / kRate));
        out = in;
        // In blocks of odd sizes, as a device asks for them.
        for (int at = 0; at < n;) {
            const int block = std::min(n - at, 317);
            lim.process(out.data() + 2 * at, block);
            at += block;
        }
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, rt::Limiter::kCeiling + 1e-6) << c.what;
        const int lag = lim.latency();
        if (!c.limited) {
            for (int i = lag; i < n; ++i) ASSERT_FLOAT_EQ(out[2 * i], in[2 * (i - lag)]) << c.what << " frame " << i;
        } else {
            EXPECT_GT(peak, rt::Limiter::kCeiling * 0.9) << c.what << ": brought down to the ceiling, not below it";
        }
    }
}

TEST(Limiter, BringsTheGainDownBeforeAPeakWithoutAStepAndBackAfterIt) {
    rt::Limiter lim(kRate);
    // Quiet, then a sudden full-scale burst of 50 ms, then quiet again for a second.
    const int burst = kRate / 20, n = kRate + 2 * burst;
    std::vector<float> s(static_cast<std::size_t>(n) * 2, 0.0f);
    for (int i = 0; i < n; ++i) {
        const double level = (i >= burst && i < 2 * burst) ? 3.0 : 0.2;
        s[2 * i] = s[2 * i + 1] = static_cast<float>(level * std::sin(2 * kPi * 300 * i / kRate));
    }
    double lowest = 1, biggestStep = 0, previous = 1;
    std::vector<double> gain;
    for (int i = 0; i < n; ++i) {
        lim.process(s.data() + 2 * i, 1);
        gain.push_back(lim.gain());
        biggestStep = std::max(biggestStep, std::fabs(lim.gain() - previous));
        previous = lim.gain();
        lowest = std::min(lowest, lim.gain());
    }
    EXPECT_NEAR(lowest, rt::Limiter::kCeiling / 3.0, 0.01);
    EXPECT_LT(biggestStep, 0.02) << "the gain ramps over the look-ahead, never jumps";
    EXPECT_EQ(gain[static_cast<std::size_t>(burst - lim.latency() - 1)], 1) << "untouched until the look-ahead sees the burst";
    EXPECT_GT(gain.back(), 0.99) << "recovered a second later";
}

TEST(SoundMix, ASoundStartedSeveralTimesInAFramePlaysOnce) {
    struct Case {
        const char* what;
        int startsFirstFrame;
        bool stopBetween;  // stop and start again in the same frame
        int startsNextFrame;
        int copies;  // voices sounding at the end
    };
    const Case cases[] = {
        {"once", 1, false, 0, 1},
        {"four times in one frame", 4, false, 0, 1},
        {"stopped and started again in the frame", 1, true, 0, 1},
        {"again in the next frame", 3, false, 2, 2},
    };
    for (const Case& c : cases) {
        rt::SoundMix mix(kRate, 2);
        mix.setSamples(0, tone(1, 0.2));
        rt::SoundMix one(kRate, 2);
        one.setSamples(0, tone(1, 0.2));
        for (int i = 0; i < c.startsFirstFrame; ++i) mix.play(0, false);
        if (c.stopBetween) {
            mix.stop(0);
            EXPECT_FALSE(mix.playing(0)) << c.what;
            mix.play(0, false);
        }
        one.play(0, false);
        const std::vector<std::int16_t> a = render(mix, 735), b = render(one, 735);
        mix.nextFrame();
        for (int i = 0; i < c.startsNextFrame; ++i) mix.play(0, false);
        const std::vector<std::int16_t> later = render(mix, 735), alone = render(one, 735);
        EXPECT_TRUE(mix.playing(0)) << c.what;
        EXPECT_EQ(a, b) << c.what << ": the first frame sounds as one start";
        if (c.copies == 1)
            EXPECT_EQ(later, alone) << c.what;
        else
            EXPECT_GT(peakOf(later), peakOf(alone)) << c.what << ": a start in a later frame plays over the first";
    }
}

TEST(SoundMix, HoldsInPlaceLoopsEndsAndScalesByTheMasterGain) {
    rt::SoundMix mix(kRate, 3);
    mix.setSamples(0, tone(0.05, 0.5));  // 2205 frames
    mix.setSamples(1, tone(0.01, 0.5));  // a loop of 441 frames
    EXPECT_TRUE(mix.has(0));
    EXPECT_FALSE(mix.has(2)) << "nothing set";
    mix.play(2, false);
    EXPECT_FALSE(mix.playing(2));

    rt::SoundMix reference(kRate, 1);
    reference.setSamples(0, tone(0.05, 0.5));
    mix.play(0, false);
    reference.play(0, false);
    const std::vector<std::int16_t> first = render(mix, 1000);
    EXPECT_EQ(first, render(reference, 1000));
    mix.hold(true);
    EXPECT_EQ(peakOf(render(mix, 5000)), 0) << "held: silence";
    EXPECT_TRUE(mix.playing(0)) << "and the voice keeps its place";
    mix.hold(false);
    EXPECT_EQ(render(mix, 1000), render(reference, 1000)) << "on from where it was";
    render(mix, 1000);
    EXPECT_FALSE(mix.playing(0)) << "ended";

    mix.play(1, true);
    render(mix, 441 * 10 + 7);
    EXPECT_TRUE(mix.playing(1)) << "a loop plays until stopped";
    const int loud = peakOf(render(mix, 441));
    mix.setGain(0.25);
    render(mix, 441);  // what the limiter's look-ahead still held
    const int quiet = peakOf(render(mix, 441));
    EXPECT_NEAR(quiet, loud / 4.0, 2);
    mix.stop(1);
    EXPECT_FALSE(mix.playing(1));
    render(mix, rt::Limiter(kRate).latency());
    EXPECT_EQ(peakOf(render(mix, 441 * 2)), 0);
}

TEST(SoundMix, WithoutTheLimiterAPileOfCopiesClipsAsAPlainMixerDoes) {
    // What the limiter is for: four copies of a sound near full scale, started in one frame.
    const rt::SoundMix::Options stacked{.oncePerFrame = false, .limit = false};
    for (bool limited : {false, true}) {
        rt::SoundMix mix(kRate, 1, limited ? rt::SoundMix::Options{.oncePerFrame = false, .limit = true} : stacked);
        mix.setSamples(0, tone(0.5, 0.8));
        for (int i = 0; i < 4; ++i) mix.play(0, false);
        const std::vector<std::int16_t> out = render(mix, kRate / 2);
        const auto clipped = std::count_if(out.begin(), out.end(), [](std::int16_t v) { return v == 32767 || v == -32768; });
        if (limited) {
            EXPECT_EQ(clipped, 0);
            EXPECT_LE(peakOf(out), std::lround(rt::Limiter::kCeiling * 32768) + 1);
        } else {
            EXPECT_GT(clipped, 1000);
        }
    }
}

}  // namespace
