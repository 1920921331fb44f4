/*
 * Turns note names and voice settings into samples, and finishes the buffers that hold them. Text
 * becomes a wave kind or a frequency in Hz; renderNote takes those, runs an oscillator, noise or
 * bell through the filters and an Envelope, and adds the result to a buffer. Envelope and
 * noteSamples share the same shortest release, so a note's length and its fade agree. The
 * remaining functions rework finished buffers in place, and two of them can treat a buffer as a
 * loop whose end runs into its start.
 */
#include "tools/synth/voice.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/synth/filters.hpp"

namespace synth {

Wave parseWave(const std::string& s) {
    if (s == "sine") return Wave::Sine;
    if (s == "square") return Wave::Square;
    if (s == "saw") return Wave::Saw;
    if (s == "triangle") return Wave::Triangle;
    if (s == "noise") return Wave::Noise;
    if (s == "bell") return Wave::Bell;
    fail("unknown wave '" + s + "'");
}

// Only the first character decides between number and note, so a leading 'b' is the note and later
// ones are flats: "bb3" gives 11 - 1 + 48 = 58.
double noteFrequency(const std::string& text) {
    if (text.empty()) fail("empty note");
    if (std::isdigit(static_cast<unsigned char>(text[0]))) return std::stod(text);
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (letter < 'a' || letter > 'g') fail("bad note '" + text + "'");
    int semitone = base[letter - 'a'];
    std::size_t i = 1;
    while (i < text.size() && (text[i] == '#' || text[i] == 'b')) {
        semitone += text[i] == '#' ? 1 : -1;
        ++i;
    }
    if (i >= text.size()) fail("note '" + text + "' lacks an octave");
    int octave = std::stoi(text.substr(i));
    // Octaves start at c: "a4" gives 5 * 12 + 9 = 69, hence 440 Hz, and "cb4" gives 59, the same
    // pitch as "b3".
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

constexpr double kMinAttack = 0.001;   // a note never starts with a step
constexpr double kMinRelease = 0.004;  // nor stops with one

// A small bell: sine partials, the upper ones dying away faster.
struct Partial {
    // Frequency as a multiple of the note's, level at the start, and decay rate per second (0
    // leaves the fading to the envelope).
    double ratio, amp, fade;
};
constexpr Partial kBell[] = {{1.0, 1.0, 0.0}, {2.0, 0.32, 3.0}, {3.0, 0.14, 6.0}, {4.16, 0.08, 9.0}, {5.43, 0.04, 14.0}};

struct Envelope {
    // Keep atGate last: members initialise in this order, and held() reads attack, decay and
    // sustain.
    double attack, decay, sustain, release, gate, atGate;
    Envelope(const VoiceParams& p, double g)
        : attack(std::max(p.attack, kMinAttack)), decay(std::max(p.decay, 1e-6)), sustain(p.sustain),
          release(std::max(p.release, kMinRelease)), gate(g), atGate(held(g)) {}
    double held(double t) const {
        if (t < attack) return t / attack;
        if (t < attack + decay) return 1.0 + (sustain - 1.0) * (t - attack) / decay;
        return sustain;
    }
    double at(double t) const {
        if (t < gate) return std::max(held(t), 0.0);
        const double k = (t - gate) / release;
        if (k >= 1.0) return 0.0;
        // The release starts from the level reached, so a gate ending mid-attack makes no jump:
        // attack 0.1 and gate 0.05 release from 0.5. The curve is squared, leaving a quarter of
        // that level halfway through.
        return std::max(atGate * (1.0 - k) * (1.0 - k), 0.0);
    }
};

}  // namespace

std::size_t noteSamples(const VoiceParams& p, double gate) {
    return static_cast<std::size_t>((gate + std::max(p.release, kMinRelease)) * kRate);
}

void renderNote(Buffer& out, std::size_t at, const VoiceParams& p, double f0, double f1, bool expSweep, double gate,
                double velocity, std::uint32_t seed) {
    const std::size_t n = noteSamples(p, gate);
    // Only grows the buffer; samples already there stay, because the note is mixed in.
    if (out.size() < at + n) out.resize(at + n, 0.0);
    const Envelope env(p, gate);
    const bool table = p.wave == Wave::Square || p.wave == Wave::Saw || p.wave == Wave::Triangle;
    const WaveTable* wt = table ? &WaveTable::of(p.wave, p.duty) : nullptr;
    // The oscillators need a table even when the wave uses none; the sine table then merely fills
    // the place and is not sampled.
    TableOscillator oscA(table ? *wt : WaveTable::of(Wave::Sine, 0.5)), oscB(table ? *wt : WaveTable::of(Wave::Sine, 0.5), 0.31);
    Noise noise;
    noise.state ^= seed * 2654435761u;
    // Phases count cycles, not radians, and are wrapped to 0..1. The second starts 0.31 of a cycle
    // on, so a detuned pair does not begin in step.
    double phase = 0, phaseB = 0.31, fmPhase = 0;
    double bellPhase[std::size(kBell)] = {};
    const double detuneRatio = std::pow(2.0, p.detune / 1200.0);

    Biquad colour, low, high;  // noise colour; the voice's low-pass and high-pass
    const bool sweepLow = p.lowpass0 > 0 && p.lowpass1 > 0;
    if (p.lowpass0 > 0) low.lowpass(p.lowpass0, p.q, kRate);
    if (p.highpass > 0) high.highpass(p.highpass, 0.707, kRate);
    if (p.wave == Wave::Noise && f0 > 0) colour.lowpass(f0, 0.707, kRate);
    const bool steadyPitch = f0 == f1 && p.pitchDrop == 0 && p.vibDepth == 0;

    double f = f0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Progress through the gate, held at 1 during the release, so pitch and low-pass stay at
        // their end values while the note dies away.
        const double k = gate > 0 ? std::min(t / gate, 1.0) : 1.0;
        if (!steadyPitch) {
            // Halfway from 100 to 400 Hz is 200 exponentially but 250 linearly. The ratio needs
            // both ends positive; otherwise the sweep is linear.
            f = expSweep && f0 > 0 && f1 > 0 ? f0 * std::pow(f1 / f0, k) : f0 + (f1 - f0) * k;
            // A pitchDrop of 12 starts an octave high; after pitchDropTime about 4.4 semitones
            // remain.
            if (p.pitchDrop != 0) f *= std::pow(2.0, p.pitchDrop * std::exp(-t / std::max(p.pitchDropTime, 1e-4)) / 12.0);
            if (p.vibDepth > 0 && t > p.vibDelay) {
                // Vibrato depth grows over 0.1 s after the delay, so it does not set in abruptly.
                const double ramp = std::min((t - p.vibDelay) / 0.1, 1.0);
                f *= std::pow(2.0, ramp * p.vibDepth * std::sin(kTwoPi * p.vibRate * (t - p.vibDelay)) / 12.0);
            }
        }
        double s = 0;
        switch (p.wave) {
        case Wave::Square:
        case Wave::Saw:
        case Wave::Triangle:
            s = oscA.sample(f);
            if (p.detune != 0) s = 0.5 * (s + oscB.sample(f * detuneRatio));
            break;
        case Wave::Sine: {
            double mod = 0;
            if (p.fmRatio > 0) {
                // The index is held down so the strong side bands stay below the top of the band.
                const double most = std::max(0.0, (WaveTable::kTop - f) / (f * p.fmRatio) - 1.0);
                // Side bands lie f * fmRatio apart. With 10000 Hz between f and kTop, f at 1000
                // and fmRatio 2, five fit and the index is held to 4.
                mod = std::min(p.fmIndex * std::exp(-p.fmDecay * t), most) * std::sin(kTwoPi * fmPhase);
                fmPhase += f * p.fmRatio / kRate;
                fmPhase -= std::floor(fmPhase);
            }
            s = std::sin(kTwoPi * phase + mod);
            phase += f / kRate;
            phase -= std::floor(phase);
            if (p.detune != 0) {
                s = 0.5 * (s + std::sin(kTwoPi * phaseB + mod));
                phaseB += f * detuneRatio / kRate;
                phaseB -= std::floor(phaseB);
            }
            break;
        }
        case Wave::Bell: {
            double sum = 0, norm = 0;
            for (std::size_t j = 0; j < std::size(kBell); ++j) {
                const Partial& pt = kBell[j];
                // Counted before the skip below, so a high note that loses partials gets thinner
                // while the others keep their level.
                norm += pt.amp;
                if (f * pt.ratio >= WaveTable::kTop) continue;
                sum += pt.amp * std::exp(-pt.fade * t) * std::sin(kTwoPi * bellPhase[j]);
                bellPhase[j] += f * pt.ratio / kRate;
                bellPhase[j] -= std::floor(bellPhase[j]);
            }
            s = sum / norm;
            break;
        }
        case Wave::Noise:
            s = noise.next();
            if (f0 > 0) {
                // Filter coefficients are renewed every 32 samples rather than each one, to save
                // work; the low-pass sweep below does the same.
                if (!steadyPitch && i % 32 == 0) colour.lowpass(std::max(f, 20.0), 0.707, kRate);
                s = colour.process(s);
            }
            break;
        }
        if (p.lowpass0 > 0) {
            // The cut-off moves by equal ratios: from 8000 to 500 Hz it passes 2000 halfway.
            if (sweepLow && i % 32 == 0) low.lowpass(p.lowpass0 * std::pow(p.lowpass1 / p.lowpass0, k), p.q, kRate);
            s = low.process(s);
        }
        if (p.highpass > 0) s = high.process(s);
        double level = env.at(t);
        // The factor swings between 1 - tremDepth and 1, so tremolo only ever lowers the level.
        if (p.tremDepth > 0) level *= 1.0 - p.tremDepth * 0.5 * (1.0 + std::sin(kTwoPi * p.tremRate * t));
        out[at + i] += s * level * p.vol * velocity;
    }
}

