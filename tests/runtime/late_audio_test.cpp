// The audio that starts the real one late: the same answers before, the music handed over.
#include <gtest/gtest.h>

#include "runtime/late_audio.hpp"

namespace {

TEST(LateAudio, AnswersAsTheRealOneWouldAndHandsOverWhatStillLoops) {
    rt::Manifest m;
    rt::SoundId music = m.addSound({"sndmusic", "", 30, true});
    rt::SoundId other = m.addSound({"sndother", "", 30, true});
    rt::SoundId jump = m.addSound({"sndjump", "", 0.25, false});
    rt::LateAudio late(m);
    late.play(music, true);
    late.play(music, true);  // asked twice: handed over once
    late.play(other, true);
    late.stop(other);
    late.play(jump, false);
    late.setMasterGain(0.5);
    EXPECT_TRUE(late.isPlaying(jump));
    for (int f = 0; f < 20; ++f) late.tick();  // a quarter second: the jump is over
    EXPECT_FALSE(late.isPlaying(jump));
    EXPECT_TRUE(late.isPlaying(music));
    EXPECT_FALSE(late.isPlaying(other));

    auto real = std::make_unique<rt::RecordingAudio>(m);
    rt::RecordingAudio* device = real.get();
    late.start(std::move(real));
    EXPECT_TRUE(late.started());
    ASSERT_EQ(device->log().size(), 1u);
    EXPECT_EQ(device->log()[0].id, music);
    EXPECT_TRUE(device->log()[0].loop);
    EXPECT_DOUBLE_EQ(device->masterGain(), 0.5);
    late.play(jump, false);
    late.tick();
    EXPECT_EQ(device->timesPlayed(jump), 1) << "from now on everything goes to the real one";
    EXPECT_EQ(device->frame(), 1);
}

}  // namespace
