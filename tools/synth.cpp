// vesk_synth: renders the game's sound effects and music into 16-bit mono WAV files.
//
//   vesk_synth sfx assets/sounds/sfx.json OUTDIR     every sound of the file, as OUTDIR/<name>.wav
//   vesk_synth music assets/sounds/sndost.score OUT.wav    one music loop
//
// Sound effects are layers of simple voices (oscillator, pitch sweep or note run, envelope,
// filters, vibrato, FM) described in JSON. Music is a small step sequencer reading a text
// score: instruments, patterns of steps, and a song that strings patterns together. The
// loop is rendered so that its end flows into its start: every note and echo tail that
// rings past the last step is folded back onto the beginning, so the file loops without a
// seam. Everything is deterministic: the same source gives the same file, byte for byte.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// ---------------------------------------------------------------------------------------
// Output

void writeWav(const std::string& path, const Buffer& samples) {
    std::ofstream out(path, std::ios::binary);
    if (!out) fail("cannot write " + path);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (double s : samples) {
        double c = std::clamp(s, -1.0, 1.0);
        auto v = static_cast<std::int16_t>(std::lround(c * 32767.0));
        u16(static_cast<std::uint16_t>(v));
    }
}

// ---------------------------------------------------------------------------------------
// Small deterministic noise source (xorshift).

struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// ---------------------------------------------------------------------------------------
// Notes: "c4", "C#5", "eb3", "a4" = 440 Hz. A plain number is a frequency in Hz.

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
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// ---------------------------------------------------------------------------------------
// A voice: one oscillator with envelope, pitch motion and filters.

enum class Wave { Sine, Square, Saw, Triangle, Noise };

Wave parseWave(const std::string& s) {
    if (s == "sine") return Wave::Sine;
    if (s == "square") return Wave::Square;
    if (s == "saw") return Wave::Saw;
    if (s == "triangle") return Wave::Triangle;
    if (s == "noise") return Wave::Noise;
    fail("unknown wave '" + s + "'");
}

struct VoiceParams {
    Wave wave = Wave::Square;
    double duty = 0.5;
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
    double vol = 0.5;
    double vibRate = 0, vibDepth = 0, vibDelay = 0;  // depth in semitones
    double tremRate = 0, tremDepth = 0;
    double lowpass0 = 0, lowpass1 = 0;  // Hz, 0 = off; swept over the gate
    double highpass = 0;
    double fmRatio = 0, fmIndex = 0, fmDecay = 0;  // sine FM: index decays at fmDecay per second
    double detune = 0;                              // cents, a second oscillator beside the first
    double pitchDrop = 0, pitchDropTime = 0.05;     // semitones falling away at the attack (drums, plucks)
};

double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Osc {
    double phase = 0, fmPhase = 0, held = 0, triState = 0;
    Noise noise;
    double sample(const VoiceParams& p, double freq, double fmIndex) {
        const double dt = std::clamp(freq / kRate, 0.0, 0.5);
        double out = 0;
        switch (p.wave) {
        case Wave::Sine: {
            double mod = 0;
            if (p.fmRatio > 0) {
                mod = fmIndex * std::sin(kTwoPi * fmPhase);
                fmPhase += freq * p.fmRatio / kRate;
                fmPhase -= std::floor(fmPhase);
            }
            out = std::sin(kTwoPi * phase + mod);
            break;
        }
        case Wave::Square: {
            out = phase < p.duty ? 1.0 : -1.0;
            out += polyBlep(phase, dt);
            double t2 = phase - p.duty;
            if (t2 < 0) t2 += 1.0;
            out -= polyBlep(t2, dt);
            break;
        }
        case Wave::Saw:
            out = 2.0 * phase - 1.0 - polyBlep(phase, dt);
            break;
        case Wave::Triangle: {
            // Integrated band-limited square.
            double sq = phase < 0.5 ? 1.0 : -1.0;
            sq += polyBlep(phase, dt);
            double t2 = phase + 0.5;
            t2 -= std::floor(t2);
            sq -= polyBlep(t2, dt);
            triState = dt * sq * 4.0 + (1.0 - dt * 0.05) * triState;
            out = triState;
            break;
        }
        case Wave::Noise: {
            // Sample-and-hold noise: the pitch sets how often a new value is drawn.
            double before = phase;
            if (freq <= 0 || phase + dt >= 1.0 || before == 0) held = noise.next();
            out = held;
            break;
        }
        }
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        return out;
    }
};

