// Music: a step sequencer reading a text score (assets/sounds/*.score), rendered in stereo as
// one seamless loop. The format is described at the top of score.cpp.
#pragma once

#include <string>

#include "tools/synth/levels.hpp"
#include "tools/synth/sound_file.hpp"

namespace synth {

struct MusicOptions {
    double quality = 0.3;  // Ogg Vorbis quality, unless the score names its own
};

Sound renderMusic(const std::string& scorePath, const Levels& levels, MusicOptions& options);

}  // namespace synth
