/*
 * Turns WAV and Ogg Vorbis bytes held in memory into interleaved 16-bit stereo, and mixes sounds
 * into blocks of the same format. A sound is either a block of samples, which can sound several
 * times at once through voices, or a stream decoded piece by piece as it plays. render drives the
 * output: it sums streams and voices as floats, applies the gain, passes the sum through the
 * limiter and converts it back to 16 bits. The methods that touch the shared sounds and voices
 * take one mutex, so control calls and rendering may come from different threads. Nothing is
 * resampled, so sounds must already have the mix's rate.
 */
#include "runtime/sdl/sound_mix.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace rt {

// ---- decoding ---------------------------------------------------------------------------

std::vector<unsigned char> readSoundFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the same empty result as an empty file; isOgg and
    // decodeWav both refuse that by their size checks.
    if (!in) return {};
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isOgg(const std::vector<unsigned char>& b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

bool decodeWav(const std::vector<unsigned char>& b, Pcm& out, std::string& why) {
    // Both readers build little-endian values and check no bounds, so the caller must know the
    // bytes exist. Bytes 0x44 0xAC give 0xAC44, which is 44100.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(b[at] | b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return false;
    }
    unsigned channels = 0, bits = 0, format = 0;
    // The condition guarantees a whole 8-byte chunk header, so body is at most b.size() and the
    // subtraction in the size check below cannot wrap.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::size_t size = u32(at + 4), body = at + 8;
        if (size > b.size() - body) {
            why = "a chunk runs past the end of the file";
            return false;
        }
        // The 16 bytes asked for cover the last field read, the bit depth at body + 14. A shorter
        // chunk is stepped over like an unknown one.
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            format = u16(body);
            channels = u16(body + 2);
            out.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // If the data chunk comes before the format chunk, format is still 0 and the file is
            // refused here. The channel test also keeps the division below from dividing by zero.
            if (format != 1 || bits != 16 || (channels != 1 && channels != 2)) {
                why = "not 16-bit PCM in one or two channels";
                return false;
            }
            // Whole frames only: 10 bytes of stereo give 10 / 4 = 2 frames, and the 2 bytes left
            // over are dropped.
            const std::size_t frames = size / (2 * channels);
            out.stereo.resize(frames * 2);
            for (std::size_t i = 0; i < frames; ++i) {
                const std::size_t at0 = body + i * 2 * channels;
                out.stereo[2 * i] = static_cast<std::int16_t>(u16(at0));
                // With one channel the offset is 0, so the right side repeats the left; with two
                // it is 2 bytes, the second sample of the frame.
                out.stereo[2 * i + 1] = static_cast<std::int16_t>(u16(at0 + 2 * (channels - 1)));
            }
            return true;
        }
        // Chunks are padded to an even length that their size field leaves out: a size of 5 moves
        // on by 6 bytes.
        at = body + size + (size & 1);
    }
    why = "no sound data";
    return false;
}

namespace {

// Ogg Vorbis read from a file held in memory.
struct MemoryFile {
    // Not owned: the vector must outlive the decoder and stay at the same address.
    const std::vector<unsigned char>* bytes = nullptr;
    std::size_t pos = 0;
};

std::size_t readMemory(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    // seekMemory never lets pos go past the end, so this difference cannot wrap. At the end n is
    // 0, which the decoder takes as the end of the file.
    const std::size_t n = std::min(size * count, f->bytes->size() - f->pos);
    std::memcpy(ptr, f->bytes->data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    const auto size = static_cast<ogg_int64_t>(f->bytes->size());
    ogg_int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->pos) + offset : size + offset;
    // A refused seek leaves the position as it was. The end itself is allowed, since vorbisfile
    // seeks there to learn the length.
    if (to < 0 || to > size) return -1;
    f->pos = static_cast<std::size_t>(to);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

// There is no close callback, so ov_clear frees the decoder's own state and leaves the bytes to
// their owner.
const ov_callbacks kMemoryCallbacks = {readMemory, seekMemory, nullptr, tellMemory};

// Asks ov_read for samples in the machine's own byte order, so that its buffer can be read
// directly as 16-bit integers.
constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;

constexpr float kFullScale = 32768.0f;

}  // namespace

// Frames are appended to out.stereo, which is not cleared first. When damage is met halfway, the
// frames decoded before it stay there although the result is false.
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
    alignas(std::int16_t) char buf[4096];
    while (ok) {
        int section = 0;
        const long got = ov_read(&vf, buf, sizeof buf, kBigEndian, 2, 1, &section);
        // A hole is a gap in the data after which decoding can go on, so it is skipped and not
        // treated as a failure.
        if (got == OV_HOLE) continue;
        if (got < 0) {
            why = "damaged Ogg Vorbis data";
            ok = false;
        }
        // Zero is the normal end and leaves ok true; a negative result has already set ok to false
        // and the reason.
        if (got <= 0) break;
        const auto* in = reinterpret_cast<const std::int16_t*>(buf);
        for (long k = 0; k < got / (2 * channels); ++k) {
            out.stereo.push_back(in[k * channels]);
            out.stereo.push_back(in[k * channels + channels - 1]);
        }
    }
    ov_clear(&vf);
    return ok;
}

