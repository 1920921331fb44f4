/*
 * Moves a Sound, held as one buffer of doubles per channel plus a sample rate, to and from WAV and
 * Ogg Vorbis files. Both writers clamp samples to -1..1 and interleave or encode every channel
 * over the same frame count, so the channels must be equally long. Reading goes by the first four
 * bytes of the content, not the file's extension: Ogg is decoded through vorbisfile, anything else
 * must be a RIFF file of 16-bit PCM. Problems are reported through fail with the path in the
 * message, and the code after each such call relies on it not returning.
 */
#include "tools/synth/sound_file.hpp"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace synth {

namespace {

std::int16_t toPcm(double s) { return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0)); }

}  // namespace

// The header is written before the samples and never patched, so its sizes are worked out from the
// frame count first.
void writeWav(const std::string& path, const Sound& sound) {
    std::ofstream out(path, std::ios::binary);
    if (!out) fail("cannot write " + path);
    // Bytes go out lowest first, as RIFF wants, whatever the byte order of the host.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto channels = static_cast<std::uint16_t>(sound.channels.size());
    // One second of stereo at 44100 Hz is 44100 * 2 * 2 = 176400 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(sound.frames() * channels * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
    // data header make the 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(static_cast<std::uint32_t>(sound.rate));
    u32(static_cast<std::uint32_t>(sound.rate) * channels * 2);
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::size_t i = 0; i < sound.frames(); ++i)
        for (const Buffer& c : sound.channels) u16(static_cast<std::uint16_t>(toPcm(c[i])));
    if (!out) fail("cannot write " + path);
}

// Samples pass from the analysis buffer into blocks, from blocks into packets and from packets
// into Ogg pages.
void writeOgg(const std::string& path, const Sound& sound, double quality) {
    std::ofstream out(path, std::ios::binary);
    if (!out) fail("cannot write " + path);
    const int channels = static_cast<int>(sound.channels.size());
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, sound.rate, static_cast<float>(quality)) != 0)
        fail(path + ": the Vorbis encoder refused " + std::to_string(channels) + " channels at " + std::to_string(sound.rate) + " Hz");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "vesk_synth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x7665736B);  // a fixed serial number: the same file every time
    ogg_page og;
    ogg_packet op;
    auto writePage = [&] { out.write(reinterpret_cast<const char*>(og.header), og.header_len), out.write(reinterpret_cast<const char*>(og.body), og.body_len); };
    {
        // A Vorbis stream must open with these three packets in this order; flushing them makes
        // the audio start on a fresh page.
        ogg_packet header, comments, code;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &code);
        while (ogg_stream_flush(&os, &og) != 0) writePage();
    }
    const std::size_t chunk = 4096;
    bool eos = false;
    // 10000 frames go in as 4096, 4096 and 1808, then a round with len 0 marks the end. An empty
    // sound goes straight to that last round.
    for (std::size_t at = 0; !eos;) {
        const std::size_t len = std::min(chunk, sound.frames() - at);
        if (len == 0) {
            vorbis_analysis_wrote(&vd, 0);  // the end
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(len));
            for (int c = 0; c < channels; ++c)
                for (std::size_t i = 0; i < len; ++i)
                    buffer[c][i] = static_cast<float>(std::clamp(sound.channels[static_cast<std::size_t>(c)][at + i], -1.0, 1.0));
            vorbis_analysis_wrote(&vd, static_cast<int>(len));
            at += len;
        }
        // A chunk may complete no block or several, so blocks are drained until none is ready.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                // Pages come out only once full enough or at the end of the stream; until then
                // packets wait in the stream state.
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    writePage();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark; the flush below writes whatever is
        // left.
        if (len == 0) eos = true;
    }
    while (ogg_stream_flush(&os, &og) != 0) writePage();
    // The block and the encoder state go before vi, which the encoder state still points to.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!out) fail("cannot write " + path);
}

namespace {

// Walks the chunks until the sound data, skipping those it doesn't know. The caller has made sure
// of at least 12 bytes.
Sound readWav(const std::string& path, const std::vector<char>& bytes) {
    // Going through unsigned char keeps a byte such as 0xFF from being sign-extended over its
    // neighbour.
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16); };
    Sound s;
    int channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size()) fail(path + ": a chunk runs past the end of the file");
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            if (u16(body) != 1) fail(path + ": not PCM");
            channels = u16(body + 2);
            s.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            // bits and channels stay 0 until a fmt chunk is read, so a data chunk that comes first
            // is refused here.
            if (bits != 16 || channels < 1) fail(path + ": not 16-bit PCM");
            // Rounds down, so a partial last frame is dropped: 10 bytes of stereo give 2 frames.
            const std::size_t frames = size / (2u * static_cast<unsigned>(channels));
            s.channels.assign(static_cast<std::size_t>(channels), Buffer(frames));
            for (std::size_t i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    s.channels[static_cast<std::size_t>(c)][i] = static_cast<std::int16_t>(u16(body + (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2)) / 32768.0;
            return s;
        }
        // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by
        // 6.
        at = body + size + (size & 1);
    }
    fail(path + ": no sound data");
}

Sound readOgg(const std::string& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) fail(path + ": not an Ogg Vorbis file");
    const vorbis_info* vi = ov_info(&vf, -1);
    Sound s;
    s.rate = static_cast<int>(vi->rate);
    s.channels.assign(static_cast<std::size_t>(vi->channels), Buffer());
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Gives up to 4096 frames per call, often fewer, so only 0 means the end. The pcm arrays
        // belong to the decoder and are copied before the next call.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            fail(path + ": damaged Ogg Vorbis data");
        }
        if (n == 0) break;
        for (std::size_t c = 0; c < s.channels.size(); ++c) s.channels[c].insert(s.channels[c].end(), pcm[c], pcm[c] + n);
    }
    ov_clear(&vf);
    return s;
}

}  // namespace

Sound readSound(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    // The zero-filled head keeps a file shorter than four bytes from matching "OggS"; it then
    // fails the size check below.
    std::vector<char> head(4);
    in.read(head.data(), 4);
    if (std::memcmp(head.data(), "OggS", 4) == 0) return readOgg(path);
    in.seekg(0);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) fail(path + ": neither WAV nor Ogg");
    return readWav(path, bytes);
}

}  // namespace synth
