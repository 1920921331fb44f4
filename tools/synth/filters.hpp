// Second-order filters (the usual "cookbook" biquads) for the synthesizer and for the tools
// that measure its sounds. Header-only: the sound tests measure with the same filters.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void reset() { x1 = x2 = y1 = y2 = 0; }

    // Normalised by a0; the state is kept, so a swept filter can be re-tuned as it runs.
    void set(double nb0, double nb1, double nb2, double a0, double na1, double na2) {
        b0 = nb0 / a0, b1 = nb1 / a0, b2 = nb2 / a0, a1 = na1 / a0, a2 = na2 / a0;
    }

    static double omega(double hz, double rate) {
        // Kept clear of the Nyquist frequency, where the formulas fold over.
        return 2.0 * std::numbers::pi * std::min(hz, rate * 0.49) / rate;
    }

    void lowpass(double hz, double q, double rate) {
        const double w = omega(hz, rate), c = std::cos(w), alpha = std::sin(w) / (2 * q);
        set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    void highpass(double hz, double q, double rate) {
        const double w = omega(hz, rate), c = std::cos(w), alpha = std::sin(w) / (2 * q);
        set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
};

}  // namespace synth