double envelope(const VoiceParams& p, double t, double gate) {
    double level;
    if (t < p.attack) {
        level = p.attack > 0 ? t / p.attack : 1.0;
    } else if (t < p.attack + p.decay) {
        double k = (t - p.attack) / std::max(p.decay, 1e-6);
        level = 1.0 + (p.sustain - 1.0) * k;
    } else {
        level = p.sustain;
    }
    if (t >= gate) {
        // Level at the moment of release, then an exponential-looking fall.
        double atGate = envelope(p, std::min(gate, t) - 1e-9, gate + 1.0);
        double k = (t - gate) / std::max(p.release, 1e-6);
        if (k >= 1.0) return 0.0;
        level = atGate * (1.0 - k) * (1.0 - k);
    }
    return std::max(level, 0.0);
}

// Renders one note into `out` starting at sample `at`. Frequency moves from f0 to f1 over the
// gate (exponentially when `expSweep`); 0 Hz means noise without pitch.
void renderNote(Buffer& out, std::size_t at, const VoiceParams& p, double f0, double f1, bool expSweep, double gate,
                double velocity, std::uint32_t seed) {
    const double length = gate + p.release;
    const auto n = static_cast<std::size_t>(length * kRate);
    if (out.size() < at + n) out.resize(at + n, 0.0);
    Osc a, b;
    a.noise.state ^= seed * 2654435761u;
    b.noise.state ^= seed * 40503u + 77u;
    double lp = 0, hpIn = 0, hpOut = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double k = gate > 0 ? std::min(t / gate, 1.0) : 1.0;
        double f = expSweep && f0 > 0 && f1 > 0 ? f0 * std::pow(f1 / f0, k) : f0 + (f1 - f0) * k;
        if (p.pitchDrop != 0) f *= std::pow(2.0, p.pitchDrop * std::exp(-t / std::max(p.pitchDropTime, 1e-4)) / 12.0);
        if (p.vibDepth > 0 && t > p.vibDelay) {
            double ramp = std::min((t - p.vibDelay) / 0.1, 1.0);
            f *= std::pow(2.0, ramp * p.vibDepth * std::sin(kTwoPi * p.vibRate * (t - p.vibDelay)) / 12.0);
        }
        const double fmIndex = p.fmIndex * std::exp(-p.fmDecay * t);
        double s = a.sample(p, f, fmIndex);
        if (p.detune != 0) s = 0.5 * (s + b.sample(p, f * std::pow(2.0, p.detune / 1200.0), fmIndex));
        if (p.lowpass0 > 0) {
            double cutoff = p.lowpass1 > 0 ? p.lowpass0 * std::pow(p.lowpass1 / p.lowpass0, k) : p.lowpass0;
            double alpha = 1.0 - std::exp(-kTwoPi * std::min(cutoff, kRate * 0.45) / kRate);
            lp += alpha * (s - lp);
            s = lp;
        }
        if (p.highpass > 0) {
            double rc = 1.0 / (kTwoPi * p.highpass);
            double alpha = rc / (rc + 1.0 / kRate);
            double y = alpha * (hpOut + s - hpIn);
            hpIn = s;
            hpOut = y;
            s = y;
        }
        double env = envelope(p, t, gate);
        if (p.tremDepth > 0) env *= 1.0 - p.tremDepth * 0.5 * (1.0 + std::sin(kTwoPi * p.tremRate * t));
        out[at + i] += s * env * p.vol * velocity;
    }
}

