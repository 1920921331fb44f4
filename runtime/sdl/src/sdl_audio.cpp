#include "runtime/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace rt {

namespace {

constexpr int kMusicChannels = 4;  // channels 0..3: music in WAV only
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 128;

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isOgg(const std::vector<unsigned char>& b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

// Samples in the mixer's layout: interleaved stereo, 16 bits, at `rate`.
struct Pcm {
    int rate = 0;
    std::vector<Sint16> stereo;
};

// A 16-bit PCM WAV, mono or stereo. False (with why) for anything else.
bool decodeWav(const std::vector<unsigned char>& b, Pcm& out, std::string& why) {
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(b[at] | b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return false;
    }
    unsigned channels = 0, bits = 0, format = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::size_t size = u32(at + 4), body = at + 8;
        if (size > b.size() - body) {
            why = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            format = u16(body);
            channels = u16(body + 2);
            out.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (format != 1 || bits != 16 || (channels != 1 && channels != 2)) {
                why = "not 16-bit PCM in one or two channels";
                return false;
            }
            const std::size_t frames = size / (2 * channels);
            out.stereo.resize(frames * 2);
            for (std::size_t i = 0; i < frames; ++i) {
                const std::size_t at0 = body + i * 2 * channels;
                out.stereo[2 * i] = static_cast<Sint16>(u16(at0));
                out.stereo[2 * i + 1] = static_cast<Sint16>(u16(at0 + 2 * (channels - 1)));
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    why = "no sound data";
    return false;
}

// Ogg Vorbis read from a file held in memory.
struct MemoryFile {
    const std::vector<unsigned char>* bytes = nullptr;
    std::size_t pos = 0;
};

std::size_t readMemory(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    const std::size_t n = std::min(size * count, f->bytes->size() - f->pos);
    std::memcpy(ptr, f->bytes->data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    const auto size = static_cast<ogg_int64_t>(f->bytes->size());
    ogg_int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->pos) + offset : size + offset;
    if (to < 0 || to > size) return -1;
    f->pos = static_cast<std::size_t>(to);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

const ov_callbacks kMemoryCallbacks = {readMemory, seekMemory, nullptr, tellMemory};

constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;

// A whole Ogg Vorbis file, decoded (an effect in Ogg).
bool decodeOgg(const std::vector<unsigned char>& bytes, Pcm& out, std::string& why) {
    MemoryFile file{&bytes, 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, kMemoryCallbacks) != 0) {
        why = "not a readable Ogg Vorbis file";
        return false;
    }
    const vorbis_info* vi = ov_info(&vf, -1);
    const int channels = vi->channels;
    out.rate = static_cast<int>(vi->rate);
    bool ok = channels == 1 || channels == 2;
    if (!ok) why = "not one or two channels";
    alignas(Sint16) char buf[4096];
    while (ok) {
        int section = 0;
        const long got = ov_read(&vf, buf, sizeof buf, kBigEndian, 2, 1, &section);
        if (got == OV_HOLE) continue;
        if (got < 0) {
            why = "damaged Ogg Vorbis data";
            ok = false;
        }
        if (got <= 0) break;
        const auto* in = reinterpret_cast<const Sint16*>(buf);
        for (long k = 0; k < got / (2 * channels); ++k) {
            out.stereo.push_back(in[k * channels]);
            out.stereo.push_back(in[k * channels + channels - 1]);
        }
    }
    ov_clear(&vf);
    return ok;
}

// Music in Ogg Vorbis: the file kept in memory, decoded as it plays.
struct MusicStream {
    std::vector<unsigned char> bytes;
    MemoryFile file;
    OggVorbis_File vf{};
    int channels = 0;
    bool opened = false;
    // Guarded by the audio's stream lock.
    bool playing = false, loop = false, restart = false;

    ~MusicStream() {
        if (opened) ov_clear(&vf);
    }
};

Sint16 clip(int v) { return static_cast<Sint16>(std::clamp(v, -32768, 32767)); }

}  // namespace

struct SdlAudio::Impl {
    enum class State : signed char { Unknown, Ready, Failed, Absent };

    const Manifest& assets;
    bool subsystem = false;  // SDL's audio subsystem was started here
    bool device = false;
    bool hooked = false;
    int rate = 0;
    double gain = 1;
    std::atomic<int> streamVolume{MIX_MAX_VOLUME};
    std::atomic<bool> suspended{false};  // the streams hold their place, the channels are paused

    std::vector<State> state;
    std::vector<std::string> error;            // why a sound did not load
    std::vector<Mix_Chunk*> chunks;
    std::vector<std::vector<Sint16>> samples;  // what the chunks made here point into
    std::vector<std::unique_ptr<MusicStream>> streams;
    mutable std::mutex streamLock;
    std::vector<int> channelSound;  // which sound each channel played last (-1 none)
    std::set<std::string> reported;

    // Silent sounds (no device, or a sound whose file failed): frames left, -1 looping.
    std::vector<long> silentLeft;
    FileArrived fileArrived;
    std::uint64_t absentPlays = 0;

    Impl(const Manifest& m, const Options& o, FileArrived arrived) : assets(m), fileArrived(std::move(arrived)) {
        const std::size_t n = assets.sounds().size();
        state.assign(n, State::Unknown);
        error.assign(n, "");
        chunks.assign(n, nullptr);
        samples.resize(n);
        streams.resize(n);
        silentLeft.assign(n, 0);
        if (o.openDevice) openDevice(o);
        for (std::size_t i = 0; i < n; ++i) {
            if (fileArrived && !fileArrived(assets.sounds()[i].file)) {
                state[i] = State::Absent;
                continue;
            }
            try {
                load(i);
            } catch (const AssetError& e) {
                error[i] = e.what();
            }
        }
        if (device) {
            Mix_HookMusic(&Impl::mixStreams, this);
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
        int got = Mix_AllocateChannels(kFirstChannels);
        channelSound.assign(static_cast<std::size_t>(got), -1);
        Mix_ReserveChannels(kMusicChannels);
        Mix_MasterVolume(MIX_MAX_VOLUME);
    }

    ~Impl() {
        if (device) {
            if (hooked) Mix_HookMusic(nullptr, nullptr);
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

    // Throws AssetError; the constructor keeps it for preload() and play().
    void load(std::size_t i) {
        const SoundInfo& info = assets.sounds()[i];
        state[i] = State::Failed;
        if (!std::filesystem::exists(info.file)) throw AssetError("sound " + info.name + ": file " + info.file + " is missing");
        if (!device) return;  // stays "Failed": counted in frames
        const std::string where = "sound " + info.name + " (" + info.file + ")";
        std::vector<unsigned char> bytes = readBytes(info.file);
        if (bytes.empty()) throw AssetError(where + ": cannot be read");
        if (isOgg(bytes) && info.music && openStream(i, bytes)) {
            state[i] = State::Ready;
            return;
        }
        Pcm pcm;
        std::string why;
        const bool decoded = isOgg(bytes) ? decodeOgg(bytes, pcm, why) : decodeWav(bytes, pcm, why);
        if (decoded && pcm.rate == rate) {
            samples[i] = std::move(pcm.stereo);
            chunks[i] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples[i].data()),
                                          static_cast<Uint32>(samples[i].size() * sizeof(Sint16)));
        } else {
            chunks[i] = loadConverting(info, where);
        }
        if (!chunks[i]) throw AssetError(where + ": cannot load: " + Mix_GetError());
        state[i] = State::Ready;
    }

    // Another rate or format: SDL_mixer's loader converts it. Its converters can fail once
    // for no reason of the file's, so a second try, said on stderr.
    Mix_Chunk* loadConverting(const SoundInfo& info, const std::string& where) {
        Mix_Chunk* c = Mix_LoadWAV(info.file.c_str());
        if (c) return c;
        const std::string first = Mix_GetError();
        c = Mix_LoadWAV(info.file.c_str());
        if (c) std::fprintf(stderr, "vesk: %s: loaded at the second try (first: %s)\n", where.c_str(), first.c_str());
        return c;
    }

    // False (the bytes left as they were) when the file is not Vorbis at the mixer's rate.
    bool openStream(std::size_t i, std::vector<unsigned char>& bytes) {
        auto s = std::make_unique<MusicStream>();
        s->bytes = std::move(bytes);
        s->file = MemoryFile{&s->bytes, 0};
        if (ov_open_callbacks(&s->file, &s->vf, nullptr, 0, kMemoryCallbacks) == 0) {
            s->opened = true;
            const vorbis_info* vi = ov_info(&s->vf, -1);
            if (static_cast<int>(vi->rate) == rate && (vi->channels == 1 || vi->channels == 2)) {
                s->channels = vi->channels;
                streams[i] = std::move(s);
                return true;
            }
        }
        bytes = std::move(s->bytes);
        return false;
    }

    // On the mixer's thread, before the channels are mixed in: every playing music stream,
    // decoded straight into the output; a loop runs from its end back to its first sample.
    static void SDLCALL mixStreams(void* self, Uint8* stream, int len) {
        auto* m = static_cast<Impl*>(self);
        auto* out = reinterpret_cast<Sint16*>(stream);
        const int frames = len / 4;
        const int volume = m->streamVolume.load();
        if (m->suspended.load()) return;
        std::lock_guard<std::mutex> lock(m->streamLock);
        for (auto& sp : m->streams) {
            if (!sp || !sp->playing) continue;
            MusicStream& s = *sp;
            if (s.restart) {
                ov_pcm_seek(&s.vf, 0);
                s.restart = false;
            }
            int done = 0, emptyReads = 0;
            alignas(Sint16) char buf[4096];
            while (done < frames) {
                const int want = std::min(static_cast<int>(sizeof buf), (frames - done) * 2 * s.channels);
                int section = 0;
                const long got = ov_read(&s.vf, buf, want, kBigEndian, 2, 1, &section);
                if (got == OV_HOLE) continue;
                if (got < 0 || (got == 0 && (!s.loop || ++emptyReads > 1))) {
                    s.playing = false;
                    break;
                }
                if (got == 0) {
                    ov_pcm_seek(&s.vf, 0);
                    continue;
                }
                emptyReads = 0;
                const auto* in = reinterpret_cast<const Sint16*>(buf);
                const int n = static_cast<int>(got) / (2 * s.channels);
                for (int k = 0; k < n; ++k) {
                    Sint16* o = out + 2 * (done + k);
                    o[0] = clip(o[0] + in[k * s.channels] * volume / MIX_MAX_VOLUME);
                    o[1] = clip(o[1] + in[k * s.channels + s.channels - 1] * volume / MIX_MAX_VOLUME);
                }
                done += n;
            }
        }
    }

    Mix_Chunk* chunkFor(std::size_t i) {
        if (state[i] == State::Failed && !error[i].empty() && reported.insert(error[i]).second)
            std::fprintf(stderr, "vesk: %s\n", error[i].c_str());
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
SdlAudio::SdlAudio(const Manifest& assets, Options options) : impl_(std::make_unique<Impl>(assets, options, nullptr)) {}
SdlAudio::SdlAudio(const Manifest& assets, Options options, FileArrived fileArrived)
    : impl_(std::make_unique<Impl>(assets, options, std::move(fileArrived))) {}
SdlAudio::~SdlAudio() = default;

bool SdlAudio::hasDevice() const { return impl_->device; }

bool SdlAudio::isLoaded(SoundId id) const {
    return impl_->validId(id) && impl_->state[static_cast<std::size_t>(id.index)] == Impl::State::Ready;
}

void SdlAudio::preload() {
    for (const std::string& e : impl_->error)
        if (!e.empty()) throw AssetError(e);
}

void SdlAudio::play(SoundId id, bool loop) {
    Impl& m = *impl_;
    if (!m.validId(id)) return;
    auto i = static_cast<std::size_t>(id.index);
    if (MusicStream* s = m.streams[i].get()) {
        std::lock_guard<std::mutex> lock(m.streamLock);
        s->playing = true;
        s->loop = loop;
        s->restart = true;
        return;
    }
    Mix_Chunk* c = m.chunkFor(i);
    if (!c) {
        if (m.state[i] == Impl::State::Absent && !loop) ++m.absentPlays;
        const SoundInfo& info = m.assets.sounds()[i];
        long frames = loop ? -1 : std::max(1L, static_cast<long>(std::ceil(info.seconds * 60 - 1e-9)));
        long& left = m.silentLeft[i];
        if (left != -1) left = frames == -1 ? -1 : std::max(left, frames);
        return;
    }
    int ch = m.assets.sounds()[i].music ? Mix_PlayChannel(m.freeMusicChannel(), c, loop ? -1 : 0)
                                        : m.playEffect(c, loop ? -1 : 0);
    if (ch >= 0 && static_cast<std::size_t>(ch) < m.channelSound.size()) m.channelSound[static_cast<std::size_t>(ch)] = id.index;
    if (ch >= 0 && m.suspended) Mix_Pause(ch);  // it waits for the game to come back
}

void SdlAudio::loadArrived() {
    Impl& m = *impl_;
    for (std::size_t i = 0; i < m.state.size(); ++i) {
        if (m.state[i] != Impl::State::Absent || (m.fileArrived && !m.fileArrived(m.assets.sounds()[i].file))) continue;
        try {
            m.load(i);
        } catch (const AssetError& e) {
            m.error[i] = e.what();
        }
        if (m.state[i] == Impl::State::Ready && m.silentLeft[i] == -1) {
            m.silentLeft[i] = 0;
            play(SoundId{static_cast<int>(i)}, true);
        }
    }
}

std::uint64_t SdlAudio::absentPlays() const { return impl_->absentPlays; }

void SdlAudio::stop(SoundId id) {
    Impl& m = *impl_;
    if (!m.validId(id)) return;
    auto i = static_cast<std::size_t>(id.index);
    m.silentLeft[i] = 0;
    if (MusicStream* s = m.streams[i].get()) {
        std::lock_guard<std::mutex> lock(m.streamLock);
        s->playing = false;
        return;
    }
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
    auto i = static_cast<std::size_t>(id.index);
    if (const MusicStream* s = m.streams[i].get()) {
        std::lock_guard<std::mutex> lock(m.streamLock);
        return s->playing;
    }
    return m.silentLeft[i] != 0 || m.chunkPlaying(id.index);
}

void SdlAudio::setMasterGain(double gain) {
    impl_->gain = std::isfinite(gain) ? std::clamp(gain, 0.0, 1.0) : 1.0;
    const int volume = static_cast<int>(std::lround(impl_->gain * MIX_MAX_VOLUME));
    impl_->streamVolume = volume;
    if (impl_->device) Mix_MasterVolume(volume);
}

double SdlAudio::masterGain() const { return impl_->gain; }

void SdlAudio::suspend(bool on) {
    if (impl_->suspended.exchange(on) == on || !impl_->device) return;
    if (on)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void SdlAudio::tick() {
    if (impl_->suspended) return;
    for (long& left : impl_->silentLeft)
        if (left > 0) --left;
}

}  // namespace rt
