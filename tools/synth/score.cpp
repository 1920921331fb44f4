// The score format:
//
//   tempo 120            beats per minute
//   steps 4              steps per beat
//   reverb 0.2 [0.8]     wet share of the stereo room reverb [and its size, 0..0.95]
//   quality 0.3          Ogg Vorbis quality of the file
//   class music          the loudness class (assets/sounds/loudness.json); music by default
//   instrument NAME key=value ...     wave=sine|square|saw|triangle|noise|bell, duty=, attack=,
//                                     decay=, sustain=, release=, vol=, vibrato=rate,depth[,delay],
//                                     tremolo=rate,depth, lowpass=hz[,hz], q=, highpass=,
//                                     fm=ratio,index[,decay], detune=cents, drop=semitones,seconds,
//                                     drum=kick|snare|hat|openhat|clap|tom|shaker, legato=0..1,
//                                     octave=+-n, pan=-1..1, echo=delay,feedback,mix (ping-pong)
//   pattern NAME         then lines "INSTRUMENT: step step ..." until "end"
//   song ITEM ITEM ...   the order of the patterns (several song lines are one song); the
//                        loop is the whole song
//
// A song item is a pattern name, or several joined by "+" to play together (each gives its
// own instruments); "NAME^N" transposes a pattern N semitones (drums stay); "ITEM*N" plays
// the item N times.
//
// A step is a note (c5, f#4, c4+e4+g4 for a chord), "." to hold the note before it, "-" for
// silence; drums take "x" (or "X" for an accent). "|" is ignored and helps the eye. A note
// ending in "!" is accented. A pattern's line for an instrument may be given several times and
// the steps are appended; a line shorter than its pattern holds its last step.
//
// The loop is rendered so that its end flows into its start: every note, echo and reverb
// tail that rings past the last step is folded back onto the beginning, and the filters run
// around the loop, so the file loops without a seam.
#include "tools/synth/score.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/synth/filters.hpp"

namespace synth {

namespace {

struct Instrument {
    std::string name;
    VoiceParams voice;
    std::string drum;
    double legato = 0.9;
    int octave = 0;
    double pan = 0;
    double echoDelay = 0, echoFeedback = 0, echoMix = 0;
};

struct Step {
    std::string token;
    int transpose = 0;
};

struct Score {
    double tempo = 120;
    int steps = 4;
    double reverbMix = 0, reverbSize = 0.8;
    double quality = -1;
    std::string cls = "music";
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

std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, by)) out.push_back(item);
    return out;
}

std::vector<double> numbers(const std::string& s) {
    std::vector<double> v;
    for (const auto& item : split(s, ',')) v.push_back(std::stod(item));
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
        } else if (key == "q") p.q = std::stod(val);
        else if (key == "highpass") p.highpass = std::stod(val);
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
        else if (key == "pan") ins.pan = std::clamp(std::stod(val), -1.0, 1.0);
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
        try {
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
            else if (words[0] == "reverb") {
                sc.reverbMix = std::stod(words.at(1));
                if (words.size() > 2) sc.reverbSize = std::clamp(std::stod(words[2]), 0.0, 0.95);
            } else if (words[0] == "quality") sc.quality = std::stod(words.at(1));
            else if (words[0] == "class") sc.cls = words.at(1);
            else if (words[0] == "instrument") sc.instruments.push_back(parseInstrument(words, where));
            else if (words[0] == "pattern") {
                currentPattern = words.at(1);
                if (sc.patterns.count(currentPattern)) fail(where + ": pattern '" + currentPattern + "' again");
                sc.patterns[currentPattern];
            } else if (words[0] == "song") {
                sc.song.insert(sc.song.end(), words.begin() + 1, words.end());
            } else fail(where + ": unknown line '" + words[0] + "'");
        } catch (const std::invalid_argument&) {
            fail(where + ": a number was expected");
        } catch (const std::out_of_range&) {
            fail(where + ": a value is missing or out of range");
        }
    }
    if (sc.song.empty()) fail(path + ": no song line");
    return sc;
}

