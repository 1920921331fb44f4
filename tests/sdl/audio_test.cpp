// The mixer audio: channel bookkeeping with a device (SDL's dummy driver), the silent
// fallback that answers "is playing" by counting frames when no device opens, and the game's
// own sounds loading at every start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/sdl/sdl_audio.hpp"
#include "sdl_test_util.hpp"

namespace {

// A mono 16-bit WAV of silence, long enough never to end during a test.
void writeWav(const std::string& path, double seconds, std::uint32_t rate = 44100) {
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
        writeWav(dir_.file("theme.wav"), 8, 22050);  // another rate: loaded through SDL_mixer's converter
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

TEST_F(AudioTest, SuspendedEverySoundHoldsItsPlaceUntilResumed) {
    for (bool device : {false, true}) {
        rt::SdlAudio audio(assets_, {.openDevice = device});
        if (device && !audio.hasDevice()) continue;  // no audio device (run with SDL_AUDIODRIVER=dummy)
        audio.play(jump_, false);
        audio.suspend(true);
        for (int frame = 0; frame < 100; ++frame) audio.tick();
        EXPECT_TRUE(audio.isPlaying(jump_)) << device;
        audio.play(theme_, true);  // started while away: it waits too
        EXPECT_TRUE(audio.isPlaying(theme_)) << device;
        audio.suspend(false);
        EXPECT_TRUE(audio.isPlaying(jump_)) << device;
        EXPECT_TRUE(audio.isPlaying(theme_)) << device;
        if (device) continue;
        for (int frame = 0; frame < 15; ++frame) audio.tick();
        EXPECT_FALSE(audio.isPlaying(jump_)) << "its 15 frames ran once it was back";
    }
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

// preload() refuses the sounds, naming the file.
void expectPreloadNames(rt::SdlAudio& audio, const std::string& file) {
    try {
        audio.preload();
        ADD_FAILURE() << "preload accepted " << file;
    } catch (const rt::AssetError& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
}

TEST_F(AudioTest, AMissingFileIsNamedAtPreloadAndSilentInPlay) {
    rt::Manifest m;
    std::string missing = dir_.file("gone.wav");
    rt::SoundId gone = m.addSound({.name = "sndgone", .file = missing, .seconds = 0.5});
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "silent");
        rt::SdlAudio audio(m, {.openDevice = device});
        expectPreloadNames(audio, missing);
        rt::SdlAudio lazy(m, {.openDevice = device});
        EXPECT_NO_THROW(lazy.play(gone, false));
        EXPECT_TRUE(lazy.isPlaying(gone)) << "still counted, so the game's timing does not change";
        for (int i = 0; i < 30; ++i) lazy.tick();
        EXPECT_FALSE(lazy.isPlaying(gone));
    }
}

TEST_F(AudioTest, AFileThatIsNotASoundIsNamedAtPreloadAndSilentInPlay) {
    rt::Manifest m;
    const std::string junk = dir_.file("junk.ogg");
    std::ofstream(junk) << "OggS and then nothing a decoder could read";
    rt::SoundId music = m.addSound({.name = "sndjunk", .file = junk, .seconds = 0.5, .music = true});
    rt::SdlAudio audio(m);
    if (!audio.hasDevice()) GTEST_SKIP() << "no audio device (run with SDL_AUDIODRIVER=dummy)";
    EXPECT_FALSE(audio.isLoaded(music));
    expectPreloadNames(audio, junk);
    audio.play(music, false);
    EXPECT_TRUE(audio.isPlaying(music)) << "counted in frames instead";
}

// The game's own sounds, from the built assets.
class AudioStartup : public ::testing::Test {
protected:
    AudioStartup() : game_(rt::Manifest::load(std::string(VESK_ASSETS_DIR) + "/manifest.json")) {}

    // Starts the audio service once and checks that every sound loaded; the music plays.
    // False when the start found no sound device (and nothing was checked).
    static bool startAndLoadEverything(const rt::Manifest& game) {
        rt::SdlAudio audio(game);
        if (!audio.hasDevice()) return false;
        EXPECT_NO_THROW(audio.preload());
        for (const rt::SoundInfo& s : game.sounds()) EXPECT_TRUE(audio.isLoaded(game.sound(s.name))) << s.name;
        const rt::SoundId title = game.sound("sndost"), boss = game.sound("sndost2");
        audio.play(title, true);
        audio.play(boss, true);
        EXPECT_TRUE(audio.isPlaying(title));
        audio.stop(boss);
        EXPECT_FALSE(audio.isPlaying(boss));
        EXPECT_TRUE(audio.isPlaying(title));
        return true;
    }

    rt::Manifest game_;
};

TEST_F(AudioStartup, EveryStartLoadsEverySound) {
    if (!rt::SdlAudio(game_).hasDevice()) GTEST_SKIP() << "no audio device (run with SDL_AUDIODRIVER=dummy)";
    constexpr int kStarts = 30;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kStarts; ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        ASSERT_TRUE(startAndLoadEverything(game_)) << "the device went away";
        if (HasFailure()) return;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("audio service started and all %zu sounds loaded: %.1f ms a start (%d starts)\n", game_.sounds().size(),
                ms / kStarts, kStarts);
}

// The first start of a process, as the game makes it: other threads are making their first
// SDL pictures at the same moment (the sprite sheets decode on worker threads while the
// window opens), which is when SDL first looks at the processor. Whether there is a device
// at all is only known from that start itself: a look before it would be the first start.
TEST_F(AudioStartup, OneStartWhilePicturesAreMade) {
    std::atomic<bool> go{false};
    std::vector<std::thread> painters;
    for (int i = 0; i < 4; ++i)
        painters.emplace_back([&go] {
            while (!go) std::this_thread::yield();
            SDL_FreeSurface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32));
            SDL_TLSCleanup();
        });
    go = true;
    const bool device = startAndLoadEverything(game_);
    for (auto& t : painters) t.join();
    if (!device) GTEST_SKIP() << "no audio device (run with SDL_AUDIODRIVER=dummy)";
}

// That first start, many times over, each in a fresh process.
TEST_F(AudioStartup, FreshProcessesLoadEverySound) {
    if (!rt::SdlAudio(game_).hasDevice()) GTEST_SKIP() << "no audio device (run with SDL_AUDIODRIVER=dummy)";
    char self[4096] = {};
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) GTEST_SKIP() << "cannot find this test program";
    const std::string command = std::string(self) + " --gtest_filter=AudioStartup.OneStartWhilePicturesAreMade >/dev/null 2>&1";
    int failed = 0;
    constexpr int kProcesses = 40;
    for (int i = 0; i < kProcesses; ++i)
        if (std::system(command.c_str()) != 0) ++failed;
    EXPECT_EQ(failed, 0) << "of " << kProcesses << " fresh starts";
}

}  // namespace
