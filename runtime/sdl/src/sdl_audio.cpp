/*
 * Plays the game's sounds through one mix of its own, which SDL_mixer's music hook pulls on the
 * audio thread. Construction opens the device, builds the mix at the rate obtained, loads the
 * sounds and only then installs the hook. A sound that loaded is handed to the mix; one that did
 * not, or any sound without a device, is counted down in game frames instead, so isPlaying() still
 * answers sensibly. That countdown moves only in tick(), which is written for 60 calls a second.
 */
#include "runtime/sdl/sdl_audio.hpp"

#include "runtime/sdl/sound_mix.hpp"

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

struct SdlAudio::Impl {
    // Failed covers two cases: a load error, with its text in error, and no device at all, where
    // the text stays empty and nothing is reported.
    enum class State : signed char { Unknown, Ready, Failed };

    // Held by reference, so the manifest must outlive this object.
    const Manifest& assets;
    bool subsystem = false;  // SDL's audio subsystem was started here
    bool device = false;
    bool hooked = false;
    // The rate the device really opened at, which may differ from the one asked for; sounds at any
    // other rate are converted.
    int rate = 0;
    double gain = 1;
    bool suspended = false;

    // state, error and silentLeft run parallel to assets.sounds() and share its index.
    std::vector<State> state;
    std::vector<std::string> error;  // why a sound did not load
    std::unique_ptr<SoundMix> mix;   // with a device: every sound that plays
    std::set<std::string> reported;

    // Silent sounds (no device, or a sound whose file failed): frames left, -1 looping.
    std::vector<long> silentLeft;

    Impl(const Manifest& m, const Options& o) : assets(m) {
        const std::size_t n = assets.sounds().size();
        state.assign(n, State::Unknown);
        error.assign(n, "");
        silentLeft.assign(n, 0);
        if (o.openDevice) openDevice(o);
        // Needs the rate set by openDevice() and must exist before load(), which puts samples into
        // it.
        if (device) mix = std::make_unique<SoundMix>(rate, n);
        for (std::size_t i = 0; i < n; ++i) {
            try {
                // One bad sound does not stop the others: its message is kept and the loop goes
                // on.
                load(i);
            } catch (const AssetError& e) {
                error[i] = e.what();
            }
        }
        // Hooked last, so the audio thread first sees a mix that is already filled.
        if (device) {
            Mix_HookMusic(&Impl::mixAll, this);
            hooked = true;
        }
    }

    void openDevice(const Options& o) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "vesk: no sound (%s)\n", SDL_GetError());
            return;
        }
        subsystem = true;
        Mix_Init(MIX_INIT_OGG);
        // Exactly this format, whatever the device wants (SDL converts on the way out), so
        // every sound loads without conversion.
        if (Mix_OpenAudioDevice(o.frequency, AUDIO_S16SYS, 2, o.bufferFrames, nullptr, 0) != 0) {
            std::fprintf(stderr, "vesk: no sound (%s)\n", Mix_GetError());
            return;
        }
        int channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels != 2) {
            std::fprintf(stderr, "vesk: no sound (the mixer did not open in 16-bit stereo)\n");
            Mix_CloseAudio();
            return;
        }
        device = true;
        Mix_AllocateChannels(0);  // the game's own mix does all the mixing
        Mix_MasterVolume(MIX_MAX_VOLUME);
    }

    ~Impl() {
        if (device) {
            // Unhooked and closed before the members are destroyed, so the audio thread is done
            // with mix when it is freed.
            if (hooked) Mix_HookMusic(nullptr, nullptr);
            Mix_CloseAudio();
        }
        if (subsystem) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool validId(SoundId id) const { return id.valid() && static_cast<std::size_t>(id.index) < state.size(); }

    // Throws AssetError; the constructor keeps it for preload() and play().
    void load(std::size_t i) {
        const SoundInfo& info = assets.sounds()[i];
        // Set before anything can throw, so each early exit leaves the sound Failed; only a
        // finished load turns it Ready.
        state[i] = State::Failed;
        if (!std::filesystem::exists(info.file)) throw AssetError("sound " + info.name + ": file " + info.file + " is missing");
        if (!device) return;  // stays "Failed": counted in frames
        const std::string where = "sound " + info.name + " (" + info.file + ")";
        std::vector<unsigned char> bytes = readSoundFile(info.file);
        if (bytes.empty()) throw AssetError(where + ": cannot be read");
        // Music in Ogg form is streamed; if the mix refuses the stream, the file is decoded whole
        // below like any other sound.
        if (isOgg(bytes) && info.music && mix->setStream(i, bytes)) {
            state[i] = State::Ready;
            return;
        }
        Pcm pcm;
        std::string why;
        const bool decoded = isOgg(bytes) ? decodeOgg(bytes, pcm, why) : decodeWav(bytes, pcm, why);
        if (decoded && pcm.rate == rate)
            mix->setSamples(i, std::move(pcm.stereo));
        else
            loadConverting(i, info, where);
        state[i] = State::Ready;
    }

    // Another rate or format: SDL_mixer's loader converts it to the device's format. Its
    // converters can fail once for no reason of the file's, so a second try, said on stderr.
    void loadConverting(std::size_t i, const SoundInfo& info, const std::string& where) {
        Mix_Chunk* c = Mix_LoadWAV(info.file.c_str());
        if (!c) {
            const std::string first = Mix_GetError();
            c = Mix_LoadWAV(info.file.c_str());
            if (c) std::fprintf(stderr, "vesk: %s: loaded at the second try (first: %s)\n", where.c_str(), first.c_str());
        }
        if (!c) throw AssetError(where + ": cannot load: " + Mix_GetError());
        const auto* from = reinterpret_cast<const Sint16*>(c->abuf);
        // alen is in bytes, so 4000 bytes give 2000 samples, or 1000 stereo frames. They are
        // copied out before the chunk is freed.
        mix->setSamples(i, std::vector<std::int16_t>(from, from + c->alen / sizeof(Sint16)));
        Mix_FreeChunk(c);
    }

    // On the mixer's thread: the game's whole mix, straight into the output.
    static void SDLCALL mixAll(void* self, Uint8* stream, int len) {
        // len is in bytes and a stereo 16-bit frame takes 4, so 4096 bytes ask for 1024 frames.
        static_cast<Impl*>(self)->mix->render(reinterpret_cast<std::int16_t*>(stream), len / 4);
    }

    bool sounding(std::size_t i) {
        // insert().second is true only for a new message, so a broken sound played repeatedly is
        // reported once.
        if (state[i] == State::Failed && !error[i].empty() && reported.insert(error[i]).second)
            std::fprintf(stderr, "vesk: %s\n", error[i].c_str());
        return state[i] == State::Ready;
    }
};