// Drum voices are small recipes on top of the voice model.
void renderDrum(Buffer& out, std::size_t at, const Instrument& ins, double velocity, std::uint32_t seed) {
    const double vol = ins.voice.vol;
    auto layer = [&](const VoiceParams& p, double f0, double f1, double gate) {
        renderNote(out, at, p, f0, f1, true, gate, velocity, seed);
    };
    if (ins.drum == "kick") {
        VoiceParams p;
        p.wave = Wave::Sine, p.attack = 0.001, p.decay = 0.14, p.sustain = 0.0, p.release = 0.05, p.vol = vol;
        p.pitchDrop = 24, p.pitchDropTime = 0.025;
        layer(p, 52, 44, 0.18);
        VoiceParams c;
        c.wave = Wave::Noise, c.attack = 0.001, c.decay = 0.01, c.sustain = 0, c.release = 0.006, c.vol = vol * 0.25;
        c.highpass = 300;
        layer(c, 2500, 2500, 0.012);
    } else if (ins.drum == "snare") {
        VoiceParams n;
        n.wave = Wave::Noise, n.attack = 0.001, n.decay = 0.12, n.sustain = 0, n.release = 0.06, n.vol = vol;
        n.highpass = 1000;
        layer(n, 6500, 6500, 0.14);
        VoiceParams t;
        t.wave = Wave::Triangle, t.attack = 0.001, t.decay = 0.06, t.sustain = 0, t.release = 0.03, t.vol = vol * 0.8;
        t.pitchDrop = 7, t.pitchDropTime = 0.02;
        layer(t, 200, 180, 0.07);
    } else if (ins.drum == "clap") {
        VoiceParams n;
        n.wave = Wave::Noise, n.attack = 0.001, n.decay = 0.09, n.sustain = 0, n.release = 0.05, n.vol = vol;
        n.highpass = 1100;
        for (int k = 0; k < 3; ++k)
            renderNote(out, at + static_cast<std::size_t>(k * 0.009 * kRate), n, 4500, 4500, false, 0.11,
                       velocity * (k == 2 ? 1.0 : 0.6), seed + static_cast<std::uint32_t>(k));
    } else if (ins.drum == "hat" || ins.drum == "openhat" || ins.drum == "shaker") {
        // Kept below 11 kHz: hats that hiss up to the top of the band sound cheap on a phone.
        VoiceParams n;
        const bool open = ins.drum == "openhat", shaker = ins.drum == "shaker";
        n.wave = Wave::Noise, n.attack = shaker ? 0.008 : 0.001, n.decay = open ? 0.16 : shaker ? 0.04 : 0.03, n.sustain = 0;
        n.release = open ? 0.08 : 0.02;
        n.vol = vol, n.highpass = shaker ? 4000 : 6000;
        layer(n, 10500, 10500, open ? 0.18 : 0.04);
    } else if (ins.drum == "tom") {
        VoiceParams p;
        p.wave = Wave::Sine, p.attack = 0.001, p.decay = 0.2, p.sustain = 0, p.release = 0.08, p.vol = vol;
        p.pitchDrop = 10, p.pitchDropTime = 0.05;
        layer(p, 110, 90, 0.22);
    } else {
        fail("instrument " + ins.name + ": unknown drum '" + ins.drum + "'");
    }
}

// A stereo room: combs and all-passes a little different left and right, run around the
// loop twice so the tail that wraps onto the start is the settled one.
void reverb(const Buffer& in, double mix, double size, Buffer& left, Buffer& right) {
    if (mix <= 0) return;
    const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491};
    const int allpasses[] = {556, 441, 341};
    const std::size_t n = in.size();
    for (int side = 0; side < 2; ++side) {
        const int spread = side == 0 ? 0 : 23;
        Buffer wet(n, 0.0);
        for (int c : combs) {
            Buffer line(static_cast<std::size_t>(c + spread), 0.0);
            std::size_t pos = 0;
            double damp = 0;
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t i = 0; i < n; ++i) {
                    const double y = line[pos];
                    damp = y * 0.6 + damp * 0.4;
                    line[pos] = in[i] + damp * size;
                    if (++pos == line.size()) pos = 0;
                    if (pass == 1) wet[i] += y / 6.0;
                }
        }
        for (int a : allpasses) {
            Buffer line(static_cast<std::size_t>(a + spread), 0.0);
            std::size_t pos = 0;
            const Buffer src = wet;
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t i = 0; i < n; ++i) {
                    const double held = line[pos];
                    line[pos] = src[i] + held * 0.5;
                    if (++pos == line.size()) pos = 0;
                    if (pass == 1) wet[i] = held - src[i];
                }
        }
        Buffer& out = side == 0 ? left : right;
        for (std::size_t i = 0; i < n; ++i) out[i] += wet[i] * mix;
    }
}

std::string transposed(const std::string& note, int semitones) {
    if (semitones == 0) return note;
    const double f = noteFrequency(note) * std::pow(2.0, semitones / 12.0);
    return std::to_string(f);
}

}  // namespace

