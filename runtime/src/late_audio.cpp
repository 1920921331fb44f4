#include "runtime/late_audio.hpp"

#include <map>

namespace rt {

void LateAudio::start(std::unique_ptr<Audio> real) {
    if (real_ || !real) return;
    real_ = std::move(real);
    real_->setMasterGain(standIn_.masterGain());
    // The looped sounds asked for and not stopped since, in the order they were started.
    std::map<int, bool> looping;
    std::vector<SoundId> order;
    for (const RecordingAudio::Event& e : standIn_.log()) {
        if (e.type == RecordingAudio::Event::Type::Stop) {
            looping[e.id.index] = false;
        } else if (e.loop) {
            // A loop started, stopped and started again enters order twice; clearing its flag
            // after the replay below keeps it from being played twice.
            if (!looping[e.id.index]) order.push_back(e.id);
            looping[e.id.index] = true;
        }
    }
    for (SoundId id : order)
        if (looping[id.index] && standIn_.isPlaying(id)) {
            real_->play(id, true);
            looping[id.index] = false;  // once, however often it was started
        }
}

void LateAudio::play(SoundId id, bool loop) {
    if (real_)
        real_->play(id, loop);
    else
        standIn_.play(id, loop);
}

void LateAudio::stop(SoundId id) {
    if (real_)
        real_->stop(id);
    else
        standIn_.stop(id);
}

bool LateAudio::isPlaying(SoundId id) const { return real_ ? real_->isPlaying(id) : standIn_.isPlaying(id); }

void LateAudio::setMasterGain(double gain) {
    if (real_)
        real_->setMasterGain(gain);
    else
        standIn_.setMasterGain(gain);
}

double LateAudio::masterGain() const { return real_ ? real_->masterGain() : standIn_.masterGain(); }

void LateAudio::tick() {
    if (real_)
        real_->tick();
    else
        standIn_.tick();
}

}  // namespace rt
