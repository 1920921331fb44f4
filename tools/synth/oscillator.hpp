// Band-limited oscillators: every waveform is a table built from its harmonics, with one
// table per quarter octave of the fundamental, each holding only the harmonics that stay
// below 18 kHz (and fading the top ones out from 9 kHz on). A note reads the two tables
// nearest its pitch, so a sweep changes its colour smoothly and nothing folds back below
// the Nyquist frequency. The tables carry no DC term, so no waveform is off-centre, whatever
// its duty. Header-only: the sound tests check the oscillators directly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

enum class Wave { Sine, Square, Saw, Triangle, Noise, Bell };

// Small deterministic noise source (xorshift), uniform in [-1, 1).
struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

class WaveTable {
public:
    static constexpr int kSize = 2048;  // a power of two
    static constexpr int kLevels = 40;          // fundamentals 20 Hz * 2^(i/4)
    static constexpr double kLowest = 20.0;
    static constexpr double kTop = 18000.0;     // no harmonic above this
    static constexpr double kFadeFrom = 9000.0; // harmonics fade out from here to kTop

    static double levelCeiling(int level) { return kLowest * std::pow(2.0, level / 4.0); }

    // Harmonic k (1-based) as the coefficients of sin and cos of k times the phase.
    WaveTable(Wave wave, double duty) {
        std::vector<double> s(kSize), c(kSize);
        for (int i = 0; i < kSize; ++i) {
            s[static_cast<std::size_t>(i)] = std::sin(kTwoPi * i / kSize);
            c[static_cast<std::size_t>(i)] = std::cos(kTwoPi * i / kSize);
        }
        levels_.resize(kLevels);
        for (int level = 0; level < kLevels; ++level) {
            const double ceiling = levelCeiling(level);
            std::vector<double> t(kSize, 0.0);
            const int harmonics = std::max(1, static_cast<int>(kTop / ceiling));
            for (int k = 1; k <= harmonics && k < kSize / 2; ++k) {
                auto [a, b] = coefficients(wave, duty, k);
                if (a == 0 && b == 0) continue;
                const double f = k * ceiling;
                double g = 1.0;
                if (k > 1 && f > kFadeFrom) g = 0.5 * (1.0 + std::cos(std::numbers::pi * (f - kFadeFrom) / (kTop - kFadeFrom)));
                a *= g, b *= g;
                for (int i = 0; i < kSize; ++i) {
                    const auto at = static_cast<std::size_t>((k * i) & (kSize - 1));  // kSize is a power of two
                    t[static_cast<std::size_t>(i)] += a * s[at] + b * c[at];
                }
            }
            auto& out = levels_[static_cast<std::size_t>(level)];
            out.resize(kSize + 1);
            for (int i = 0; i < kSize; ++i) out[static_cast<std::size_t>(i)] = static_cast<float>(t[static_cast<std::size_t>(i)]);
            out[kSize] = out[0];
        }
    }

    // One waveform per shape and duty, built on first use.
    static const WaveTable& of(Wave wave, double duty) {
        static std::map<std::pair<int, long>, std::unique_ptr<WaveTable>> cache;
        const long dutyKey = wave == Wave::Square ? std::lround(duty * 10000) : 0;
        auto& slot = cache[{static_cast<int>(wave), dutyKey}];
        if (!slot) slot = std::make_unique<WaveTable>(wave, duty);
        return *slot;
    }

    const std::vector<float>& level(int i) const { return levels_[static_cast<std::size_t>(std::clamp(i, 0, kLevels - 1))]; }

private:
    static std::pair<double, double> coefficients(Wave wave, double duty, int k) {
        const double pi = std::numbers::pi;
        switch (wave) {
        case Wave::Saw:  // rising from -1 to 1
            return {-2.0 / (pi * k), 0.0};
        case Wave::Square: {  // high for the first `duty` of the period, the mean taken out
            const double d = std::clamp(duty, 0.01, 0.99);
            const double sn = std::sin(pi * k * d);
            return {4.0 / (pi * k) * sn * sn, 2.0 / (pi * k) * std::sin(2.0 * pi * k * d)};
        }
        case Wave::Triangle:
            if (k % 2 == 0) return {0.0, 0.0};
            return {(k % 4 == 1 ? 1.0 : -1.0) * 8.0 / (pi * pi * k * k), 0.0};
        default:
            return {k == 1 ? 1.0 : 0.0, 0.0};
        }
    }

    std::vector<std::vector<float>> levels_;
};

// Reads a WaveTable at any pitch: the two levels nearest the pitch, both of them with
// headroom for it, blended so a sweep never steps.
class TableOscillator {
public:
    explicit TableOscillator(const WaveTable& table, double phase = 0) : table_(&table), phase_(phase) {}

    double sample(double freq) {
        if (freq != lastFreq_) {
            lastFreq_ = freq;
            const double q = 4.0 * std::log2(std::max(freq, 1.0) / WaveTable::kLowest);
            const double c = std::ceil(std::max(q, 0.0));
            low_ = static_cast<int>(c);
            blend_ = std::clamp(c - q, 0.0, 1.0);  // share of the brighter level
            step_ = freq / kRate;
        }
        const double pos = phase_ * WaveTable::kSize;
        const auto i = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(i);
        const auto& a = table_->level(low_);
        const auto& b = table_->level(low_ + 1);
        const double va = a[i] + (a[i + 1] - a[i]) * frac;
        const double vb = b[i] + (b[i + 1] - b[i]) * frac;
        phase_ += step_;
        phase_ -= std::floor(phase_);
        return blend_ * va + (1.0 - blend_) * vb;
    }

private:
    const WaveTable* table_;
    double phase_ = 0;
    double lastFreq_ = -1, blend_ = 1, step_ = 0;
    int low_ = 0;
};

}  // namespace synth
