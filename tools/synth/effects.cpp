/*
 * Turns a JSON document of sound descriptions into one mono WAV file per entry. renderEffects
 * parses the document and hands each entry to renderEffect, which mixes the entry's layers into a
 * single buffer, with voiceFromJson reading each layer's voice. The mixed buffer then goes through
 * echo, tone filter, trimming, fades and levelling in that order; loudness comes last so that it
 * is measured on the finished sound. Random seeds come from the effect's name and its layer order,
 * so adding or moving other effects does not change them.
 */
#include "tools/synth/effects.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

#include "tools/synth/filters.hpp"
#include "tools/synth/sound_file.hpp"

namespace synth {

namespace {

// A key that is absent leaves the default of VoiceParams, except that wave falls back to square
// and highpass and detune to 0. `where` names the effect and layer, so a value of the wrong type
// is reported with its place.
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
        // The third value is optional: [5, 0.3] sets rate and depth and leaves the default delay.
        if (j.contains("vibrato")) {
            p.vibRate = j["vibrato"][0].get<double>();
            p.vibDepth = j["vibrato"][1].get<double>();
            if (j["vibrato"].size() > 2) p.vibDelay = j["vibrato"][2].get<double>();
        }
        if (j.contains("tremolo")) {
            p.tremRate = j["tremolo"][0].get<double>();
            p.tremDepth = j["tremolo"][1].get<double>();
        }
        // Either a pair, start and end of a sweep, or one number, which sets lowpass0 and leaves
        // lowpass1 at its default.
        if (j.contains("lowpass")) {
            if (j["lowpass"].is_array()) {
                p.lowpass0 = j["lowpass"][0].get<double>();
                p.lowpass1 = j["lowpass"][1].get<double>();
            } else {
                p.lowpass0 = j["lowpass"].get<double>();
            }
        }
        p.q = j.value("q", p.q);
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

// A pitch is written as a note name in quotes or as a plain number in Hz.
double freqOf(const nlohmann::json& v) { return v.is_string() ? noteFrequency(v.get<std::string>()) : v.get<double>(); }

// Feedback echo, in place; the buffer grows to hold the tail.
void echo(Buffer& buf, double delay, double feedback, double mix, std::size_t tail) {
    // Without delay or mix the buffer keeps its length as well as its samples. A delay shorter
    // than one sample truncates to 0 below and is ignored too.
    if (delay <= 0 || mix <= 0) return;
    const auto d = static_cast<std::size_t>(delay * kRate);
    if (d == 0) return;
    buf.resize(buf.size() + tail, 0.0);
    Buffer wet(buf.size(), 0.0);
    // Each repeat feeds the next through wet[i - d]. For a single sample of 1 with feedback 0.5
    // and mix 0.4, wet holds 1, 0.5, 0.25 at d, 2d, 3d, and 0.4, 0.2, 0.1 are added to the sound.
    // Feedback must stay below 1 for the repeats to die away. Mixing waits for the second loop,
    // because this one has to read the dry sound.
    for (std::size_t i = d; i < buf.size(); ++i) wet[i] = buf[i - d] + wet[i - d] * feedback;
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] += wet[i] * mix;
}

Buffer renderEffect(const std::string& name, const nlohmann::json& s, const Levels& levels) {
    if (!s.contains("seconds")) fail(name + ": \"seconds\" is required");
    if (!s.contains("class")) fail(name + ": \"class\" is required (its loudness)");
    const double seconds = s["seconds"].get<double>();
    const ClassLevel& level = levels.of(s["class"].get<std::string>(), name);
    Buffer buf;
    std::uint32_t seed = 1;
    // A hash that wraps as unsigned arithmetic: "ab" goes 1, 128, 4066. The cast makes non-ASCII
    // names give the same seed whether char is signed or not.
    for (char c : name) seed = seed * 31u + static_cast<unsigned char>(c);
    int layerNo = 0;
    for (const auto& layer : s.at("layers")) {
        const std::string where = name + " layer " + std::to_string(layerNo++);
        VoiceParams p = voiceFromJson(layer, where);
        const double start = layer.value("start", 0.0);
        // Any value other than "exp" turns the exponential sweep off.
        const bool expSweep = layer.value("curve", std::string("exp")) == "exp";
        if (layer.contains("notes")) {
            // A run of notes, each with its own envelope.
            const double step = layer.at("step").get<double>();
            const double gate = layer.value("gate", step);
            int i = 0;
            for (const auto& note : layer["notes"]) {
                // "-" is a rest: nothing is rendered, but i still advances, so later notes keep
                // their time. With step 0.1 and start 0, the third entry begins at 0.2 s, sample
                // 8820 at 44.1 kHz.
                if (!(note.is_string() && note.get<std::string>() == "-")) {
                    const double f = freqOf(note);
                    const auto at = static_cast<std::size_t>((start + i * step) * kRate);
                    renderNote(buf, at, p, f, f, false, gate, 1.0, seed + static_cast<std::uint32_t>(i));
                }
                ++i;
            }
        } else {
            const double dur = layer.at("dur").get<double>();
            // `freq` may be one pitch, held throughout, or a pair to sweep between; without it
            // both ends are 0.
            const double f0 = layer.contains("freq") ? freqOf(layer["freq"].is_array() ? layer["freq"][0] : layer["freq"]) : 0;
            const double f1 = layer.contains("freq") && layer["freq"].is_array() ? freqOf(layer["freq"][1]) : f0;
            renderNote(buf, static_cast<std::size_t>(start * kRate), p, f0, f1, expSweep, dur, 1.0, seed);
        }
        // Gives the next layer another seed, so that two layers with the same settings do not
        // share one.
        ++seed;
    }
    const auto n = static_cast<std::size_t>(std::lround(seconds * kRate));
    if (s.contains("echo")) {
        const auto& e = s["echo"];
        // The buffer grows by the full length of the sound, so repeats reaching up to `seconds`
        // have room; the rest is cut off below.
        echo(buf, e[0].get<double>(), e[1].get<double>(), e[2].get<double>(), n);
    }
    // Runs after the echo, so the repeats are filtered as well.
    if (s.contains("tone")) {  // a last gentle low-pass over the whole sound
        Biquad tone;
        tone.lowpass(s["tone"].get<double>(), 0.6, kRate);
        for (double& v : buf) v = tone.process(v);
    }
    // Exactly `seconds` long: no DC and no rumble, faded at both ends so nothing clicks.
    buf.resize(n, 0.0);
    highpassInPlace(buf, 30.0, false);
    // The fade-out is 15 ms, but at most a tenth of the sound: 0.1 s gets 10 ms. It has to follow
    // the resize, which may cut through a ringing tail.
    fadeEnds(buf, 0.001, std::min(0.015, seconds * 0.1));
    centre(buf);
    normalise(name, {&buf}, level, levels.peakDb, false);
    return buf;
}

}  // namespace

// Files are written one by one as they are rendered, so a failure in a later sound leaves the
// earlier ones on disk.
void renderEffects(const std::string& jsonPath, const Levels& levels, const std::string& outDir) {
    std::ifstream in(jsonPath);
    if (!in) fail("cannot read " + jsonPath);
    // The ordered type keeps the sounds in file order, which sets the order of the printed lines.
    // Each entry is converted to plain json below; that sorts its keys, but layers and notes are
    // arrays and keep their order.
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        fail(jsonPath + ": " + e.what());
    }
    for (auto& [name, s] : doc.at("sounds").items()) {
        Sound out;
        out.channels.push_back(renderEffect(name, nlohmann::json(s), levels));
        writeWav(outDir + "/" + name + ".wav", out);
    }
}

}  // namespace synth