double peak(const Buffer& b) {
    double m = 0;
    for (double s : b) m = std::max(m, std::abs(s));
    return m;
}

void highpassInPlace(Buffer& b, double hz, bool circular) {
    if (b.empty()) return;
    for (int stage = 0; stage < 2; ++stage) {
        Biquad f;
        f.highpass(hz, 0.5412, kRate);  // with the second stage: a fourth-order Butterworth
        if (stage == 1) f.highpass(hz, 1.3066, kRate);
        // This pass discards its output and keeps the filter's state, so the first sample is
        // filtered as if the loop's end had just played.
        if (circular)
            for (double s : b) f.process(s);  // settle on the loop itself first
        for (double& s : b) s = f.process(s);
    }
}

void centre(Buffer& b) {
    if (b.empty()) return;
    double mean = 0;
    for (double s : b) mean += s;
    mean /= static_cast<double>(b.size());
    // A raised-cosine bump with a mean of one.
    const double n = static_cast<double>(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Weights run from near 0 at the ends to near 2 in the middle. For four samples they are
        // 0.29, 1.71, 1.71 and 0.29, adding up to 4.
        const double w = 1.0 - std::cos(kTwoPi * (static_cast<double>(i) + 0.5) / n);
        b[i] -= mean * w;
    }
}