// Feedback echo, in place; the buffer grows to hold the tail.
void echo(Buffer& buf, double delay, double feedback, double mix, std::size_t tail) {
    if (delay <= 0 || mix <= 0) return;
    const auto d = static_cast<std::size_t>(delay * kRate);
    if (d == 0) return;
    buf.resize(buf.size() + tail, 0.0);
    Buffer wet(buf.size(), 0.0);
    for (std::size_t i = d; i < buf.size(); ++i) wet[i] = (buf[i - d] + wet[i - d] * feedback);
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] += wet[i] * mix;
}

// A small room: four combs and two all-passes. `circular` wraps the tail onto the start.
Buffer reverb(const Buffer& in, double mix, bool circular) {
    if (mix <= 0) return in;
    const int combs[] = {1116, 1188, 1277, 1356};
    const int allpasses[] = {556, 441};
    const double scale = kRate / 44100.0;
    const std::size_t n = in.size();
    const std::size_t passes = circular ? 2 : 1;  // run twice so the wrapped tail is settled
    Buffer wet(n, 0.0);
    for (int c : combs) {
        const auto len = static_cast<std::size_t>(c * scale);
        Buffer line(len, 0.0);
        std::size_t pos = 0;
        double damp = 0;
        for (std::size_t pass = 0; pass < passes; ++pass) {
            for (std::size_t i = 0; i < n; ++i) {
                double y = line[pos];
                damp = y * 0.6 + damp * 0.4;
                line[pos] = in[i] + damp * 0.8;
                pos = (pos + 1) % len;
                if (pass + 1 == passes) wet[i] += y * 0.25;
            }
        }
    }
    for (int a : allpasses) {
        const auto len = static_cast<std::size_t>(a * scale);
        Buffer line(len, 0.0);
        std::size_t pos = 0;
        Buffer src = wet;
        for (std::size_t pass = 0; pass < passes; ++pass) {
            for (std::size_t i = 0; i < n; ++i) {
                double bufout = line[pos];
                double x = src[i];
                line[pos] = x + bufout * 0.5;
                pos = (pos + 1) % len;
                if (pass + 1 == passes) wet[i] = bufout - x;
            }
        }
    }
    Buffer out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i] + wet[i] * mix;
    return out;
}

double peak(const Buffer& b) {
    double m = 0;
    for (double s : b) m = std::max(m, std::abs(s));
    return m;
}

// ---------------------------------------------------------------------------------------
// Sound effects from JSON

VoiceParams voiceFromJson(const nlohmann::json& j, const std::string& where) {
    VoiceParams p;
    try {
        p.wave = parseWave(j.value("wave", std::string("square")));
        p.duty = j.value("duty", p.duty);
        p.attack = j.value("attack", p.attack);
        p.decay = j.value("decay", p.decay);
        p.sustain = j.value("sustain", p.sustain);
        p.release = j.value("release", p.release);
        p.vol = j.value("vol", p.vol);
        if (j.contains("vibrato")) {
            p.vibRate = j["vibrato"][0].get<double>();
            p.vibDepth = j["vibrato"][1].get<double>();
            if (j["vibrato"].size() > 2) p.vibDelay = j["vibrato"][2].get<double>();
        }
        if (j.contains("tremolo")) {
            p.tremRate = j["tremolo"][0].get<double>();
            p.tremDepth = j["tremolo"][1].get<double>();
        }
        if (j.contains("lowpass")) {
            if (j["lowpass"].is_array()) {
                p.lowpass0 = j["lowpass"][0].get<double>();
                p.lowpass1 = j["lowpass"][1].get<double>();
            } else {
                p.lowpass0 = j["lowpass"].get<double>();
            }
        }
        p.highpass = j.value("highpass", 0.0);
        if (j.contains("fm")) {
            p.fmRatio = j["fm"][0].get<double>();
            p.fmIndex = j["fm"][1].get<double>();
            if (j["fm"].size() > 2) p.fmDecay = j["fm"][2].get<double>();
        }
        p.detune = j.value("detune", 0.0);
        if (j.contains("drop")) {
            p.pitchDrop = j["drop"][0].get<double>();
            p.pitchDropTime = j["drop"][1].get<double>();
        }
    } catch (const nlohmann::json::exception& e) {
        fail(where + ": " + e.what());
    }
    return p;
}

