// The mixer audio: channel bookkeeping with a device (SDL's dummy driver), and the silent
// fallback that answers "is playing" by counting frames when no device opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "runtime/sdl/sdl_audio.hpp"
#include "sdl_test_util.hpp"

namespace {

// A mono 16-bit WAV of silence, long enough never to end during a test.
void writeWav(const std::string& path, double seconds) {
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t data = samples * 2;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    std::string zeros(data, '\0');
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// Sets an environment variable for the scope, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class AudioTest : public ::testing::Test {
protected:
    AudioTest() : dir_("audio") {
        writeWav(dir_.file("jump.wav"), 3);  // longer than its 0.25 s so the device never ends it mid-test
        writeWav(dir_.file("theme.wav"), 8);
        jump_ = assets_.addSound({.name = "sndjump", .file = dir_.file("jump.wav"), .seconds = 0.25});
        theme_ = assets_.addSound({.name = "sndost", .file = dir_.file("theme.wav"), .seconds = 8, .music = true});
        boss_ = assets_.addSound({.name = "sndost2", .file = dir_.file("theme.wav"), .seconds = 8, .music = true});
    }
    sdltest::ScratchDir dir_;
    rt::Manifest assets_;
    rt::SoundId jump_, theme_, boss_;
};

// With no device the game must see the same answers as from the headless audio.
void expectSilentCounting(rt::SdlAudio& audio, rt::SoundId jump, rt::SoundId theme) {
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_FALSE(audio.isPlaying(jump));
    audio.play(jump, false);  // 0.25 s: 15 frames
    audio.play(theme, true);
    for (int frame = 1; frame <= 14; ++frame) audio.tick();
    EXPECT_TRUE(audio.isPlaying(jump));
    audio.tick();
    EXPECT_FALSE(audio.isPlaying(jump));
    for (int frame = 0; frame < 10000; ++frame) audio.tick();
    EXPECT_TRUE(audio.isPlaying(theme)) << "a loop plays until stopped";
    audio.stop(theme);
    EXPECT_FALSE(audio.isPlaying(theme));
    audio.play(jump, false);
    audio.stop(jump);
    EXPECT_FALSE(audio.isPlaying(jump));
    audio.setMasterGain(1.5);
    EXPECT_EQ(audio.masterGain(), 1);
    audio.setMasterGain(-2);
    EXPECT_EQ(audio.masterGain(), 0);
    audio.play(rt::SoundId(), false);  // no sound: ignored
    EXPECT_FALSE(audio.isPlaying(rt::SoundId(99)));
}

TEST_F(AudioTest, WithoutADeviceItRunsSilentAndCountsFrames) {
    rt::SdlAudio audio(assets_, {.openDevice = false});
    expectSilentCounting(audio, jump_, theme_);
}

TEST_F(AudioTest, ADeviceThatWillNotOpenFallsBackToSilence) {
    ScopedEnv env("SDL_AUDIODRIVER", "no-such-driver");
    rt::SdlAudio audio(assets_);
    expectSilentCounting(audio, jump_, theme_);
}

TEST_F(AudioTest, EachSoundIsTrackedOnItsOwnChannels) {
    rt::SdlAudio audio(assets_);
    if (!audio.hasDevice()) GTEST_SKIP() << "no audio device (run with SDL_AUDIODRIVER=dummy)";
    audio.preload();
    audio.play(theme_, true);
    EXPECT_TRUE(audio.isPlaying(theme_));
    EXPECT_FALSE(audio.isPlaying(boss_)) << "same file, different sound";
    audio.play(boss_, true);
    for (int i = 0; i < 40; ++i) audio.play(jump_, false);  // more effects than channels at first
    EXPECT_TRUE(audio.isPlaying(theme_)) << "effects never take the music's channels";
    EXPECT_TRUE(audio.isPlaying(boss_));
    EXPECT_TRUE(audio.isPlaying(jump_));
    audio.stop(theme_);
    EXPECT_FALSE(audio.isPlaying(theme_));
    EXPECT_TRUE(audio.isPlaying(boss_));
    audio.stop(jump_);
    EXPECT_FALSE(audio.isPlaying(jump_));
    audio.setMasterGain(0.25);
    EXPECT_DOUBLE_EQ(audio.masterGain(), 0.25);
    EXPECT_TRUE(audio.isPlaying(boss_)) << "a quiet sound still plays";
}

TEST_F(AudioTest, AMissingFileIsNamedAtPreloadAndSilentInPlay) {
    rt::Manifest m;
    std::string missing = dir_.file("gone.wav");
    rt::SoundId gone = m.addSound({.name = "sndgone", .file = missing, .seconds = 0.5});
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "silent");
        rt::SdlAudio audio(m, {.openDevice = device});
        try {
            audio.preload();
            ADD_FAILURE() << "preload accepted a missing file";
        } catch (const rt::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        }
        rt::SdlAudio lazy(m, {.openDevice = device});
        EXPECT_NO_THROW(lazy.play(gone, false));
        EXPECT_TRUE(lazy.isPlaying(gone)) << "still counted, so the game's timing does not change";
        for (int i = 0; i < 30; ++i) lazy.tick();
        EXPECT_FALSE(lazy.isPlaying(gone));
    }
}

}  // namespace
