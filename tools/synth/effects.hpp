// Sound effects described in JSON (assets/sounds/sfx.json): layers of voices, mixed, echoed,
// centred, faded and set to their class's loudness.
#pragma once

#include <string>

#include "tools/synth/levels.hpp"

namespace synth {

// Renders every sound of the file as OUTDIR/<name>.wav (mono, 44.1 kHz).
void renderEffects(const std::string& jsonPath, const Levels& levels, const std::string& outDir);

}  // namespace synth
