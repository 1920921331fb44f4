// An audio service that starts another one late, so that opening the sound device and
// loading the sounds does not hold up the first frame: until start(), a recording audio
// stands in (it knows from the sounds' lengths what would be playing, so the game sees the
// same answers); start() hands the real service the master gain and every looped sound
// still playing (the music), and everything goes to it from then on. A short sound asked for
// before start() is not heard.
#pragma once

#include <memory>

#include "runtime/recording.hpp"
#include "runtime/services.hpp"

namespace rt {

class LateAudio : public Audio {
public:
    explicit LateAudio(const Manifest& manifest) : standIn_(manifest) {}

    void start(std::unique_ptr<Audio> real);
    bool started() const { return real_ != nullptr; }

    void play(SoundId id, bool loop) override;
    void stop(SoundId id) override;
    bool isPlaying(SoundId id) const override;
    void setMasterGain(double gain) override;
    double masterGain() const override;
    void tick() override;

private:
    RecordingAudio standIn_;
    std::unique_ptr<Audio> real_;
};

}  // namespace rt