void fadeEnds(Buffer& b, double inSeconds, double outSeconds) {
    const std::size_t n = b.size();
    // Capped at the buffer's length; on a short sound the two fades may overlap, and both then
    // apply.
    const auto fi = std::min(n, static_cast<std::size_t>(inSeconds * kRate));
    const auto fo = std::min(n, static_cast<std::size_t>(outSeconds * kRate));
    for (std::size_t i = 0; i < fi; ++i)
        b[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fi));
    for (std::size_t i = 0; i < fo; ++i)
        b[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fo));
}

// One gain curve serves all channels, so the balance between them holds. Each must be as long as
// the first.
double limit(std::vector<Buffer*> channels, double ceiling, double release, bool circular) {
    if (channels.empty() || channels[0]->empty()) return 0;
    const std::size_t n = channels[0]->size();
    const auto ahead = static_cast<std::size_t>(0.0015 * kRate);
    // The gain each sample needs on its own.
    std::vector<double> need(n, 1.0);
    for (const Buffer* c : channels)
        for (std::size_t i = 0; i < n; ++i) {
            const double a = std::abs((*c)[i]);
            // A sample of 1.8 under a ceiling of 0.9 needs a gain of 0.5; the loudest channel
            // decides.
            if (a > ceiling) need[i] = std::min(need[i], ceiling / a);
        }
    // Backwards: the gain ramps down over the look-ahead before each peak.
    std::vector<double> gain(n, 1.0);
    const int passes = circular ? 2 : 1;  // a loop: around twice, so the join is settled
    // Gain change per sample: a full fall from 1 to 0 takes the whole look-ahead, a fall to 0.5
    // half of it.
    const double attack = 1.0 / static_cast<double>(std::max<std::size_t>(ahead, 1));
    double g = 1.0;
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = n - 1 - j;
            g = std::min({1.0, need[i], g + attack});
            // Taking the minimum lets the second pass lower the gain before the join for a peak
            // just after it, without undoing the first.
            gain[i] = std::min(gain[i], g);
        }
    // Forwards: it recovers slowly after.
    const double recover = 1.0 / (release * kRate);
    g = 1.0;
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            // This pass can only lower the gain too, so no sample gets more than it needs to stay
            // under the ceiling.
            g = std::min(gain[i], g + recover);
            gain[i] = g;
        }
    double deepest = 1.0;
    for (double v : gain) deepest = std::min(deepest, v);
    for (Buffer* c : channels)
        for (std::size_t i = 0; i < n; ++i) (*c)[i] *= gain[i];
    // Zero when nothing was cut, otherwise negative: a gain of 0.5 gives about -6 dB.
    return 20.0 * std::log10(deepest);
}

}  // namespace synth