SdlAudio::SdlAudio(const Manifest& assets) : SdlAudio(assets, Options{}) {}
SdlAudio::SdlAudio(const Manifest& assets, Options options) : impl_(std::make_unique<Impl>(assets, options)) {}
SdlAudio::~SdlAudio() = default;

bool SdlAudio::hasDevice() const { return impl_->device; }

bool SdlAudio::isLoaded(SoundId id) const {
    return impl_->validId(id) && impl_->state[static_cast<std::size_t>(id.index)] == Impl::State::Ready;
}

// Loads nothing itself: it throws the first error kept by the constructor.
void SdlAudio::preload() {
    for (const std::string& e : impl_->error)
        if (!e.empty()) throw AssetError(e);
}

void SdlAudio::play(SoundId id, bool loop) {
    Impl& m = *impl_;
    if (!m.validId(id)) return;
    auto i = static_cast<std::size_t>(id.index);
    if (m.sounding(i)) {
        m.mix->play(i, loop);
        return;
    }
    const SoundInfo& info = m.assets.sounds()[i];
    // Rounded up to whole frames, at least one: 0.51 s is 30.6, so 31. The 1e-9 keeps a product a
    // hair above 30 from becoming 31.
    long frames = loop ? -1 : std::max(1L, static_cast<long>(std::ceil(info.seconds * 60 - 1e-9)));
    long& left = m.silentLeft[i];
    // A silent loop stays at -1 until stop(), even if the sound is played again without looping.
    if (left != -1) left = frames == -1 ? -1 : std::max(left, frames);
}

void SdlAudio::stop(SoundId id) {
    Impl& m = *impl_;
    if (!m.validId(id)) return;
    auto i = static_cast<std::size_t>(id.index);
    m.silentLeft[i] = 0;
    if (m.mix) m.mix->stop(i);
}

bool SdlAudio::isPlaying(SoundId id) const {
    const Impl& m = *impl_;
    if (!m.validId(id)) return false;
    auto i = static_cast<std::size_t>(id.index);
    return m.silentLeft[i] != 0 || (m.mix && m.mix->playing(i));
}

void SdlAudio::setMasterGain(double gain) {
    // Infinite or NaN gains become 1; others are clamped, so 1.5 gives 1 and -0.2 gives 0.
    impl_->gain = std::isfinite(gain) ? std::clamp(gain, 0.0, 1.0) : 1.0;
    if (impl_->mix) impl_->mix->setGain(impl_->gain);
}

double SdlAudio::masterGain() const { return impl_->gain; }

void SdlAudio::suspend(bool on) {
    impl_->suspended = on;
    if (impl_->mix) impl_->mix->hold(on);
}

void SdlAudio::tick() {
    if (impl_->mix) impl_->mix->nextFrame();
    // While suspended the silent countdowns freeze, though the mix is still told of the frame.
    if (impl_->suspended) return;
    for (long& left : impl_->silentLeft)
        if (left > 0) --left;
}

}  // namespace rt
