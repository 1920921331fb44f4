#include "runtime/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace rt {

namespace {
constexpr int kMusicChannels = 4;  // channels 0..3: music only
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 128;
}  // namespace

struct SdlAudio::Impl {
    enum class State : signed char { Unknown, Ready, Failed };

    const Manifest& assets;
    bool subsystem = false;  // SDL's audio subsystem was started here
    bool device = false;
    double gain = 1;

    std::vector<State> state;
    std::vector<Mix_Chunk*> chunks;
    std::vector<int> channelSound;  // which sound each channel played last (-1 none)
    std::set<std::string> reported;

    // Silent sounds (no device, or a sound whose file failed): frames left, -1 looping.
    std::vector<long> silentLeft;

    Impl(const Manifest& m, const Options& o) : assets(m) {
        std::size_t n = assets.sounds().size();
        state.assign(n, State::Unknown);
        chunks.assign(n, nullptr);
        silentLeft.assign(n, 0);
        if (!o.openDevice) return;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "vesk: no sound (%s)\n", SDL_GetError());
            return;
        }
        subsystem = true;
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(o.frequency, MIX_DEFAULT_FORMAT, 2, o.bufferFrames) != 0) {
            std::fprintf(stderr, "vesk: no sound (%s)\n", Mix_GetError());
            return;
        }
        device = true;
        int got = Mix_AllocateChannels(kFirstChannels);
        channelSound.assign(static_cast<std::size_t>(got), -1);
        Mix_ReserveChannels(kMusicChannels);
        Mix_MasterVolume(MIX_MAX_VOLUME);
    }

    ~Impl() {
        if (device) {
            Mix_HaltChannel(-1);
            for (Mix_Chunk* c : chunks)
                if (c) Mix_FreeChunk(c);
            Mix_CloseAudio();
        }
        if (subsystem) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool validId(SoundId id) const { return id.valid() && static_cast<std::size_t>(id.index) < state.size(); }

    // Throws AssetError; play() catches it.
    void load(std::size_t i) {
        const SoundInfo& info = assets.sounds()[i];
        state[i] = State::Failed;
        if (!std::filesystem::exists(info.file)) throw AssetError("sound " + info.name + ": file " + info.file + " is missing");
        if (!device) return;  // stays "Failed": counted in frames
        Mix_Chunk* c = Mix_LoadWAV(info.file.c_str());
        if (!c) throw AssetError("sound " + info.name + " (" + info.file + "): cannot load: " + Mix_GetError());
        chunks[i] = c;
        state[i] = State::Ready;
    }

    Mix_Chunk* chunkFor(SoundId id) {
        auto i = static_cast<std::size_t>(id.index);
        if (state[i] == State::Unknown) {
            try {
                load(i);
            } catch (const AssetError& e) {
                if (reported.insert(e.what()).second) std::fprintf(stderr, "vesk: %s\n", e.what());
            }
        }
        return state[i] == State::Ready ? chunks[i] : nullptr;
    }

    int freeMusicChannel() const {
        for (int ch = 0; ch < kMusicChannels; ++ch)
            if (!Mix_Playing(ch)) return ch;
        return 0;  // all four busy: the oldest use of channel 0 gives way
    }

    int playEffect(Mix_Chunk* c, int loops) {
        int ch = Mix_PlayChannel(-1, c, loops);
        if (ch < 0 && static_cast<int>(channelSound.size()) < kMaxChannels) {
            int got = Mix_AllocateChannels(static_cast<int>(channelSound.size()) + 16);
            channelSound.resize(static_cast<std::size_t>(got), -1);
            ch = Mix_PlayChannel(-1, c, loops);
        }
        return ch;
    }

    bool chunkPlaying(int id) const {
        for (std::size_t ch = 0; ch < channelSound.size(); ++ch)
            if (channelSound[ch] == id && Mix_Playing(static_cast<int>(ch))) return true;
        return false;
    }
};

SdlAudio::SdlAudio(const Manifest& assets) : SdlAudio(assets, Options{}) {}
SdlAudio::SdlAudio(const Manifest& assets, Options options) : impl_(std::make_unique<Impl>(assets, options)) {}
SdlAudio::~SdlAudio() = default;

bool SdlAudio::hasDevice() const { return impl_->device; }

void SdlAudio::preload() {
    for (std::size_t i = 0; i < impl_->state.size(); ++i)
        if (impl_->state[i] == Impl::State::Unknown) impl_->load(i);
}

void SdlAudio::play(SoundId id, bool loop) {
    Impl& m = *impl_;
    if (!m.validId(id)) return;
    auto i = static_cast<std::size_t>(id.index);
    Mix_Chunk* c = m.chunkFor(id);
    if (!c) {
        const SoundInfo& info = m.assets.sounds()[i];
        long frames = loop ? -1 : std::max(1L, static_cast<long>(std::ceil(info.seconds * 60 - 1e-9)));
        long& left = m.silentLeft[i];
        if (left != -1) left = frames == -1 ? -1 : std::max(left, frames);
        return;
    }
    int ch = m.assets.sounds()[i].music ? Mix_PlayChannel(m.freeMusicChannel(), c, loop ? -1 : 0)
                                        : m.playEffect(c, loop ? -1 : 0);
    if (ch >= 0 && static_cast<std::size_t>(ch) < m.channelSound.size()) m.channelSound[static_cast<std::size_t>(ch)] = id.index;
}

void SdlAudio::stop(SoundId id) {
    Impl& m = *impl_;
    if (!m.validId(id)) return;
    m.silentLeft[static_cast<std::size_t>(id.index)] = 0;
    for (std::size_t ch = 0; ch < m.channelSound.size(); ++ch) {
        if (m.channelSound[ch] == id.index) {
            Mix_HaltChannel(static_cast<int>(ch));
            m.channelSound[ch] = -1;
        }
    }
}

bool SdlAudio::isPlaying(SoundId id) const {
    const Impl& m = *impl_;
    if (!m.validId(id)) return false;
    return m.silentLeft[static_cast<std::size_t>(id.index)] != 0 || m.chunkPlaying(id.index);
}

void SdlAudio::setMasterGain(double gain) {
    impl_->gain = std::isfinite(gain) ? std::clamp(gain, 0.0, 1.0) : 1.0;
    if (impl_->device) Mix_MasterVolume(static_cast<int>(std::lround(impl_->gain * MIX_MAX_VOLUME)));
}

double SdlAudio::masterGain() const { return impl_->gain; }

void SdlAudio::tick() {
    for (long& left : impl_->silentLeft)
        if (left > 0) --left;
}

}  // namespace rt
