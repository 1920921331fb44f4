// The recording services used by tests and the headless simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/recording.hpp"

namespace {

// Drives the recording audio, renderer, link opener and device by hand and reads back what they
// noted. The audio tests share a fixture that holds a manifest and the audio built on it: play and
// stop take effect and are logged at once, while time moves on by tick() alone, one frame a call,
// so what is playing depends on the ticks before each check. The renderer test runs begin, draw
// calls and end in that order, because a picture can be read through calls() after end(). The last
// two tests use local objects and no fixture.
class RecordingAudioTest : public ::testing::Test {
protected:
    // The test of invalid sounds counts on four sounds being added here, since it expects
    // SoundId(4) to be unknown.
    RecordingAudioTest() {
        jump = manifest.addSound({"sndjump", "sounds/sndjump.wav", 0.25, false});
        coin = manifest.addSound({"sndcoin", "sounds/sndcoin.wav", 0.26, false});
        title = manifest.addSound({"sndost", "music/sndost.ogg", 90, true});
        blip = manifest.addSound({"sndblip", "sounds/sndblip.wav", 0, false});
    }
    void tick(int n) {
        for (int i = 0; i < n; ++i) audio.tick();
    }

    rt::Manifest manifest;
    rt::SoundId jump, coin, title, blip;
    // Declared after the manifest because members are built in declaration order. The manifest is
    // still empty at that moment, the constructor body fills it afterwards, so the tests need
    // audio to look sounds up later and not when it is built.
    rt::RecordingAudio audio{manifest};
};

TEST_F(RecordingAudioTest, SoundPlaysForItsLengthAtSixtyFramesASecond) {
    struct Case {
        double seconds;
        int frames;
    };
    // Lengths become whole frames rounded up, with at least one: 0.26 s is 15.6 frames and gives
    // 16, 0.001 s is 0.06 and gives 1, and zero or negative lengths give 1 as well.
    const Case cases[] = {{0.25, 15}, {0.26, 16}, {1.0, 60}, {1.0 / 60, 1}, {0.001, 1}, {0, 1}, {-1, 1}, {2.5, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seconds " + std::to_string(c.seconds));
        rt::Manifest m;
        const rt::SoundId id = m.addSound({"snd", "snd.wav", c.seconds, false});
        rt::RecordingAudio a(m);
        EXPECT_FALSE(a.isPlaying(id));
        a.play(id, false);
        EXPECT_TRUE(a.isPlaying(id)) << "playing in the frame it starts";
        // The starting frame counts as the first, so a sound of 15 frames is in its last one after
        // 14 ticks. With one frame the loop does not run at all.
        for (int i = 0; i < c.frames - 1; ++i) a.tick();
        EXPECT_TRUE(a.isPlaying(id)) << "still playing in its last frame";
        a.tick();
        EXPECT_FALSE(a.isPlaying(id)) << "over after " << c.frames << " frames";
    }
}

TEST_F(RecordingAudioTest, LoopedSoundPlaysUntilStopped) {
    audio.play(title, true);
    // 16200 ticks, where a single play of 90 seconds would end after 5400.
    tick(60 * 90 * 3);  // three times its length
    EXPECT_TRUE(audio.isPlaying(title));
    audio.stop(title);
    EXPECT_FALSE(audio.isPlaying(title));
    audio.play(jump, false);
    audio.stop(jump);  // stopping cuts a sound short too
    EXPECT_FALSE(audio.isPlaying(jump));
    audio.stop(coin);  // stopping a silent sound is harmless
    EXPECT_FALSE(audio.isPlaying(coin));
}

TEST_F(RecordingAudioTest, PlayingAgainStartsAnotherPlayThatOverlaps) {
    audio.play(jump, false);
    tick(10);
    audio.play(jump, false);  // 5 frames left of the first, 15 of the second
    // The first play ran out nine ticks before this ends, so the sound can be heard now only
    // through the second, which is in its last frame.
    tick(14);
    EXPECT_TRUE(audio.isPlaying(jump));
    tick(1);
    EXPECT_FALSE(audio.isPlaying(jump));
    EXPECT_EQ(audio.timesPlayed(jump), 2);

    audio.play(title, true);
    audio.play(title, false);  // a single play on top of a loop does not end the loop
    // 6000 ticks outlast the 5400 frames of the single play, so only the loop can still be
    // sounding.
    tick(60 * 100);
    EXPECT_TRUE(audio.isPlaying(title));
}

TEST_F(RecordingAudioTest, StartedThisFrameListsTheFrameSoundsInOrder) {
    audio.play(jump, false);
    audio.play(title, true);
    audio.play(jump, false);
    EXPECT_EQ(audio.startedNamesThisFrame(), (std::vector<std::string>{"sndjump", "sndost", "sndjump"}));
    EXPECT_EQ(audio.startedThisFrame(), (std::vector<rt::SoundId>{jump, title, jump}));
    ASSERT_EQ(audio.log().size(), 3u);
    EXPECT_TRUE(audio.log()[1].loop);
    EXPECT_FALSE(audio.log()[0].loop);

    audio.tick();
    // A tick empties the list of sounds started this frame but leaves the log alone, which is why
    // the log holds five events further down: three plays, a stop and a play.
    EXPECT_TRUE(audio.startedThisFrame().empty());
    audio.stop(title);
    audio.play(coin, false);
    EXPECT_EQ(audio.startedNamesThisFrame(), (std::vector<std::string>{"sndcoin"}));

    using Type = rt::RecordingAudio::Event::Type;
    const auto& log = audio.log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3].type, Type::Stop);
    EXPECT_EQ(log[3].id, title);
    EXPECT_EQ(log[3].frame, 1);
    EXPECT_EQ(log[4].type, Type::Play);
    EXPECT_EQ(log[4].id, coin);
    EXPECT_EQ(log[0].frame, 0);
    EXPECT_EQ(audio.frame(), 1);
}