// ---- the limiter ------------------------------------------------------------------------

Limiter::Limiter(int rate, double ceiling)
    : lookahead_(std::max(1, static_cast<int>(std::lround(kLookahead * rate)))),
      ceiling_(ceiling),
      recover_(1 - std::exp(-1.0 / (kRelease * rate))),
      delay_(static_cast<std::size_t>(lookahead_) * 2, 0.0f),
      needs_(static_cast<std::size_t>(lookahead_) + 1),
      held_(static_cast<std::size_t>(lookahead_), 1.0),
      heldSum_(lookahead_) {}

// Works in place and delays the sound by the look-ahead; the first frames out are the silence the
// delay line starts with. All state carries over between calls, so a sound may be cut into blocks
// of any length.
void Limiter::process(float* stereo, int frames) {
    // Each frame needs the gain that brings its peak to the ceiling. The gain a frame leaves
    // with is the average of the last `lookahead` values of the least gain needed over the
    // window ahead of them: every one of those covers the frame going out, so their average
    // does too, and the average turns a sudden need into a ramp as long as the look-ahead.
    const auto L = static_cast<std::size_t>(lookahead_);
    for (int n = 0; n < frames; ++n) {
        float* f = stereo + 2 * n;
        const double peak = std::max(std::fabs(f[0]), std::fabs(f[1]));
        // With a ceiling of 0.9, a peak of 1.8 needs a gain of 0.5; a peak at or below the ceiling
        // needs none.
        const double need = peak > ceiling_ ? ceiling_ / peak : 1.0;
        const std::size_t cap = needs_.size();
        // The window is the current frame and the L before it. One frame enters per step, so at
        // most one entry can expire, and the L + 1 slots are always enough.
        if (needCount_ > 0 && needs_[needFront_].frame + L < at_) {  // out of the window
            needFront_ = (needFront_ + 1) % cap;
            --needCount_;
        }
        while (needCount_ > 0 && needs_[(needFront_ + needCount_ - 1) % cap].gain >= need) --needCount_;
        // Entries with a gain no lower than the new one were dropped just above: the new one
        // outlasts them, so they could never be the least again. Gains therefore rise from front
        // to back, and the front is the least. With 0.5 and 0.8 queued, a need of 0.7 leaves 0.5
        // and 0.7.
        needs_[(needFront_ + needCount_) % cap] = {at_, need};
        ++needCount_;
        const double least = needs_[needFront_].gain;
        // Drops to a lower need at once but climbs back by a fixed fraction of the distance to 1,
        // never above what the window allows.
        recovering_ = std::min(least, recovering_ + (1 - recovering_) * recover_);
        const std::size_t slot = at_ % L;
        heldSum_ += recovering_ - held_[slot];
        held_[slot] = recovering_;
        if (slot == L - 1) {  // keep the running sum from drifting
            heldSum_ = 0;
            for (double h : held_) heldSum_ += h;
        }
        // Rounding in the running sum could put the average slightly above 1, which would amplify.
        lastGain_ = std::min(1.0, heldSum_ / static_cast<double>(L));
        float* out = delay_.data() + 2 * slot;
        // The new frame is saved before the one from L frames ago overwrites it, then takes that
        // frame's place in the delay line.
        const float l = f[0], r = f[1];
        f[0] = static_cast<float>(out[0] * lastGain_);
        f[1] = static_cast<float>(out[1] * lastGain_);
        out[0] = l;
        out[1] = r;
        ++at_;
    }
}