double freqOf(const nlohmann::json& v) { return v.is_string() ? noteFrequency(v.get<std::string>()) : v.get<double>(); }

Buffer renderEffect(const std::string& name, const nlohmann::json& s) {
    if (!s.contains("seconds")) fail(name + ": \"seconds\" is required");
    const double seconds = s["seconds"].get<double>();
    Buffer buf;
    std::uint32_t seed = 1;
    for (char c : name) seed = seed * 31u + static_cast<unsigned char>(c);
    int layerNo = 0;
    for (const auto& layer : s.at("layers")) {
        const std::string where = name + " layer " + std::to_string(layerNo++);
        VoiceParams p = voiceFromJson(layer, where);
        const double start = layer.value("start", 0.0);
        const bool expSweep = layer.value("curve", std::string("exp")) == "exp";
        if (layer.contains("notes")) {
            // A run of notes, each with its own envelope.
            const double step = layer.at("step").get<double>();
            const double gate = layer.value("gate", step);
            int i = 0;
            for (const auto& note : layer["notes"]) {
                if (!(note.is_string() && note.get<std::string>() == "-")) {
                    double f = freqOf(note);
                    auto at = static_cast<std::size_t>((start + i * step) * kRate);
                    renderNote(buf, at, p, f, f, false, gate, 1.0, seed + static_cast<std::uint32_t>(i));
                }
                ++i;
            }
        } else {
            const double dur = layer.at("dur").get<double>();
            double f0 = layer.contains("freq") ? freqOf(layer["freq"].is_array() ? layer["freq"][0] : layer["freq"]) : 0;
            double f1 = layer.contains("freq") && layer["freq"].is_array() ? freqOf(layer["freq"][1]) : f0;
            renderNote(buf, static_cast<std::size_t>(start * kRate), p, f0, f1, expSweep, dur, 1.0, seed);
        }
        ++seed;
    }
    if (s.contains("echo")) {
        const auto& e = s["echo"];
        echo(buf, e[0].get<double>(), e[1].get<double>(), e[2].get<double>(), static_cast<std::size_t>(seconds * kRate));
    }
    // Exactly `seconds` long, with a short fade so nothing clicks at the cut.
    const auto n = static_cast<std::size_t>(std::lround(seconds * kRate));
    buf.resize(n, 0.0);
    const std::size_t fade = std::min<std::size_t>(n, kRate / 200);
    for (std::size_t i = 0; i < fade; ++i) buf[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    const double pk = peak(buf);
    const double target = s.value("gain", 0.8);
    if (pk > 0)
        for (double& v : buf) v *= target / pk;
    return buf;
}

int runEffects(const std::string& jsonPath, const std::string& outDir) {
    std::ifstream in(jsonPath);
    if (!in) fail("cannot read " + jsonPath);
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
    for (auto& [name, s] : doc.at("sounds").items()) {
        Buffer b = renderEffect(name, nlohmann::json(s));
        writeWav(outDir + "/" + name + ".wav", b);
        std::printf("%-14s %.3f s\n", name.c_str(), static_cast<double>(b.size()) / kRate);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Music: a step sequencer reading a text score.
//
//   tempo 120            beats per minute
//   steps 4              steps per beat
//   reverb 0.2           wet share of the room reverb
//   gain 0.85            peak level of the finished loop
//   instrument NAME key=value ...     wave=, duty=, attack=, decay=, sustain=, release=, vol=,
//                                     vibrato=rate,depth[,delay], tremolo=, lowpass=, highpass=,
//                                     fm=ratio,index[,decay], detune=, drop=semitones,seconds,
//                                     drum=kick|snare|hat|openhat|clap|tom, legato=0..1, octave=+-n,
//                                     echo=delay,feedback,mix
//   pattern NAME         then lines "INSTRUMENT: step step ..." until "end"
//   song NAME NAME ...   the order of patterns; the loop is the whole song
//
// A step is a note (c5, f#4, c4+e4+g4 for a chord), "." to hold the note before it, "-" for
// silence; drums take "x" (or "X" for an accent). "|" is ignored and helps the eye. A note
// ending in "!" is accented. Lines may continue: a pattern's line for an instrument may be
// given several times and the steps are appended.

struct Instrument {
    std::string name;
    VoiceParams voice;
    std::string drum;
    double legato = 0.9;
    int octave = 0;
    double echoDelay = 0, echoFeedback = 0, echoMix = 0;
};

struct Score {
    double tempo = 120;
    int steps = 4;
    double reverbMix = 0;
    double gain = 0.85;
    std::vector<Instrument> instruments;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> patterns;
    std::vector<std::string> song;
};

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream ss(line);
    std::vector<std::string> words;
    std::string w;
    while (ss >> w) words.push_back(w);
    return words;
}

std::vector<double> numbers(const std::string& s) {
    std::vector<double> v;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) v.push_back(std::stod(item));
    return v;
}

Instrument parseInstrument(const std::vector<std::string>& words, const std::string& where) {
    if (words.size() < 2) fail(where + ": instrument needs a name");
    Instrument ins;
    ins.name = words[1];
    VoiceParams& p = ins.voice;
    for (std::size_t i = 2; i < words.size(); ++i) {
        auto eq = words[i].find('=');
        if (eq == std::string::npos) fail(where + ": expected key=value, got '" + words[i] + "'");
        std::string key = words[i].substr(0, eq), val = words[i].substr(eq + 1);
        auto nums = [&] { return numbers(val); };
        if (key == "wave") p.wave = parseWave(val);
        else if (key == "duty") p.duty = std::stod(val);
        else if (key == "attack") p.attack = std::stod(val);
        else if (key == "decay") p.decay = std::stod(val);
        else if (key == "sustain") p.sustain = std::stod(val);
        else if (key == "release") p.release = std::stod(val);
        else if (key == "vol") p.vol = std::stod(val);
        else if (key == "vibrato") {
            auto v = nums();
            p.vibRate = v.at(0), p.vibDepth = v.at(1), p.vibDelay = v.size() > 2 ? v[2] : 0;
        } else if (key == "tremolo") {
            auto v = nums();
            p.tremRate = v.at(0), p.tremDepth = v.at(1);
        } else if (key == "lowpass") {
            auto v = nums();
            p.lowpass0 = v.at(0), p.lowpass1 = v.size() > 1 ? v[1] : 0;
        } else if (key == "highpass") p.highpass = std::stod(val);
        else if (key == "fm") {
            auto v = nums();
            p.fmRatio = v.at(0), p.fmIndex = v.at(1), p.fmDecay = v.size() > 2 ? v[2] : 0;
        } else if (key == "detune") p.detune = std::stod(val);
        else if (key == "drop") {
            auto v = nums();
            p.pitchDrop = v.at(0), p.pitchDropTime = v.at(1);
        } else if (key == "drum") ins.drum = val;
        else if (key == "legato") ins.legato = std::stod(val);
        else if (key == "octave") ins.octave = std::stoi(val);
        else if (key == "echo") {
            auto v = nums();
            ins.echoDelay = v.at(0), ins.echoFeedback = v.at(1), ins.echoMix = v.at(2);
        } else fail(where + ": unknown instrument key '" + key + "'");
    }
    return ins;
}

Score parseScore(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    Score sc;
    std::string line, currentPattern;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo);
        // "#" starts a comment at the start of a line or after a space; inside a word it is a sharp.
        for (std::size_t h = line.find('#'); h != std::string::npos; h = line.find('#', h + 1)) {
            if (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1]))) {
                line.erase(h);
                break;
            }
        }
        auto words = splitWords(line);
        if (words.empty()) continue;
        if (!currentPattern.empty()) {
            if (words[0] == "end") {
                currentPattern.clear();
                continue;
            }
            std::string head = words[0];
            if (head.back() != ':') fail(where + ": expected 'INSTRUMENT:' or 'end'");
            head.pop_back();
            auto& steps = sc.patterns[currentPattern][head];
            for (std::size_t i = 1; i < words.size(); ++i)
                if (words[i] != "|") steps.push_back(words[i]);
            continue;
        }
        if (words[0] == "tempo") sc.tempo = std::stod(words.at(1));
        else if (words[0] == "steps") sc.steps = std::stoi(words.at(1));
        else if (words[0] == "reverb") sc.reverbMix = std::stod(words.at(1));
        else if (words[0] == "gain") sc.gain = std::stod(words.at(1));
        else if (words[0] == "instrument") sc.instruments.push_back(parseInstrument(words, where));
        else if (words[0] == "pattern") {
            currentPattern = words.at(1);
            sc.patterns[currentPattern];
        } else if (words[0] == "song") {
            sc.song.insert(sc.song.end(), words.begin() + 1, words.end());
        } else fail(where + ": unknown line '" + words[0] + "'");
    }
    if (sc.song.empty()) fail(path + ": no song line");
    return sc;
}

