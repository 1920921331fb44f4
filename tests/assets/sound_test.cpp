// The built sounds as a player hears them: each at the loudness of its class, centred, free
// of clicks at its ends, not shrill, its peaks under the ceiling; the music long, in stereo,
// and looping without a seam; and the synthesizer's oscillators free of folded partials.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "tools/synth/filters.hpp"
#include "tools/synth/loudness.hpp"
#include "tools/synth/oscillator.hpp"

namespace {

const std::string kAssets = VESK_ASSETS_DIR;
const std::string kSources = std::string(VESK_SOURCE_DIR) + "/assets/sounds";

struct Decoded {
    int rate = 0;
    std::vector<std::vector<double>> channels;
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// A 16-bit PCM WAV or an Ogg Vorbis file, in full scale 1.
Decoded decode(const std::string& path) {
    Decoded d;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) {
        OggVorbis_File vf;
        if (ov_fopen(path.c_str(), &vf) != 0) return d;
        d.rate = static_cast<int>(ov_info(&vf, -1)->rate);
        d.channels.resize(static_cast<std::size_t>(ov_info(&vf, -1)->channels));
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            const long n = ov_read_float(&vf, &pcm, 4096, &section);
            if (n <= 0) break;
            for (std::size_t c = 0; c < d.channels.size(); ++c) d.channels[c].insert(d.channels[c].end(), pcm[c], pcm[c] + n);
        }
        ov_clear(&vf);
        return d;
    }
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(b[at] | b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    unsigned channels = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::size_t size = u32(at + 4), body = at + 8;
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            channels = u16(body + 2);
            d.rate = static_cast<int>(u32(body + 4));
        } else if (std::memcmp(&b[at], "data", 4) == 0 && channels > 0) {
            const std::size_t frames = size / (2 * channels);
            d.channels.assign(channels, std::vector<double>(frames));
            for (std::size_t i = 0; i < frames; ++i)
                for (unsigned c = 0; c < channels; ++c)
                    d.channels[c][i] = static_cast<std::int16_t>(u16(body + (i * channels + c) * 2)) / 32768.0;
            return d;
        }
        at = body + size + (size & 1);
    }
    return d;
}

struct ClassLevel {
    bool integrated = false;
    double target = 0, tolerance = 0;
};

// Everything measured once for the whole suite.
struct Measured {
    std::string name, cls;
    bool music = false;
    Decoded sound;
    synth::LoudnessFigures loudness;
};

class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const rt::Manifest manifest = rt::Manifest::load(kAssets + "/manifest.json");
        std::ifstream lj(kSources + "/loudness.json"), sj(kSources + "/sfx.json");
        const auto levelsDoc = nlohmann::json::parse(lj);
        const auto effectsDoc = nlohmann::json::parse(sj);
        peakDb = levelsDoc.at("peak").get<double>();
        for (const auto& [name, c] : levelsDoc.at("classes").items())
            levels[name] = {c.at("measure") == "integrated", c.at("target").get<double>(), c.at("tolerance").get<double>()};
        for (const rt::SoundInfo& info : manifest.sounds()) {
            Measured m;
            m.name = info.name;
            m.music = info.music;
            m.cls = info.music ? scoreClass(kSources + "/" + info.name + ".score")
                               : effectsDoc.at("sounds").at(info.name).value("class", std::string("(none)"));
            m.sound = decode(info.file);
            m.loudness = synth::measureLoudness(m.sound.channels, m.sound.rate, info.music);
            sounds.push_back(std::move(m));
        }
    }
    static void TearDownTestSuite() { sounds.clear(); }

    static std::string scoreClass(const std::string& path) {
        std::ifstream in(path);
        std::string word, cls = "music";
        while (in >> word)
            if (word == "class" && in >> word) cls = word;
        return cls;
    }

    static inline std::vector<Measured> sounds;
    static inline std::map<std::string, ClassLevel> levels;
    static inline double peakDb = 0;
};

double db(double linear) { return 20.0 * std::log10(linear); }

