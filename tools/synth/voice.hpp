// One voice of the synthesizer: a band-limited oscillator (or noise, or a small bell of sine
// partials) with an envelope, pitch motion and gentle two-pole filters; and the buffers and
// small effects that effects and music share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/synth/oscillator.hpp"

namespace synth {

using Buffer = std::vector<double>;

[[noreturn]] inline void fail(const std::string& what) { throw std::runtime_error(what); }

Wave parseWave(const std::string& s);

// "c4", "C#5", "eb3", "a4" = 440 Hz. A plain number is a frequency in Hz.
double noteFrequency(const std::string& text);

struct VoiceParams {
    Wave wave = Wave::Square;
    double duty = 0.5;
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
    double vol = 0.5;
    double vibRate = 0, vibDepth = 0, vibDelay = 0;  // depth in semitones
    double tremRate = 0, tremDepth = 0;
    double lowpass0 = 0, lowpass1 = 0;  // Hz, 0 = off; swept over the gate
    double q = 0.707;                   // the low-pass's resonance (0.707: none)
    double highpass = 0;
    double fmRatio = 0, fmIndex = 0, fmDecay = 0;  // sine FM: index decays at fmDecay per second
    double detune = 0;                              // cents, a second oscillator beside the first
    double pitchDrop = 0, pitchDropTime = 0.05;     // semitones falling away at the attack (drums, plucks)
};

// Renders one note into `out` (grown as needed) from sample `at`. The pitch moves from f0 to
// f1 over the gate, exponentially when `expSweep`. For noise the pitch is the cut-off of its
// colour (0: white).
void renderNote(Buffer& out, std::size_t at, const VoiceParams& p, double f0, double f1, bool expSweep, double gate,
                double velocity, std::uint32_t seed);

// Length in samples of a note of `gate` seconds with its release.
std::size_t noteSamples(const VoiceParams& p, double gate);

double peak(const Buffer& b);

// Removes DC and rumble below `hz` (second order, twice: fourth order, no phase trouble for
// sounds this short). A loop is filtered as it plays, end into start.
void highpassInPlace(Buffer& b, double hz, bool circular);

// Makes the mean exactly zero by taking it out under a smooth bump (no step anywhere).
void centre(Buffer& b);

// Raised-cosine fades at both ends.
void fadeEnds(Buffer& b, double inSeconds, double outSeconds);

// A simple peak limiter: gain falls at once (with 1.5 ms look-ahead) where a sample would
// pass `ceiling`, and recovers over `release` seconds. Returns the deepest cut in dB.
double limit(std::vector<Buffer*> channels, double ceiling, double release, bool circular);

}  // namespace synth