// ---- the mix ----------------------------------------------------------------------------

struct SoundMix::Stream {
    // vf reads through file, and file points at bytes, so a Stream must not move once opened;
    // SoundMix keeps each behind a unique_ptr.
    std::vector<unsigned char> bytes;
    MemoryFile file;
    OggVorbis_File vf{};
    int channels = 0;
    bool opened = false;
    bool playing = false, loop = false, restart = false;

    ~Stream() {
        if (opened) ov_clear(&vf);
    }

    // Adds the next frames of the music into acc; a loop runs from its end to its first sample.
    void mixInto(float* acc, int frames) {
        // play only sets the flag; the rewind happens here, at the next mix.
        if (restart) {
            ov_pcm_seek(&vf, 0);
            restart = false;
        }
        int done = 0, emptyReads = 0;
        alignas(std::int16_t) char buf[4096];
        while (done < frames) {
            // Never asks for more than the rest of the block: 100 stereo frames left make 400
            // bytes, so the sums below stay inside acc.
            const int want = std::min(static_cast<int>(sizeof buf), (frames - done) * 2 * channels);
            int section = 0;
            const long got = ov_read(&vf, buf, want, kBigEndian, 2, 1, &section);
            if (got == OV_HOLE) continue;
            // A looping stream may read nothing once, at its end, and is then rewound. A second
            // empty read in a row means it has no samples at all, and stopping here avoids an
            // endless loop.
            if (got < 0 || (got == 0 && (!loop || ++emptyReads > 1))) {
                playing = false;
                return;
            }
            if (got == 0) {
                ov_pcm_seek(&vf, 0);
                continue;
            }
            emptyReads = 0;
            const auto* in = reinterpret_cast<const std::int16_t*>(buf);
            const int n = static_cast<int>(got) / (2 * channels);
            for (int k = 0; k < n; ++k) {
                float* o = acc + 2 * (done + k);
                o[0] += in[k * channels] / kFullScale;
                o[1] += in[k * channels + channels - 1] / kFullScale;
            }
            done += n;
        }
    }
};

// The three per-sound lists get the same length and keep it, so one bounds check serves for all of
// them.
SoundMix::SoundMix(int rate, std::size_t sounds, Options options)
    : rate_(rate), options_(options), samples_(sounds), streams_(sounds), startedThisFrame_(sounds, 0), limiter_(rate) {}

// Defined here because destroying the streams needs the full definition of Stream.
SoundMix::~SoundMix() = default;

// Voices already playing this sound go on from their position in the new samples; mixInto drops
// them if that lies past the new end.
void SoundMix::setSamples(std::size_t sound, std::vector<std::int16_t> stereo) {
    std::lock_guard<std::mutex> g(lock_);
    if (sound < samples_.size()) samples_[sound] = std::move(stereo);
}

// Takes the bytes only on success. On failure the caller has them back and can decode them some
// other way. The file is opened before the lock is taken, so rendering does not wait for it.
bool SoundMix::setStream(std::size_t sound, std::vector<unsigned char>& bytes) {
    if (sound >= streams_.size()) return false;
    auto s = std::make_unique<Stream>();
    s->bytes = std::move(bytes);
    s->file = MemoryFile{&s->bytes, 0};
    if (ov_open_callbacks(&s->file, &s->vf, nullptr, 0, kMemoryCallbacks) == 0) {
        s->opened = true;
        const vorbis_info* vi = ov_info(&s->vf, -1);
        if (static_cast<int>(vi->rate) == rate_ && (vi->channels == 1 || vi->channels == 2)) {
            s->channels = vi->channels;
            std::lock_guard<std::mutex> g(lock_);
            streams_[sound] = std::move(s);
            return true;
        }
    }
    bytes = std::move(s->bytes);
    return false;
}