// The measure itself: a 997 Hz sine at full scale reads -3.01 LUFS (BS.1770's own check);
// the level follows the amplitude, and a second channel adds its power.
TEST(LoudnessMeasure, ReadsTheReferenceSineAndFollowsLevelAndChannels) {
    struct Case {
        double amplitude;
        int channels;
        double lufs;
    };
    for (const Case c : {Case{1.0, 1, -3.01}, Case{0.1, 1, -23.01}, Case{0.5, 2, -6.02}}) {
        std::vector<double> tone(static_cast<std::size_t>(synth::kRate) * 3);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = c.amplitude * std::sin(synth::kTwoPi * 997.0 * static_cast<double>(i) / synth::kRate);
        const std::vector<std::vector<double>> channels(static_cast<std::size_t>(c.channels), tone);
        const auto f = synth::measureLoudness(channels, synth::kRate, false);
        EXPECT_NEAR(f.integrated, c.lufs, 0.05) << c.amplitude << " x" << c.channels;
        EXPECT_NEAR(f.momentaryMax, c.lufs, 0.05) << c.amplitude << " x" << c.channels;
    }
    // A short sound is judged with the silence after it: 100 ms of tone reads 6 dB under 400 ms.
    std::vector<double> blip(static_cast<std::size_t>(synth::kRate / 10));
    for (std::size_t i = 0; i < blip.size(); ++i) blip[i] = std::sin(synth::kTwoPi * 997.0 * static_cast<double>(i) / synth::kRate);
    EXPECT_NEAR(synth::measureLoudness({blip}, synth::kRate, false).momentaryMax, -3.01 - 6.02, 0.1);
}

TEST_F(Sounds, EverySoundIsAtTheLoudnessOfItsClass) {
    std::printf("%-12s %-8s %9s %9s %9s\n", "sound", "class", "LUFS", "target", "peak dB");
    for (const Measured& m : sounds) {
        SCOPED_TRACE(m.name);
        auto it = levels.find(m.cls);
        ASSERT_NE(it, levels.end()) << m.name << ": class '" << m.cls << "' has no loudness in loudness.json";
        const ClassLevel& l = it->second;
        const double measured = l.integrated ? m.loudness.integrated : m.loudness.momentaryMax;
        std::printf("%-12s %-8s %9.1f %9.1f %9.1f\n", m.name.c_str(), m.cls.c_str(), measured, l.target,
                    db(m.loudness.samplePeak));
        EXPECT_NEAR(measured, l.target, l.tolerance) << (l.integrated ? "integrated" : "loudest 400 ms");
        // Lossy music may overshoot its ceiling by a hair; nothing may clip.
        EXPECT_LE(db(m.loudness.samplePeak), peakDb + (m.music ? 0.5 : 0.05));
    }
    // The order a player hears: routine effects under the music's loud passages, rewards above.
    auto loudest = [&](const std::string& cls) {
        double most = -200;
        for (const Measured& m : sounds)
            if (m.cls == cls) most = std::max(most, m.loudness.momentaryMax);
        return most;
    };
    EXPECT_LT(loudest("routine"), loudest("music"));
    EXPECT_GT(loudest("reward"), loudest("music"));
}

TEST_F(Sounds, EverySoundIsCentredAndStartsAndEndsWithoutAClick) {
    for (const Measured& m : sounds) {
        SCOPED_TRACE(m.name);
        ASSERT_GT(m.sound.frames(), 0u);
        for (const auto& ch : m.sound.channels) {
            double sum = 0;
            for (double s : ch) sum += s;
            EXPECT_LT(std::abs(sum / static_cast<double>(ch.size())), 0.002) << "DC offset";
            if (m.music) continue;  // a loop has no ends: see below
            EXPECT_LE(std::abs(ch.front()), 2.0 / 32768) << "starts off zero";
            EXPECT_LE(std::abs(ch.back()), 2.0 / 32768) << "stops off zero";
        }
    }
}

// Where a loop's end runs into its start, the wave goes on as anywhere else: no step (the
// bend there is no sharper than 999 in 1000 of the loop's own), and no fade at either side.
TEST_F(Sounds, TheMusicLoopsWithoutASeam) {
    for (const Measured& m : sounds) {
        if (!m.music) continue;
        SCOPED_TRACE(m.name);
        for (const auto& x : m.sound.channels) {
            const std::size_t n = x.size();
            std::vector<double> bends;
            for (std::size_t i = 2; i < n; ++i) bends.push_back(std::abs(x[i] - 2 * x[i - 1] + x[i - 2]));
            std::nth_element(bends.begin(), bends.begin() + static_cast<long>(bends.size() * 999 / 1000), bends.end());
            const double typical = bends[bends.size() * 999 / 1000];
            EXPECT_LE(std::abs(x[0] - 2 * x[n - 1] + x[n - 2]), typical);
            EXPECT_LE(std::abs(x[1] - 2 * x[0] + x[n - 1]), typical);
            auto rms = [&](std::size_t from, std::size_t len) {
                double s = 0;
                for (std::size_t i = 0; i < len; ++i) s += x[from + i] * x[from + i];
                return std::sqrt(s / static_cast<double>(len));
            };
            const std::size_t tenth = static_cast<std::size_t>(m.sound.rate) / 10;
            EXPECT_NEAR(db(rms(n - tenth, tenth)), db(rms(0, tenth)), 12.0) << "the last and first tenth of a second";
        }
    }
}

