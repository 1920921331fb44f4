/*
 * Converts between a layer's base64 text and its 32-bit gids, in both directions. Decoding runs in
 * stages: text to packed bytes, packed bytes through the chosen decompressor into a buffer sized
 * from the cell count, then four bytes to each gid; a stage that fails fills why and returns
 * false. Encoding runs the stages backwards and reports failure by throwing. The helpers keep no
 * state between calls, and the caller's gid vector is written only after the byte count has
 * matched the cell count.
 */
#include "tiled_data.hpp"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <array>
#include <stdexcept>

namespace rt {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 with the whitespace Tiled's XML puts around it; padding optional at the end only.
bool fromBase64(const std::string& text, std::string& out, std::string& why) {
    // Reverse lookup from a character to its 6-bit value, -1 outside the alphabet. It is indexed
    // through unsigned char, since a negative char would land before the array.
    std::array<int, 256> value{};
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        // '=' carries no bits. Once one is seen, only white space and further '=' may follow.
        if (c == '=') {
            padding = true;
            continue;
        }
        if (padding || value[c] < 0) {
            why = "the tile data is not base64";
            return false;
        }
        // Six bits enter per character and a byte leaves once eight are waiting. For "AQ" the
        // values 0 and 16 make 12 bits; bits drops to 4 and 16 >> 4 puts out byte 1. Bits pushed
        // off the top of acc have already been written.
        acc = (acc << 6) | static_cast<std::uint32_t>(value[c]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // Leftover bits too few for a byte are dropped, such as the last four of "AQ".
    return true;
}

std::string toBase64(const std::string& bytes) {
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 0x3F];
        }
    }
    // Two or four leftover bits are filled up with zeros on the right. A lone byte 1 gives 'A',
    // then 1 << 4 = 16 gives 'Q', and padding makes it "AQ==".
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 0x3F];
    while (out.size() % 4 != 0) out += '=';
    return out;
}

// zlib or gzip (windowBits 15 or 15 + 16), inflating at most `limit` bytes.
bool inflateBytes(const std::string& in, int windowBits, std::size_t limit, std::string& out, std::string& why,
                  const char* name) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) {
        why = std::string("cannot start the ") + name + " decoder";
        return false;
    }
    out.assign(limit + 1, '\0');  // one byte more shows data beyond the layer
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for the whole stream in one call, so Z_STREAM_END comes back only if it ended
    // within the buffer.
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        // The spare byte tells the two failures apart. For 4 cells the limit is 16, so 17 bytes
        // produced mean too much data, and fewer mean a broken stream.
        why = produced > limit ? std::string("the ") + name + " data holds more than the layer's cells"
                               : std::string("the ") + name + " data is damaged or cut short";
        return false;
    }
    out.resize(produced);
    return true;
}

// Here the library itself reports a destination that is too small, so produced bytes need no
// counting. Exactly one byte too many still succeeds and is refused by decodeTileData's size
// check.
bool unzstd(const std::string& in, std::size_t limit, std::string& out, std::string& why) {
    out.assign(limit + 1, '\0');
    const std::size_t n = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
    if (ZSTD_isError(n)) {
        why = ZSTD_getErrorCode(n) == ZSTD_error_dstSize_tooSmall ? "the zstd data holds more than the layer's cells"
                                                                  : "the zstd data is damaged or cut short";
        return false;
    }
    out.resize(n);
    return true;
}

}  // namespace

bool decodeTileData(const std::string& text, const std::string& compression, std::size_t cells,
                    std::vector<std::uint32_t>& out, std::string& why) {
    std::string packed, bytes;
    if (!fromBase64(text, packed, why)) return false;
    const std::size_t want = cells * 4;
    if (compression.empty()) {
        bytes = std::move(packed);
    } else if (compression == "zlib") {
        if (!inflateBytes(packed, 15, want, bytes, why, "zlib")) return false;
    } else if (compression == "gzip") {
        if (!inflateBytes(packed, 15 + 16, want, bytes, why, "gzip")) return false;
    } else if (compression == "zstd") {
        if (!unzstd(packed, want, bytes, why)) return false;
    } else {
        why = "unknown compression '" + compression.substr(0, 40) + "' (Tiled writes zlib, gzip or zstd)";
        return false;
    }
    // Uncompressed data meets no limit before this check, and a decompressor may also return too
    // few bytes. For 4 cells, 12 bytes are reported as 3 gids and 18 bytes as 4 gids and a part.
    if (bytes.size() % 4 != 0 || bytes.size() / 4 != cells) {
        const std::size_t whole = bytes.size() / 4;
        why = "the tile data holds " + std::to_string(whole) + (whole == 1 ? " gid" : " gids") +
              (bytes.size() % 4 ? " and a part" : "") + ", not the layer's " + std::to_string(cells);
        return false;
    }
    out.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        // Built byte by byte, so the host's byte order does not matter: 01 00 00 80 gives
        // 0x80000001. Widening before the shift keeps a high top byte out of the sign bit of an
        // int.
        out[i] = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                 static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    return true;
}

std::string encodeTileData(const std::vector<std::uint32_t>& gids, const std::string& compression) {
    std::string bytes;
    bytes.reserve(gids.size() * 4);
    for (std::uint32_t g : gids)
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>((g >> (8 * k)) & 0xFF);
    if (compression.empty()) return toBase64(bytes);
    std::string packed;
    if (compression == "zstd") {
        // The bound covers input that does not compress at all; the buffer is cut to the real size
        // afterwards.
        packed.resize(ZSTD_compressBound(bytes.size()));
        const std::size_t n = ZSTD_compress(packed.data(), packed.size(), bytes.data(), bytes.size(), 3);
        if (ZSTD_isError(n)) throw std::runtime_error("zstd compression failed");
        packed.resize(n);
        return toBase64(packed);
    }
    z_stream z{};
    const int windowBits = compression == "gzip" ? 15 + 16 : 15;
    // Checked before deflateInit2 allocates, so this throw leaves no stream to release.
    if (compression != "zlib" && compression != "gzip") throw std::invalid_argument("unknown compression " + compression);
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot start the compressor");
    // deflateBound depends on the stream's settings, so it comes after deflateInit2. Room of that
    // size lets the single Z_FINISH call below complete.
    packed.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    const int rc = deflate(&z, Z_FINISH);
    packed.resize(packed.size() - z.avail_out);
    deflateEnd(&z);
    // Tested after deflateEnd, so a failure releases the stream's memory too.
    if (rc != Z_STREAM_END) throw std::runtime_error("compression failed");
    return toBase64(packed);
}

}  // namespace rt