// Drum voices are small recipes on top of the voice model.
void renderDrum(Buffer& out, std::size_t at, const Instrument& ins, double velocity, std::uint32_t seed) {
    VoiceParams base = ins.voice;
    const double vol = base.vol;
    auto layer = [&](VoiceParams p, double f0, double f1, double gate) {
        renderNote(out, at, p, f0, f1, true, gate, velocity, seed);
    };
    if (ins.drum == "kick") {
        VoiceParams p;
        p.wave = Wave::Sine, p.attack = 0.001, p.decay = 0.12, p.sustain = 0.0, p.release = 0.05, p.vol = vol;
        p.pitchDrop = 24, p.pitchDropTime = 0.03;
        layer(p, 50, 42, 0.16);
        VoiceParams c;
        c.wave = Wave::Noise, c.attack = 0.0005, c.decay = 0.012, c.sustain = 0, c.release = 0.005, c.vol = vol * 0.3;
        c.lowpass0 = 3000;
        layer(c, 0, 0, 0.015);
    } else if (ins.drum == "snare") {
        VoiceParams n;
        n.wave = Wave::Noise, n.attack = 0.001, n.decay = 0.13, n.sustain = 0, n.release = 0.06, n.vol = vol;
        n.highpass = 900, n.lowpass0 = 7000;
        layer(n, 0, 0, 0.16);
        VoiceParams t;
        t.wave = Wave::Triangle, t.attack = 0.001, t.decay = 0.06, t.sustain = 0, t.release = 0.03, t.vol = vol * 0.8;
        t.pitchDrop = 7, t.pitchDropTime = 0.02;
        layer(t, 190, 170, 0.07);
    } else if (ins.drum == "clap") {
        VoiceParams n;
        n.wave = Wave::Noise, n.attack = 0.001, n.decay = 0.1, n.sustain = 0, n.release = 0.05, n.vol = vol;
        n.highpass = 1200, n.lowpass0 = 5000;
        for (int k = 0; k < 3; ++k) renderNote(out, at + static_cast<std::size_t>(k * 0.009 * kRate), n, 0, 0, false, 0.12, velocity * (k == 2 ? 1.0 : 0.6), seed + static_cast<std::uint32_t>(k));
    } else if (ins.drum == "hat" || ins.drum == "openhat") {
        VoiceParams n;
        const bool open = ins.drum == "openhat";
        n.wave = Wave::Noise, n.attack = 0.0005, n.decay = open ? 0.18 : 0.035, n.sustain = 0, n.release = open ? 0.08 : 0.02;
        n.vol = vol, n.highpass = 6500;
        layer(n, 0, 0, open ? 0.2 : 0.04);
    } else if (ins.drum == "tom") {
        VoiceParams p;
        p.wave = Wave::Sine, p.attack = 0.001, p.decay = 0.2, p.sustain = 0, p.release = 0.08, p.vol = vol;
        p.pitchDrop = 10, p.pitchDropTime = 0.05;
        layer(p, 110, 90, 0.22);
    } else {
        fail("instrument " + ins.name + ": unknown drum '" + ins.drum + "'");
    }
}