bool SoundMix::has(std::size_t sound) const {
    std::lock_guard<std::mutex> g(lock_);
    return sound < samples_.size() && (streams_[sound] || !samples_[sound].empty());
}

void SoundMix::play(std::size_t sound, bool loop) {
    std::lock_guard<std::mutex> g(lock_);
    // With oncePerFrame, a second start of the same sound is ignored until nextFrame or stop
    // clears its mark.
    if (sound >= samples_.size() || (options_.oncePerFrame && startedThisFrame_[sound])) return;
    startedThisFrame_[sound] = 1;
    if (Stream* s = streams_[sound].get()) {
        s->playing = true;
        s->loop = loop;
        // A stream has one position, so playing it again starts it over, whereas samples get
        // another voice that overlaps the earlier ones.
        s->restart = true;
        return;
    }
    if (samples_[sound].empty()) return;
    // Voices stand in the order they were started, so the one given up is the oldest.
    if (voices_.size() >= static_cast<std::size_t>(kMostVoices)) voices_.erase(voices_.begin());
    voices_.push_back({sound, 0, loop});
}

void SoundMix::stop(std::size_t sound) {
    std::lock_guard<std::mutex> g(lock_);
    if (sound >= samples_.size()) return;
    startedThisFrame_[sound] = 0;  // stopped, it may be started again in the same frame
    if (Stream* s = streams_[sound].get()) s->playing = false;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.sound == sound; }),
                  voices_.end());
}

bool SoundMix::playing(std::size_t sound) const {
    std::lock_guard<std::mutex> g(lock_);
    if (sound >= samples_.size()) return false;
    if (const Stream* s = streams_[sound].get()) return s->playing;
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.sound == sound; });
}

void SoundMix::nextFrame() {
    std::lock_guard<std::mutex> g(lock_);
    std::fill(startedThisFrame_.begin(), startedThisFrame_.end(), 0);
}

void SoundMix::setGain(double gain) {
    std::lock_guard<std::mutex> g(lock_);
    // clamp would let a NaN through into every sample, so a gain that is not finite becomes 1.
    // Otherwise 1.5 becomes 1 and -0.2 becomes 0.
    gain_ = std::isfinite(gain) ? std::clamp(gain, 0.0, 1.0) : 1.0;
}

void SoundMix::hold(bool on) {
    std::lock_guard<std::mutex> g(lock_);
    held_ = on;
}

// The caller must hold lock_.
void SoundMix::mixInto(float* acc, int frames) {
    std::fill(acc, acc + 2 * frames, 0.0f);
    // While held the block is silent and no position advances, so everything later resumes where
    // it was.
    if (held_) return;
    for (auto& s : streams_)
        if (s && s->playing) s->mixInto(acc, frames);
    for (Voice& v : voices_) {
        const std::vector<std::int16_t>& pcm = samples_[v.sound];
        const std::size_t length = pcm.size() / 2;
        for (int k = 0; k < frames && v.pos < length; ++k) {
            acc[2 * k] += pcm[2 * v.pos] / kFullScale;
            acc[2 * k + 1] += pcm[2 * v.pos + 1] / kFullScale;
            // Wraps within the block: a looping sound of 3 frames plays 0, 1, 2, 0 without a gap.
            if (++v.pos == length && v.loop) v.pos = 0;
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.pos >= samples_[v.sound].size() / 2; }),
                  voices_.end());
    const auto gain = static_cast<float>(gain_);
    if (gain != 1.0f)
        for (int i = 0; i < 2 * frames; ++i) acc[i] *= gain;
}

void SoundMix::render(std::int16_t* out, int frames) {
    std::lock_guard<std::mutex> g(lock_);
    acc_.resize(static_cast<std::size_t>(frames) * 2);
    mixInto(acc_.data(), frames);
    // Skipped while held, so the frames in the limiter's delay line wait for the resume.
    if (!held_ && options_.limit) limiter_.process(acc_.data(), frames);
    // Full scale of 1.0 would become 32768, one more than 16 bits can hold, hence the clamp before
    // the conversion.
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(acc_[i] * kFullScale, -32768.0f, 32767.0f)));
}

}  // namespace rt