TEST_F(RecordingAudioTest, InvalidSoundsAreIgnored) {
    for (rt::SoundId bad : {rt::SoundId(), rt::SoundId(-7), rt::SoundId(4), rt::SoundId(1000)}) {
        audio.play(bad, true);
        audio.stop(bad);
        EXPECT_FALSE(audio.isPlaying(bad)) << bad.index;
    }
    // Refused calls leave no trace in the log either, not even the stops.
    EXPECT_TRUE(audio.startedThisFrame().empty());
    EXPECT_TRUE(audio.log().empty());
    // A sound added to the manifest later is known from then on.
    const rt::SoundId late = manifest.addSound({"sndlate", "late.wav", 0.5, false});
    audio.play(late, false);
    EXPECT_TRUE(audio.isPlaying(late));
}

TEST_F(RecordingAudioTest, MasterGainIsKeptBetweenZeroAndOne) {
    EXPECT_EQ(audio.masterGain(), 1);
    const double cases[][2] = {{0.5, 0.5}, {0, 0}, {1, 1}, {-0.5, 0}, {3, 1}, {0.25, 0.25}};
    for (const auto& c : cases) {
        audio.setMasterGain(c[0]);
        EXPECT_EQ(audio.masterGain(), c[1]) << c[0];
    }
    // NaN compares false with both bounds, so a plain clamp could let it through. The gain has to
    // keep its former value, which is the 0.25 set by the last row above; changing that row
    // changes the expectation below.
    audio.setMasterGain(std::nan(""));
    EXPECT_EQ(audio.masterGain(), 0.25);
}