Buffer renderScore(const Score& sc, const std::string& path) {
    const double stepSeconds = 60.0 / sc.tempo / sc.steps;
    // Lay the song out step by step per instrument.
    std::map<std::string, std::vector<std::string>> tracks;
    std::size_t totalSteps = 0;
    for (const std::string& pname : sc.song) {
        auto it = sc.patterns.find(pname);
        if (it == sc.patterns.end()) fail(path + ": song names unknown pattern '" + pname + "'");
        std::size_t len = 0;
        for (const auto& [ins, steps] : it->second) len = std::max(len, steps.size());
        for (const Instrument& ins : sc.instruments) {
            auto& t = tracks[ins.name];
            t.resize(totalSteps, "-");
            auto found = it->second.find(ins.name);
            if (found != it->second.end()) t.insert(t.end(), found->second.begin(), found->second.end());
            t.resize(totalSteps + len, found == it->second.end() ? "-" : ".");
            // A pattern shorter than its siblings holds its last note to the pattern's end.
        }
        for (const auto& entry : it->second) {
            const std::string& ins = entry.first;  // a plain reference: lambdas cannot capture bindings
            bool known = std::any_of(sc.instruments.begin(), sc.instruments.end(),
                                     [&](const Instrument& i) { return i.name == ins; });
            if (!known) fail(path + ": pattern '" + pname + "' uses unknown instrument '" + ins + "'");
        }
        totalSteps += len;
    }
    const auto loopSamples = static_cast<std::size_t>(std::lround(static_cast<double>(totalSteps) * stepSeconds * kRate));
    Buffer mix(loopSamples, 0.0);

    std::uint32_t seed = 7;
    for (const Instrument& ins : sc.instruments) {
        const auto& t = tracks[ins.name];
        Buffer track;
        for (std::size_t i = 0; i < t.size(); ++i) {
            std::string tok = t[i];
            if (tok == "." || tok == "-") continue;
            double velocity = 0.8;
            if (!tok.empty() && tok.back() == '!') {
                velocity = 1.0;
                tok.pop_back();
            }
            const auto at = static_cast<std::size_t>(std::lround(static_cast<double>(i) * stepSeconds * kRate));
            ++seed;
            if (!ins.drum.empty()) {
                renderDrum(track, at, ins, tok == "X" ? 1.0 : velocity, seed);
                continue;
            }
            std::size_t len = 1;
            while (i + len < t.size() && t[i + len] == ".") ++len;
            const double gate = static_cast<double>(len) * stepSeconds * ins.legato;
            std::stringstream chord(tok);
            std::string note;
            while (std::getline(chord, note, '+')) {
                double f = noteFrequency(note) * std::pow(2.0, ins.octave);
                renderNote(track, at, ins.voice, f, f, false, gate, velocity, seed);
            }
        }
        if (ins.echoMix > 0) echo(track, ins.echoDelay, ins.echoFeedback, ins.echoMix, loopSamples / 2);
        // Fold everything that rings past the loop's end back onto its start.
        for (std::size_t i = 0; i < track.size(); ++i) mix[i % loopSamples] += track[i];
    }
    Buffer out = reverb(mix, sc.reverbMix, true);
    const double pk = peak(out);
    if (pk > 0)
        for (double& v : out) v *= sc.gain / pk;
    return out;
}

int runMusic(const std::string& scorePath, const std::string& outPath) {
    Score sc = parseScore(scorePath);
    Buffer b = renderScore(sc, scorePath);
    writeWav(outPath, b);
    std::printf("%s: %.3f s\n", outPath.c_str(), static_cast<double>(b.size()) / kRate);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s sfx SOUNDS.json OUTDIR | %s music SONG.score OUT.wav\n", argv[0], argv[0]);
        return 2;
    }
    try {
        std::string mode = argv[1];
        if (mode == "sfx") return runEffects(argv[2], argv[3]);
        if (mode == "music") return runMusic(argv[2], argv[3]);
        std::fprintf(stderr, "unknown mode '%s'\n", argv[1]);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk_synth: %s\n", e.what());
        return 1;
    }
}
