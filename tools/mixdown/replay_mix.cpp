/*
 * Turns an input script into sound in two steps that share nothing but a ReplaySounds. First the
 * game is run on the script and its audio log of starts and stops is taken; then that log is
 * played into a mixer one game frame at a time, while peak and clipping are measured on the
 * rendered samples. The samples can be collected on the way and handed to the WAV writer, which
 * expects the same rate and interleaved stereo layout.
 */
#include "mixdown/replay_mix.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "runtime/sdl/sound_mix.hpp"

namespace vtools {

ReplaySounds replaySounds(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                          const std::vector<rt::ScriptEvent>& script) {
    Session s(data, rooms, level);
    rt::World& w = s.world();
    // A script whose last event is at frame 600 runs for at most 1800 frames, an empty one for
    // 1200.
    const long long limit = (script.empty() ? 0 : script.back().frame) + 1200;
    std::size_t e = 0;
    ReplaySounds out;
    for (long long f = 0; f < limit; ++f) {
        // Relies on the script being in frame order. An event whose frame has already passed is
        // stepped over without being applied, so it cannot hold up those behind it.
        for (; e < script.size() && script[e].frame <= f; ++e)
            if (script[e].frame == f) s.apply(script[e]);
        s.frame();
        out.frames = f + 1;
        // Tested after the frame has run and been counted, so the frame that changes rooms is part
        // of the result.
        if (w.roomName() != level) break;
    }
    out.events = s.audio().log();
    return out;
}

MixFigures mixReplay(const rt::Manifest& assets, const ReplaySounds& sounds, Mixer mixer,
                     std::vector<std::int16_t>* out) {
    const std::size_t n = assets.sounds().size();
    rt::SoundMix::Options options;
    // Plain turns off both this and the limiter, Unlimited only the limiter.
    options.oncePerFrame = mixer != Mixer::Plain;
    options.limit = mixer == Mixer::Game;
    rt::SoundMix mix(kMixRate, n, options);
    // Only the sounds the replay plays are read; music is decoded whole, which mixes the same
    // as streaming it and is quicker here.
    std::vector<bool> used(n, false);
    for (const auto& ev : sounds.events)
        if (ev.id.valid() && static_cast<std::size_t>(ev.id.index) < n) used[static_cast<std::size_t>(ev.id.index)] = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!used[i]) continue;
        const rt::SoundInfo& info = assets.sounds()[i];
        const std::vector<unsigned char> bytes = rt::readSoundFile(info.file);
        rt::Pcm pcm;
        std::string why = "cannot be read";
        // Empty data skips the decoders and keeps the default reason; otherwise the decoder may
        // replace it. The format is chosen from the bytes, not from the file's extension.
        if (bytes.empty() || !(rt::isOgg(bytes) ? rt::decodeOgg(bytes, pcm, why) : rt::decodeWav(bytes, pcm, why)))
            throw rt::AssetError("sound " + info.name + " (" + info.file + "): " + why);
        // The mixer is handed bare samples without their rate, so a 22050 Hz sound would play at
        // double speed.
        if (pcm.rate != kMixRate)
            throw rt::AssetError("sound " + info.name + " (" + info.file + "): made at " + std::to_string(pcm.rate) +
                                 " Hz, not " + std::to_string(kMixRate));
        mix.setSamples(i, std::move(pcm.stereo));
    }
    MixFigures fig;
    // Two values for each of the 735 sample frames, 1470 in all.
    std::vector<std::int16_t> block(static_cast<std::size_t>(kMixFramesPerGameFrame) * 2);
    if (out) out->clear();
    std::size_t e = 0;
    int loudest = 0;
    // Runs one block past the count, so events logged with a frame equal to sounds.frames are
    // still mixed: 100 frames give 101 blocks.
    for (long long f = 0; f <= sounds.frames; ++f) {
        mix.nextFrame();
        for (; e < sounds.events.size() && sounds.events[e].frame <= f; ++e) {
            const auto& ev = sounds.events[e];
            const auto i = static_cast<std::size_t>(ev.id.index);
            if (ev.type == rt::RecordingAudio::Event::Type::Play)
                mix.play(i, ev.loop);
            else
                mix.stop(i);
        }
        mix.render(block.data(), kMixFramesPerGameFrame);
        for (std::int16_t v : block) {
            const int a = std::abs(static_cast<int>(v));
            if (a >= 32767) ++fig.clipped;
            // Strictly greater, so the first frame to reach the peak is kept, and silence leaves
            // loudestFrame at -1.
            if (a > loudest) {
                loudest = a;
                fig.loudestFrame = f;
            }
        }
        fig.samples += static_cast<long long>(block.size());
        if (out) out->insert(out->end(), block.begin(), block.end());
    }
    // Only -32768 gives exactly 1.0; the positive limit, 32767, gives slightly less.
    fig.peak = loudest / 32768.0;
    return fig;
}

bool writeStereoWav(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::ofstream f(path, std::ios::binary);
    // Bytes are shifted out lowest first, so the file is little-endian whatever the host's own
    // order.
    auto u32 = [&](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        f.write(reinterpret_cast<const char*>(b), 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        f.write(reinterpret_cast<const char*>(b), 2);
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: 4 bytes of WAVE, 24 of format chunk
    // and 8 of data header make the 36.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kMixRate);
    u32(kMixRate * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(data);
    for (std::int16_t v : samples) u16(static_cast<std::uint16_t>(v));
    // The stream remembers an earlier failure, including a failed open, so this one test after the
    // flush covers the whole file.
    return static_cast<bool>(f.flush());
}

}  // namespace vtools