TEST(RecordingRenderer, KeepsTheLastFinishedPicture) {
    rt::RecordingRenderer r;
    using Type = rt::RecordingRenderer::DrawCall::Type;

    r.begin(800, 480, rt::Colour::rgb(10, 20, 30));
    rt::SpriteDraw s;
    s.sprite = rt::SpriteId(3);
    s.x = 40;
    s.y = 60;
    s.alpha = 0.5;
    r.sprite(s);
    r.rect(rt::Box{0, 0, 10, 20}, rt::colours::red, 0.25, true);
    rt::TextDraw t;
    t.text = "COINS: 5";
    t.halign = rt::HAlign::Centre;
    r.text(t);
    EXPECT_TRUE(r.calls().empty()) << "nothing is finished before end()";
    EXPECT_EQ(r.pending().size(), 3u);
    r.end();

    ASSERT_EQ(r.calls().size(), 3u);
    EXPECT_EQ(r.calls()[0].type, Type::Sprite);
    EXPECT_EQ(r.calls()[0].sprite.sprite, rt::SpriteId(3));
    EXPECT_EQ(r.calls()[0].sprite.x, 40);
    EXPECT_EQ(r.calls()[0].sprite.alpha, 0.5);
    EXPECT_EQ(r.calls()[1].type, Type::Rect);
    EXPECT_EQ(r.calls()[1].box.bottom, 20);
    EXPECT_EQ(r.calls()[1].colour, rt::colours::red);
    EXPECT_EQ(r.calls()[1].alpha, 0.25);
    EXPECT_TRUE(r.calls()[1].outline);
    EXPECT_EQ(r.calls()[2].type, Type::Text);
    EXPECT_EQ(r.calls()[2].text.halign, rt::HAlign::Centre);
    EXPECT_EQ(r.texts(), (std::vector<std::string>{"COINS: 5"}));
    EXPECT_EQ(r.callsOfType(Type::Rect).size(), 1u);
    EXPECT_EQ(r.viewWidth(), 800);
    EXPECT_EQ(r.viewHeight(), 480);
    EXPECT_EQ(r.background(), rt::Colour::rgb(10, 20, 30));

    // The next picture replaces the last one only when it is finished.
    r.begin(400, 240, rt::colours::black);
    t.text = "PAUSE";
    r.text(t);
    // The new text is still pending here, so readers see the whole former picture and never a
    // half-drawn one.
    EXPECT_EQ(r.texts(), (std::vector<std::string>{"COINS: 5"}));
    r.end();
    EXPECT_EQ(r.texts(), (std::vector<std::string>{"PAUSE"}));
    EXPECT_EQ(r.calls().size(), 1u);
    EXPECT_EQ(r.viewWidth(), 400);
    EXPECT_EQ(r.background(), rt::colours::black);
    EXPECT_EQ(r.pictures(), 2);

    r.begin(400, 240, rt::colours::black);
    r.end();
    EXPECT_TRUE(r.calls().empty()) << "an empty picture is a picture too";
}

TEST(RecordingUrlOpener, PassesOnlySafeAddresses) {
    rt::RecordingUrlOpener opener;
    EXPECT_TRUE(opener.open("https://example.com/more-games"));
    EXPECT_FALSE(opener.open("javascript:alert(1)"));
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    // The scheme is accepted elsewhere in this test; the space alone gets this address refused.
    EXPECT_FALSE(opener.open("https://example.com/a b"));
    EXPECT_TRUE(opener.open("http://example.org"));
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{"https://example.com/more-games", "http://example.org"}));
    EXPECT_EQ(opener.refused().size(), 3u);
}

TEST(NullDevice, RemembersTheSettings) {
    rt::NullDevice device;
    EXPECT_FALSE(device.powerSaving.has_value());
    EXPECT_FALSE(device.doubleTapEmulation.has_value());
    rt::Device& d = device;
    d.setPowerSaving(false);
    d.setDoubleTapEmulation(false);
    // An empty optional does not equal false, so this also proves that the call through the base
    // class reached the device and stored a value.
    EXPECT_EQ(device.powerSaving, false);
    EXPECT_EQ(device.doubleTapEmulation, false);
    d.setPowerSaving(true);
    EXPECT_EQ(device.powerSaving, true);
}

}  // namespace
