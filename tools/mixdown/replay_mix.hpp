// What a level's replay sounds like: the sounds the game starts and stops while the replay
// plays (as the recording audio logs them, the music started at boot included), mixed as the
// game's sound output mixes them (runtime/sdl/sound_mix.hpp), or, for comparison, as a plain
// mixer would: every start its own copy, the sum cut off at full scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "leveltools/session.hpp"
#include "runtime/recording.hpp"

namespace vtools {

inline constexpr int kMixRate = 44100;
inline constexpr int kMixFramesPerGameFrame = kMixRate / 60;  // 735

struct ReplaySounds {
    std::vector<rt::RecordingAudio::Event> events;  // in order; `frame` counts game frames
    long long frames = 0;                            // played, to the first frame in the next room
};

// Plays the replay from the level's start until the finish walk enters the next room (or
// 1200 frames after the script's last event).
ReplaySounds replaySounds(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                          const std::vector<rt::ScriptEvent>& script);

struct MixFigures {
    double peak = 0;           // of full scale
    long long clipped = 0;     // samples at full scale, either sign
    long long loudestFrame = -1;  // the game frame the peak falls in
    long long samples = 0;
};

// Mixes the sounds, each file read from the manifest (effects in WAV, music in Ogg Vorbis,
// at 44.1 kHz); `out`, when given, receives the mix as interleaved 16-bit stereo.
// Throws rt::AssetError naming a file that cannot be read.
enum class Mixer {
    Game,       // the game's mix: a sound once per frame, the limiter
    Unlimited,  // the game's mix before its limiter, cut off at full scale
    Plain,      // every start its own copy, cut off at full scale
};
MixFigures mixReplay(const rt::Manifest& assets, const ReplaySounds& sounds, Mixer mixer,
                     std::vector<std::int16_t>* out = nullptr);

// A 16-bit stereo WAV at 44.1 kHz; false when it cannot be written.
bool writeStereoWav(const std::string& path, const std::vector<std::int16_t>& samples);

}  // namespace vtools
