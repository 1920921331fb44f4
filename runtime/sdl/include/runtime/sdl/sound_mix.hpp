// The game's own mix, behind the sound device: every effect and piece of music that plays,
// summed in floating point, scaled by the master gain and passed through a look-ahead
// limiter, so that no mix of the game's sounds ever clips. A sound started more than once in
// one game frame plays once (the game may start the same sound from several instances in the
// same frame; stacked copies would only be louder). Knows nothing of SDL: the device's
// callback asks it for samples, and tests and tools mix with it directly.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

// Samples as the mix takes them: interleaved stereo, 16 bits, at `rate`.
struct Pcm {
    int rate = 0;
    std::vector<std::int16_t> stereo;
};

// The bytes of a sound file; empty when it cannot be read.
std::vector<unsigned char> readSoundFile(const std::string& path);
// A 16-bit PCM WAV, mono or stereo. False (with why) for anything else.
bool decodeWav(const std::vector<unsigned char>& bytes, Pcm& out, std::string& why);
// A whole Ogg Vorbis file, one or two channels.
bool decodeOgg(const std::vector<unsigned char>& bytes, Pcm& out, std::string& why);
bool isOgg(const std::vector<unsigned char>& bytes);

// A look-ahead peak limiter over interleaved stereo. Every frame leaves it at most `ceiling`
// (of full scale) in both channels; a mix that stays under the ceiling passes untouched.
// The gain falls smoothly over the look-ahead before a peak (no step, so no click) and
// recovers over the release. The output lags the input by latency() frames.
class Limiter {
public:
    static constexpr double kCeiling = 0.891;  // -1 dBFS
    static constexpr double kLookahead = 0.0015;  // seconds
    static constexpr double kRelease = 0.08;      // seconds for the gain to come back most of the way

    explicit Limiter(int rate, double ceiling = kCeiling);
    void process(float* stereo, int frames);
    int latency() const { return lookahead_; }
    double gain() const { return lastGain_; }

private:
    int lookahead_;
    double ceiling_, recover_;
    std::vector<float> delay_;  // the last `lookahead_` input frames
    // The least gain needed over the last lookahead_ + 1 frames: a queue of (frame, gain),
    // gains rising from the front, in a ring.
    struct Need {
        std::size_t frame;
        double gain;
    };
    std::vector<Need> needs_;
    std::size_t needFront_ = 0, needCount_ = 0;
    std::vector<double> held_;  // the window's least gain, recovering slowly, for the average
    double heldSum_ = 0, recovering_ = 1, lastGain_ = 1;
    std::size_t at_ = 0;
};

class SoundMix {
public:
    static constexpr int kMostVoices = 64;  // beyond this, the oldest voice gives way

    struct Options {
        bool oncePerFrame = true;
        bool limit = true;  // off: the plain sum, cut off at full scale (for measuring)
    };
    // `sounds` slots, all empty; `rate` the device's frames per second.
    SoundMix(int rate, std::size_t sounds) : SoundMix(rate, sounds, Options{}) {}
    SoundMix(int rate, std::size_t sounds, Options options);
    ~SoundMix();
    int rate() const { return rate_; }

    // The decoded samples of a sound, at the mix's rate.
    void setSamples(std::size_t sound, std::vector<std::int16_t> stereo);
    // Ogg Vorbis music kept compressed and decoded as it plays, looping without a seam.
    // False (the bytes left as they were) when the file is not Vorbis at the mix's rate.
    bool setStream(std::size_t sound, std::vector<unsigned char>& bytes);
    bool has(std::size_t sound) const;

    // From its start. An effect already playing plays again over itself, a stream starts again.
    // Nothing when the sound was started already in this game frame.
    void play(std::size_t sound, bool loop);
    void stop(std::size_t sound);
    bool playing(std::size_t sound) const;
    // A new game frame: every sound may be started again.
    void nextFrame();
    void setGain(double gain);
    // Held, nothing sounds and every voice keeps its place.
    void hold(bool on);

    // The next `frames` frames of the mix.
    void render(std::int16_t* out, int frames);

private:
    struct Stream;
    struct Voice {
        std::size_t sound;
        std::size_t pos;
        bool loop;
    };
    void mixInto(float* acc, int frames);

    int rate_;
    Options options_;
    mutable std::mutex lock_;
    std::vector<std::vector<std::int16_t>> samples_;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::vector<Voice> voices_;
    std::vector<std::uint8_t> startedThisFrame_;
    std::vector<float> acc_;
    Limiter limiter_;
    double gain_ = 1;
    bool held_ = false;
};

}  // namespace rt
