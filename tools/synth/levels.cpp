/*
 * Reads the loudness classes from JSON and brings rendered sounds to their class's target.
 * Levels::load fills the table, Levels::of looks a class up for a named sound, and normalise
 * alternates gain and limiting until target and peak ceiling agree or its rounds run out.
 */
#include "tools/synth/levels.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace synth {

Levels Levels::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    Levels out;
    try {
        const auto doc = nlohmann::json::parse(in);
        out.peakDb = doc.at("peak").get<double>();
        for (const auto& [name, c] : doc.at("classes").items()) {
            ClassLevel l;
            const std::string measure = c.at("measure").get<std::string>();
            if (measure != "integrated" && measure != "momentary") fail(path + ": class " + name + ": measure is integrated or momentary");
            l.integrated = measure == "integrated";
            l.target = c.at("target").get<double>();
            l.tolerance = c.at("tolerance").get<double>();
            out.classes[name] = l;
        }
    } catch (const nlohmann::json::exception& e) {
        fail(path + ": " + e.what());
    }
    return out;
}

// The reference points into `classes`, so it holds only as long as this Levels does. `who` names
// the sound in the error.
const ClassLevel& Levels::of(const std::string& cls, const std::string& who) const {
    auto it = classes.find(cls);
    if (it == classes.end()) fail(who + ": unknown loudness class '" + cls + "'");
    return it->second;
}

double measuredFor(const ClassLevel& level, const LoudnessFigures& f) { return level.integrated ? f.integrated : f.momentaryMax; }

void normalise(const std::string& name, std::vector<Buffer*> channels, const ClassLevel& level, double peakDb,
               bool circular) {
    // From decibels to a linear sample value: -1 dBFS gives about 0.891.
    const double ceiling = std::pow(10.0, peakDb / 20.0);
    auto measureNow = [&] {
        std::vector<std::vector<double>> view;
        for (Buffer* c : channels) view.push_back(*c);
        return measureLoudness(view, kRate, circular);
    };
    // Gain to the target; where that puts a peak over the ceiling, the limiter takes it off,
    // which lowers the loudness a little, so again.
    double cut = 0;
    LoudnessFigures f = measureNow();
    // At most five gains with four limiter passes between them; a sound whose peak fits after the
    // first gain is never limited.
    for (int round = 0;; ++round) {
        const double now = measuredFor(level, f);
        // Silence measures as minus infinity, and no gain could bring that to a target.
        if (!std::isfinite(now)) fail(name + ": silent");
        // A target of -20 with -26 measured asks for 6 dB, a factor of about 2.
        const double gain = std::pow(10.0, (level.target - now) / 20.0);
        for (Buffer* c : channels)
            for (double& s : *c) s *= gain;
        // A plain gain shifts both loudness figures by its decibels and scales the peak, so no new
        // measurement is needed. Limiting alters the waveform, which is why the figures are taken
        // afresh after it.
        f.integrated += 20 * std::log10(gain), f.momentaryMax += 20 * std::log10(gain), f.samplePeak *= gain;
        if (f.samplePeak <= ceiling || round == 4) break;
        // Keeps the deepest reduction of all rounds, as negative decibels, for the report; the
        // printed line mentions it from 0.05 dB on.
        cut = std::min(cut, limit(channels, ceiling * 0.999, 0.05, circular));
        f = measureNow();
    }
    std::printf("%-12s %6.1f LUFS %s, peak %5.1f dBFS%s\n", name.c_str(), measuredFor(level, f),
                level.integrated ? "integrated" : "loudest 400 ms", 20 * std::log10(f.samplePeak),
                cut < -0.05 ? (", limited by " + std::to_string(-cut).substr(0, 4) + " dB").c_str() : "");
}

}  // namespace synth
