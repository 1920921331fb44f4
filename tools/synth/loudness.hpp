// Loudness of a sound as a listener hears it (ITU-R BS.1770): the signal is K-weighted (a
// high shelf that counts the presence range more, a high-pass that counts the deep bass
// less), squared and averaged over 400 ms blocks, in LUFS. Header-only: the synthesizer sets
// each sound's level with it and the sound tests measure the built files with it.
//
//   momentaryMax  the loudest 400 ms: what an effect is judged by (a shorter sound counts the
//                 silence after it, as it is heard in the game)
//   integrated    the gated mean over the whole sound: what a music loop is judged by
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <vector>

#include "tools/synth/filters.hpp"

namespace synth {

struct LoudnessFigures {
    double integrated = -std::numeric_limits<double>::infinity();  // LUFS
    double momentaryMax = -std::numeric_limits<double>::infinity();  // LUFS
    double samplePeak = 0;                                            // linear, full scale 1
};

// The two K-weighting stages of BS.1770 for any rate (the form libebur128 uses; at 48 kHz it
// gives the standard's coefficients).
inline void kWeighting(Biquad& shelf, Biquad& high, double rate) {
    {
        const double k = std::tan(std::numbers::pi * 1681.974450955533 / rate), q = 0.7071752369554196;
        const double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
        shelf.set(vh + vb * k / q + k * k, 2.0 * (k * k - vh), vh - vb * k / q + k * k, 1.0 + k / q + k * k,
                  2.0 * (k * k - 1.0), 1.0 - k / q + k * k);
    }
    {
        const double k = std::tan(std::numbers::pi * 38.13547087602444 / rate), q = 0.5003270373238773;
        high.set(1.0, -2.0, 1.0, 1.0 + k / q + k * k, 2.0 * (k * k - 1.0), 1.0 - k / q + k * k);
    }
}

inline double lufsOf(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : -std::numeric_limits<double>::infinity();
}

// `channels` holds one or two equally long channels. A loop (`circular`) is measured as it
// plays, end running into start: filters settle over one pass first and blocks wrap.
inline LoudnessFigures measureLoudness(const std::vector<std::vector<double>>& channels, double rate,
                                       bool circular) {
    LoudnessFigures out;
    if (channels.empty() || channels[0].empty()) return out;
    const std::size_t n = channels[0].size();
    // Per-sample sum over channels of the K-weighted square.
    std::vector<double> power(n, 0.0);
    for (const auto& ch : channels) {
        Biquad shelf, high;
        kWeighting(shelf, high, rate);
        const int passes = circular ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (std::size_t i = 0; i < n; ++i) {
                const double z = high.process(shelf.process(ch[i]));
                if (pass + 1 == passes) power[i] += z * z;
            }
        }
        for (double s : ch) out.samplePeak = std::max(out.samplePeak, std::abs(s));
    }
    // 400 ms blocks every 100 ms.
    const auto block = static_cast<std::size_t>(std::lround(0.4 * rate));
    const auto hop = static_cast<std::size_t>(std::lround(0.1 * rate));
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + power[i];
    auto sumRange = [&](std::size_t from, std::size_t to) {  // [from, to), wrapping or zero past the end
        double s = 0;
        while (from < to) {
            const std::size_t at = from % n;
            if (!circular && from >= n) break;
            const std::size_t len = std::min(to - from, n - at);
            s += prefix[at + len] - prefix[at];
            from += len;
        }
        return s;
    };
    // A sound is heard with the silence after it, so the loudest block may run past its end;
    // the integrated figure counts whole blocks only (a loop's blocks wrap and are all whole).
    std::vector<double> blocks;
    for (std::size_t start = 0; start < n; start += hop) {
        const double b = sumRange(start, start + block) / static_cast<double>(block);
        out.momentaryMax = std::max(out.momentaryMax, lufsOf(b));
        if (circular || start + block <= n || start == 0) blocks.push_back(b);
    }
    // Gating: blocks below -70 LUFS are silence; then blocks 10 LU below the mean of the rest.
    auto gatedMean = [&](double threshold) {
        double s = 0;
        std::size_t count = 0;
        for (double b : blocks)
            if (lufsOf(b) > threshold) s += b, ++count;
        return count ? s / static_cast<double>(count) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute > 0) out.integrated = lufsOf(gatedMean(lufsOf(absolute) - 10.0));
    return out;
}

}  // namespace synth
