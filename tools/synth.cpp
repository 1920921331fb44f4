// vesk_synth: renders the game's sound effects and music.
//
//   vesk_synth sfx LOUDNESS.json SOUNDS.json OUTDIR      every effect, as OUTDIR/<name>.wav
//   vesk_synth music LOUDNESS.json SONG.score OUT.ogg    one music loop, stereo Ogg Vorbis
//   vesk_synth measure FILE...                           loudness, peak, DC and brightness
//   vesk_synth ogg QUALITY OUTDIR FILE.wav...            each file as OUTDIR/<name>.ogg (the
//                                                        web build's effects, a tenth the size)
//
// Everything is made at 44.1 kHz from band-limited oscillators (tools/synth/oscillator.hpp),
// centred and faded so nothing clicks, and set to the loudness of its class (LOUDNESS.json:
// music, routine effects, rewards, hurts). Effects are described in JSON
// (tools/synth/effects.cpp), music in text scores (tools/synth/score.cpp). The same sources
// give the same files, byte for byte.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/synth/effects.hpp"
#include "tools/synth/filters.hpp"
#include "tools/synth/levels.hpp"
#include "tools/synth/loudness.hpp"
#include "tools/synth/score.hpp"
#include "tools/synth/sound_file.hpp"

namespace {

// The figures a sound designer checks: loudness, peak, DC offset, and the share of the
// energy above 4 kHz (the band that turns shrill on a phone's speaker).
void measure(const std::string& path) {
    const synth::Sound s = synth::readSound(path);
    const double seconds = static_cast<double>(s.frames()) / s.rate;
    const synth::LoudnessFigures f = synth::measureLoudness(s.channels, s.rate, false);
    double dc = 0, all = 0, high = 0;
    for (const auto& c : s.channels) {
        double sum = 0;
        synth::Biquad h1, h2;
        h1.highpass(4000, 0.5412, s.rate);
        h2.highpass(4000, 1.3066, s.rate);
        for (double v : c) {
            sum += v;
            all += v * v;
            const double hv = h2.process(h1.process(v));
            high += hv * hv;
        }
        dc = std::max(dc, std::abs(sum / static_cast<double>(c.size())));
    }
    std::printf("%-28s %7.3f s %d ch  loudest 400 ms %6.1f LUFS  integrated %6.1f LUFS  peak %5.1f dBFS  DC %.4f  above 4 kHz %4.1f%%\n",
                path.c_str(), seconds, static_cast<int>(s.channels.size()), f.momentaryMax, f.integrated,
                20 * std::log10(f.samplePeak), dc, all > 0 ? 100.0 * high / all : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "measure" && argc > 2) {
            for (int i = 2; i < argc; ++i) measure(argv[i]);
            return 0;
        }
        if (argc == 5 && mode == "sfx") {
            synth::renderEffects(argv[3], synth::Levels::load(argv[2]), argv[4]);
            return 0;
        }
        if (argc > 4 && mode == "ogg") {
            const double quality = std::stod(argv[2]);
            for (int i = 4; i < argc; ++i) {
                const std::string in = argv[i];
                const std::size_t slash = in.find_last_of('/'), dot = in.find_last_of('.');
                const std::string base = in.substr(slash == std::string::npos ? 0 : slash + 1,
                                                   dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                                       ? std::string::npos
                                                       : dot - (slash == std::string::npos ? 0 : slash + 1));
                synth::writeOgg(std::string(argv[3]) + "/" + base + ".ogg", synth::readSound(in), quality);
            }
            return 0;
        }
        if (argc == 5 && mode == "music") {
            synth::MusicOptions options;
            const synth::Sound s = synth::renderMusic(argv[3], synth::Levels::load(argv[2]), options);
            synth::writeOgg(argv[4], s, options.quality);
            std::printf("%s: %.3f s stereo\n", argv[4], static_cast<double>(s.frames()) / s.rate);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk_synth: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: %s sfx LOUDNESS.json SOUNDS.json OUTDIR\n"
                 "       %s music LOUDNESS.json SONG.score OUT.ogg\n"
                 "       %s measure FILE...\n"
                 "       %s ogg QUALITY OUTDIR FILE.wav...\n",
                 argv[0], argv[0], argv[0], argv[0]);
    return 2;
}
