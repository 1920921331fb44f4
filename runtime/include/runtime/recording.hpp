// Services that record what the game asked of them instead of making sound, pictures or
// browser windows: for tests and the headless simulator.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/renderer.hpp"
#include "runtime/services.hpp"

namespace rt {

// Audio that plays nothing but knows, from each sound's length in the manifest, whether it
// would still be playing: one tick() is one frame at 60 frames per second. A looped sound
// plays until it is stopped. Playing a sound that is already playing starts it again (both
// plays overlap, as on a mixer).
class RecordingAudio : public Audio {
public:
    static constexpr int kFramesPerSecond = 60;

    struct Event {
        enum class Type { Play, Stop };
        Type type = Type::Play;
        SoundId id;
        bool loop = false;
        long long frame = 0;  // tick() calls before the event
    };

    // The manifest must outlive the audio.
    explicit RecordingAudio(const Manifest& manifest);

    void play(SoundId id, bool loop) override;
    void stop(SoundId id) override;
    bool isPlaying(SoundId id) const override;
    void setMasterGain(double gain) override;
    double masterGain() const override { return gain_; }
    // While suspended the sounds hold: their frames do not run down.
    void suspend(bool on) override { suspended_ = on; }
    bool suspended() const { return suspended_; }
    void tick() override;

    // Sounds started since the last tick(), in order (whether looped is in the log).
    const std::vector<SoundId>& startedThisFrame() const { return startedThisFrame_; }
    // Their names, for readable test expectations.
    std::vector<std::string> startedNamesThisFrame() const;
    // Every play and stop since construction.
    const std::vector<Event>& log() const { return log_; }
    // How many times the sound was started in all.
    int timesPlayed(SoundId id) const;
    long long frame() const { return frame_; }

private:
    struct Voice {
        long long framesLeft = 0;  // frames of the longest play still sounding
        bool looping = false;
    };
    bool known(SoundId id) const;
    long long framesOf(SoundId id) const;

    const Manifest& manifest_;
    std::vector<Voice> voices_;  // one per sound of the manifest
    std::vector<SoundId> startedThisFrame_;
    std::vector<Event> log_;
    double gain_ = 1;
    bool suspended_ = false;
    long long frame_ = 0;
};

// Draws nothing.
class NullRenderer : public Renderer {
public:
    void begin(int, int, Colour) override {}
    void sprite(const SpriteDraw&) override {}
    void rect(const Box&, Colour, double, bool) override {}
    void text(const TextDraw&) override {}
    void end() override {}
};

// Keeps the draw calls of the last finished picture.
class RecordingRenderer : public Renderer {
public:
    struct DrawCall {
        enum class Type { Sprite, Rect, Text };
        Type type = Type::Sprite;
        SpriteDraw sprite;  // Type::Sprite
        TextDraw text;      // Type::Text
        Box box;            // Type::Rect
        Colour colour;      // Type::Rect
        double alpha = 1;   // Type::Rect
        bool outline = false;  // Type::Rect
    };

    void begin(int viewW, int viewH, Colour background) override;
    void sprite(const SpriteDraw& d) override;
    void rect(const Box& box, Colour colour, double alpha, bool outline) override;
    void text(const TextDraw& d) override;
    void end() override;

    // The last picture that reached end(), in drawing order.
    const std::vector<DrawCall>& calls() const { return last_; }
    // The picture being drawn, between begin() and end().
    const std::vector<DrawCall>& pending() const { return current_; }
    std::vector<DrawCall> callsOfType(DrawCall::Type type) const;
    // The texts of the last picture's text calls, in drawing order.
    std::vector<std::string> texts() const;
    int viewWidth() const { return lastW_; }
    int viewHeight() const { return lastH_; }
    Colour background() const { return lastBackground_; }
    long long pictures() const { return pictures_; }

private:
    std::vector<DrawCall> current_, last_;
    int curW_ = 0, curH_ = 0, lastW_ = 0, lastH_ = 0;
    Colour curBackground_, lastBackground_;
    long long pictures_ = 0;
};

// Opens nothing; logs the addresses it would have handed to the browser.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& refused() const { return refused_; }

private:
    std::vector<std::string> opened_, refused_;
};

// A device that only remembers the settings it was given (empty until set).
class NullDevice : public Device {
public:
    void setPowerSaving(bool on) override { powerSaving = on; }
    void setDoubleTapEmulation(bool on) override { doubleTapEmulation = on; }

    std::optional<bool> powerSaving;
    std::optional<bool> doubleTapEmulation;
};

}  // namespace rt
