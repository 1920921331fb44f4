// Reading and writing the synthesizer's files: 16-bit PCM WAV (the effects) and Ogg Vorbis
// (the music, stereo).
#pragma once

#include <string>
#include <vector>

#include "tools/synth/voice.hpp"

namespace synth {

struct Sound {
    int rate = kRate;
    std::vector<Buffer> channels;  // one or two, equally long; full scale is 1
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

void writeWav(const std::string& path, const Sound& sound);

// Variable bit rate at `quality` (-0.1 to 1; 0.3 is about 110 kbit/s for stereo). The same
// samples give the same file, byte for byte.
void writeOgg(const std::string& path, const Sound& sound, double quality);

// A WAV (16-bit PCM) or an Ogg Vorbis file.
Sound readSound(const std::string& path);

}  // namespace synth