TEST_F(Sounds, MusicIsLongAndStereoAndEverythingIsAt44kHz) {
    std::map<std::string, double> shortest = {{"sndost", 120.0}, {"sndost2", 90.0}};
    for (const Measured& m : sounds) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.sound.rate, 44100);
        EXPECT_EQ(m.sound.channels.size(), m.music ? 2u : 1u);
        if (m.music) {
            const double seconds = static_cast<double>(m.sound.frames()) / m.sound.rate;
            EXPECT_GE(seconds, shortest[m.name]);
            // Really stereo: the sides differ.
            double diff = 0, sum = 0;
            for (std::size_t i = 0; i < m.sound.frames(); ++i) {
                const double l = m.sound.channels[0][i], r = m.sound.channels[1][i];
                diff += (l - r) * (l - r), sum += (l + r) * (l + r);
            }
            EXPECT_GT(diff / sum, 0.01);
        }
    }
}

// On a phone's speaker the band above 4 kHz turns shrill; it may colour a sound, never carry it.
TEST_F(Sounds, NoSoundIsCarriedByTheBandAbove4kHz) {
    for (const Measured& m : sounds) {
        double all = 0, high = 0;
        for (const auto& ch : m.sound.channels) {
            synth::Biquad a, b;
            a.highpass(4000, 0.5412, m.sound.rate);
            b.highpass(4000, 1.3066, m.sound.rate);
            for (double s : ch) {
                const double h = b.process(a.process(s));
                all += s * s, high += h * h;
            }
        }
        EXPECT_LT(high / all, 0.15) << m.name << ": " << 100 * high / all << "% of its energy above 4 kHz";
    }
}

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -synth::kTwoPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1;
            for (std::size_t k = 0; k < len / 2; ++k, t *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v, a[i + k + len / 2] = u - v;
            }
        }
    }
}

// A steady tone whose pitch is a whole number of analysis bins has its harmonics exactly on
// the multiples of that bin; a partial folded back from above the Nyquist frequency lands
// anywhere else. The oscillators keep that folded energy 70 dB down, and carry no DC.
TEST(Oscillators, KeepFoldedPartialsSeventyDecibelsDownAndCarryNoDc) {
    struct Case {
        synth::Wave wave;
        double duty;
        const char* name;
    };
    const Case waves[] = {{synth::Wave::Saw, 0.5, "saw"},
                          {synth::Wave::Square, 0.5, "square"},
                          {synth::Wave::Square, 0.25, "square 25%"},
                          {synth::Wave::Square, 0.125, "square 12.5%"},
                          {synth::Wave::Triangle, 0.5, "triangle"}};
    constexpr std::size_t kN = 16384;
    for (const Case& c : waves) {
        for (int bin : {41, 163, 371, 929, 1487}) {  // odd: folded partials miss the grid; 44 Hz to 4 kHz
            const double freq = bin * static_cast<double>(synth::kRate) / kN;
            synth::TableOscillator osc(synth::WaveTable::of(c.wave, c.duty));
            std::vector<std::complex<double>> x(kN);
            for (auto& v : x) v = osc.sample(freq);
            fft(x);
            double on = 0, off = 0;
            for (std::size_t k = 1; k < kN / 2; ++k) (k % static_cast<std::size_t>(bin) == 0 ? on : off) += std::norm(x[k]);
            EXPECT_GT(10 * std::log10(on / off), 70.0) << c.name << " at " << freq << " Hz";
            EXPECT_LT(std::abs(x[0]) / kN, 1e-4) << c.name << " at " << freq << " Hz: DC";
        }
    }
}

}  // namespace
