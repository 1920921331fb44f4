// How loud each class of sound is made (assets/sounds/loudness.json), and the normalising
// that puts a rendered sound at its class's level.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/synth/loudness.hpp"
#include "tools/synth/voice.hpp"

namespace synth {

struct ClassLevel {
    bool integrated = false;  // measured as integrated loudness (music); else the loudest 400 ms
    double target = -20;      // LUFS
    double tolerance = 1;     // LU either side
};

struct Levels {
    std::map<std::string, ClassLevel> classes;
    double peakDb = -1;  // no sample above this (dBFS)

    static Levels load(const std::string& path);
    const ClassLevel& of(const std::string& cls, const std::string& who) const;
};

double measuredFor(const ClassLevel& level, const LoudnessFigures& f);

// Scales the channels to the class's target, limiting any peak above the ceiling on the way.
// Prints what it did, under `name`.
void normalise(const std::string& name, std::vector<Buffer*> channels, const ClassLevel& level, double peakDb,
               bool circular);

}  // namespace synth
