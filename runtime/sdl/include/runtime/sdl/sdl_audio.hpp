// The game's sound through SDL_mixer.
//
// Every sound, effects and music alike, is a decoded chunk played on a mixer channel, so
// several tracks can be asked "still playing?" independently (the title theme and the
// boss theme are switched by exactly that question). Music gets channels of its own that
// effects never take.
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
        // The rate the game's sounds are made at: loading a sound then never resamples it
        // (a 32-second music loop would otherwise cost tens of milliseconds at start-up).
        int frequency = 22050;
        int bufferFrames = 512;  // mixer buffer; about 23 ms at 22.05 kHz
    };

    explicit SdlAudio(const Manifest& assets);
    SdlAudio(const Manifest& assets, Options options);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // True when sound really comes out of a device.
    bool hasDevice() const;

    // Loads every sound now. Throws AssetError naming the first file that is missing (or,
    // with a device, cannot be decoded). Without preload sounds load on first play; a
    // file that fails then is reported once on stderr and that sound stays silent.
    void preload();

    void play(SoundId id, bool loop) override;
    void stop(SoundId id) override;
    bool isPlaying(SoundId id) const override;
    void setMasterGain(double gain) override;
    double masterGain() const override;
    void tick() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