Sound renderMusic(const std::string& path, const Levels& levels, MusicOptions& options) {
    const Score sc = parseScore(path);
    if (sc.quality >= -0.1) options.quality = sc.quality;
    const ClassLevel& level = levels.of(sc.cls, path);
    const double stepSeconds = 60.0 / sc.tempo / sc.steps;

    // Lay the song out step by step per instrument.
    std::map<std::string, std::vector<Step>> tracks;
    for (const Instrument& ins : sc.instruments) tracks[ins.name];
    std::size_t totalSteps = 0;
    for (const std::string& item : sc.song) {
        std::string members = item;
        int repeat = 1;
        if (auto star = item.find('*'); star != std::string::npos) {
            members = item.substr(0, star);
            repeat = std::stoi(item.substr(star + 1));
            if (repeat < 1) fail(path + ": song item '" + item + "' repeats less than once");
        }
        for (int r = 0; r < repeat; ++r) {
            std::map<std::string, std::pair<const std::vector<std::string>*, int>> parts;  // instrument -> steps, transpose
            std::size_t len = 0;
            for (const std::string& member : split(members, '+')) {
                std::string name = member;
                int transpose = 0;
                if (auto caret = member.find('^'); caret != std::string::npos) {
                    name = member.substr(0, caret);
                    transpose = std::stoi(member.substr(caret + 1));
                }
                auto it = sc.patterns.find(name);
                if (it == sc.patterns.end()) fail(path + ": song names unknown pattern '" + name + "'");
                for (const auto& [ins, steps] : it->second) {
                    if (!tracks.count(ins)) fail(path + ": pattern '" + name + "' uses unknown instrument '" + ins + "'");
                    if (parts.count(ins)) fail(path + ": song item '" + item + "' gives instrument '" + ins + "' twice");
                    parts[ins] = {&steps, transpose};
                    len = std::max(len, steps.size());
                }
            }
            for (auto& [ins, t] : tracks) {
                t.resize(totalSteps, Step{"-", 0});
                auto found = parts.find(ins);
                if (found != parts.end())
                    for (const std::string& s : *found->second.first) t.push_back(Step{s, found->second.second});
                t.resize(totalSteps + len, Step{found == parts.end() ? "-" : ".", 0});
            }
            totalSteps += len;
        }
    }
    const auto loopSamples = static_cast<std::size_t>(std::lround(static_cast<double>(totalSteps) * stepSeconds * kRate));
    if (loopSamples == 0) fail(path + ": the song is empty");
    Sound out;
    out.channels.assign(2, Buffer(loopSamples, 0.0));
    Buffer& left = out.channels[0];
    Buffer& right = out.channels[1];
    Buffer reverbSend(loopSamples, 0.0);

    std::uint32_t seed = 7;
    Buffer track, dry(loopSamples), echoNear, echoFar;
    for (const Instrument& ins : sc.instruments) {
        const auto& t = tracks[ins.name];
        track.assign(loopSamples, 0.0);  // notes ringing past the end grow it
        for (std::size_t i = 0; i < t.size(); ++i) {
            std::string tok = t[i].token;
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
            while (i + len < t.size() && t[i + len].token == ".") ++len;
            const double gate = static_cast<double>(len) * stepSeconds * ins.legato;
            for (const std::string& note : split(tok, '+')) {
                const double f = noteFrequency(transposed(note, t[i].transpose)) * std::pow(2.0, ins.octave);
                renderNote(track, at, ins.voice, f, f, false, gate, velocity, seed);
            }
        }
        // Fold everything that rings past the loop's end back onto its start.
        std::copy(track.begin(), track.begin() + static_cast<long>(loopSamples), dry.begin());
        for (std::size_t i = loopSamples; i < track.size(); ++i) dry[i % loopSamples] += track[i];
        // Equal-power pan; the echo answers from the other side, then back (ping-pong). It
        // runs around the loop twice, so what echoes past the end comes back at the start.
        const double angle = (ins.pan + 1.0) * std::numbers::pi / 4.0;
        const double gl = std::cos(angle), gr = std::sin(angle);
        const bool echoes = ins.echoMix > 0 && ins.echoDelay > 0;
        if (echoes) {
            const auto d = static_cast<std::size_t>(ins.echoDelay * kRate) % loopSamples;
            echoNear.assign(loopSamples, 0.0);
            echoFar.assign(loopSamples, 0.0);
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t i = 0, j = loopSamples - d; i < loopSamples; ++i) {
                    echoFar[i] = dry[j] + echoNear[j] * ins.echoFeedback;
                    echoNear[i] = echoFar[j] * ins.echoFeedback;
                    if (++j == loopSamples) j = 0;
                }
        }
        const bool farIsLeft = ins.pan >= 0;
        for (std::size_t i = 0; i < loopSamples; ++i) {
            double l = dry[i] * gl, r = dry[i] * gr;
            if (echoes) {
                const double far = echoFar[i] * ins.echoMix, near = echoNear[i] * ins.echoMix;
                l += farIsLeft ? far : near;
                r += farIsLeft ? near : far;
            }
            left[i] += l;
            right[i] += r;
            reverbSend[i] += 0.5 * (l + r);
        }
    }
    reverb(reverbSend, sc.reverbMix, sc.reverbSize, left, right);
    for (Buffer& c : out.channels) highpassInPlace(c, 25.0, true);
    normalise(path, {&left, &right}, level, levels.peakDb, true);
    return out;
}

}  // namespace synth
