// The game's sound through SDL_mixer's device, mixed by the game itself (sound_mix.hpp).
//
// Effects are decoded into memory. Music in Ogg Vorbis is streamed: kept compressed in
// memory and decoded as it plays, on the mixer's own thread, looping without a seam; so a
// two-minute piece costs neither a pause at start-up nor tens of megabytes. Everything that
// plays is summed in one mix that passes a limiter, so no pile of sounds clips, and a sound
// started more than once in a frame (between two tick() calls) plays once. Each sound can
// be asked "still playing?" on its own: the title theme and the boss theme are switched by
// exactly that question.
//
// Every sound is loaded when the service starts. The mixer runs at the sounds' own format
// (16-bit stereo at 44.1 kHz; SDL converts for a device that wants otherwise), and the files
// are decoded into it by this class itself, so loading never depends on SDL's format
// converters. A file in any other format goes through SDL_mixer's converting loader, which is
// tried twice, saying so on stderr.
//
// Without an audio device (none present, or it would not open) the game runs silent and
// "is playing" is answered by counting frames against each sound's length, as the
// headless audio does, so the game behaves the same with and without speakers.
#pragma once

#include <memory>

#include "runtime/assets.hpp"
#include "runtime/services.hpp"

namespace rt {

class SdlAudio : public Audio {
public:
    struct Options {
        bool openDevice = true;  // false: silent from the start (tests, --mute)
        // The rate the game's sounds are made at: loading a sound then never resamples it.
        int frequency = 44100;
        int bufferFrames = 1024;  // mixer buffer; about 23 ms at 44.1 kHz
    };

    explicit SdlAudio(const Manifest& assets);
    SdlAudio(const Manifest& assets, Options options);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // True when sound really comes out of a device.
    bool hasDevice() const;

    // True when the sound is ready to come out of the device.
    bool isLoaded(SoundId id) const;

    // Throws AssetError naming the first file that is missing (or, with a device, could not
    // be decoded). Without preload such a sound is reported once on stderr when first played,
    // and stays silent.
    void preload();

    void play(SoundId id, bool loop) override;
    void stop(SoundId id) override;
    bool isPlaying(SoundId id) const override;
    void setMasterGain(double gain) override;
    double masterGain() const override;
    void suspend(bool on) override;
    void tick() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
