/*
 * Blends and copies rows of 32-bit pixels so that the result is bit for bit what SDL's software
 * renderer would leave, and tests that claim at run time. blendRow and copyRow do the pixel work,
 * four at a time with SSE2 where the build has it and singly otherwise. drawsAsSdlDoes tells a
 * caller whether an output format qualifies: it draws a test picture through SDL and through both
 * row functions, compares the bytes and remembers the verdict per format. Changing any rounding
 * here can turn that verdict to false.
 */
#include "runtime/sdl/blend.hpp"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {

namespace {

// Each channel is s*a/256 + d*(255-a)/256, both terms rounded down separately. With a = 128, s =
// 200 and d = 100 that is 100 + 49 = 149.
Uint32 blendPixel(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    // Not just a shortcut: the formula would turn a solid 255 into 255*255 >> 8 = 254.
    if (a == 0xFF) return s;
    const Uint32 na = 255 - a;
    // Red and blue share one multiplication: a product is at most 255*255 = 65025, which fits 16
    // bits, so blue never carries into red. The mask drops red's fraction, which the shift moves
    // into green's place.
    const Uint32 rb = ((((s & 0xFF00FF) * a) >> 8) & 0xFF00FF) + ((((d & 0xFF00FF) * na) >> 8) & 0xFF00FF);
    const Uint32 g = ((((s >> 8) & 0xFF) * a) >> 8) + ((((d >> 8) & 0xFF) * na) >> 8);
    // The source's top byte is weighted by 255, not by a: opacity 128 over 255 gives 127 + 126 =
    // 253.
    const Uint32 top = (((s >> 24) * 255) >> 8) + (((d >> 24) * na) >> 8);
    return (top & 0xFF) << 24 | (rb & 0xFF00FF) | (g & 0xFF) << 8;
}

}  // namespace

// The vector loop must agree exactly with blendPixel, which finishes the last n % 4 pixels. Loads
// and stores are unaligned, so a row may start at any pixel.
void blendRow(Uint32* dst, const Uint32* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi16(255);
    // Or-ed onto the opacities, this makes the top byte's factor 255 whatever a is, as blendPixel
    // does.
    const __m128i topLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (clear == 0xFFFF) continue;
        const int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask));
        if (solid == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // Each pixel's opacity in its four 16-bit lanes (255 in the top byte's lane).
        const __m128i a32 = _mm_srli_epi32(s, 24);
        const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));  // a in both halves of each pixel
        // Repeating each pixel's 32-bit half pair gives its opacity to all four channels; aLo
        // serves pixels 0 and 1, aHi pixels 2 and 3.
        const __m128i aLo = _mm_shuffle_epi32(a16, _MM_SHUFFLE(1, 1, 0, 0));
        const __m128i aHi = _mm_shuffle_epi32(a16, _MM_SHUFFLE(3, 3, 2, 2));
        const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i mulLo = _mm_or_si128(aLo, topLane), mulHi = _mm_or_si128(aHi, topLane);
        const __m128i naLo = _mm_sub_epi16(all, aLo), naHi = _mm_sub_epi16(all, aHi);
        // The low 16 bits hold the whole product, and the two terms add up to at most 254, so the
        // packing below never saturates.
        const __m128i outLo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sLo, mulLo), 8),
                                            _mm_srli_epi16(_mm_mullo_epi16(dLo, naLo), 8));
        const __m128i outHi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sHi, mulHi), 8),
                                            _mm_srli_epi16(_mm_mullo_epi16(dHi, naHi), 8));
        __m128i out = _mm_packus_epi16(outLo, outHi);
        // Solid pixels are the picture's, see-through ones the output's.
        const __m128i isSolid = _mm_cmpeq_epi32(alpha, alphaMask), isClear = _mm_cmpeq_epi32(alpha, zero);
        // A group may mix solid, clear and partial pixels; the formula is off by one for the first
        // two, so they are put back unchanged.
        out = _mm_or_si128(_mm_and_si128(isSolid, s), _mm_andnot_si128(isSolid, out));
        out = _mm_or_si128(_mm_and_si128(isClear, d), _mm_andnot_si128(isClear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i) dst[i] = blendPixel(src[i], dst[i]);
}

// Without alpha in the output the unused top byte is written as zero: 0x80112233 becomes
// 0x00112233.
void copyRow(Uint32* dst, const Uint32* src, int n, bool outputHasAlpha) {
    if (outputHasAlpha) {
        std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), colours));
#endif
    for (; i < n; ++i) dst[i] = src[i] & 0x00FFFFFFu;
}

namespace {

// Every opacity (rows) over colours 0..255 in steps (columns), each channel differing,
// blended and copied by SDL's software renderer and by blendRow and copyRow.
bool checkFormat(Uint32 format) {
    // 258 is 64 groups of four plus two, so with SSE2 the last two columns, colours 0 and 255,
    // exercise the single-pixel path.
    constexpr int kW = 258, kH = 256;
    std::vector<Uint32> picture(static_cast<std::size_t>(kW) * kH), under(picture.size());
    // A fixed seed makes each run test the same pixels; it must not be zero, which this generator
    // would never leave.
    std::uint32_t seed = 0x9E3779B9u;
    auto next = [&seed] {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return seed;
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
            const Uint32 c = x < 256 ? static_cast<Uint32>(x) : (x == 256 ? 0u : 255u);
            picture[i] = static_cast<Uint32>(y) << 24 | c << 16 | (255 - c) << 8 | (next() & 0xFF);
            under[i] = (next() & 0xFF000000u) | (255 - c) << 16 | (next() & 0xFFFF);
        }
    // Twice the picture's height: the upper half receives the blended drawing, the lower half the
    // plain copy, both over the same background.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, kW, kH * 2, 32, format);
    SDL_Renderer* r = out ? SDL_CreateSoftwareRenderer(out) : nullptr;
    SDL_Texture* tex = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH) : nullptr;
    bool same = false;
    if (tex && SDL_UpdateTexture(tex, nullptr, picture.data(), kW * 4) == 0 && SDL_LockSurface(out) == 0) {
        auto row = [out](int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch); };
        for (int y = 0; y < kH * 2; ++y) std::memcpy(row(y), &under[static_cast<std::size_t>(y % kH) * kW], kW * 4);
        SDL_UnlockSurface(out);
        const SDL_Rect top{0, 0, kW, kH}, bottom{0, kH, kW, kH};
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(r, tex, nullptr, &top);
        // SDL may queue drawing commands; the flush makes sure the pixels are written before they
        // are read directly.
        SDL_RenderFlush(r);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, tex, nullptr, &bottom);
        SDL_RenderFlush(r);
        const bool alpha = SDL_ISPIXELFORMAT_ALPHA(format);
        same = SDL_LockSurface(out) == 0;
        std::vector<Uint32> mine(kW);
        for (int y = 0; same && y < kH; ++y) {
            const Uint32* src = &picture[static_cast<std::size_t>(y) * kW];
            std::memcpy(mine.data(), &under[static_cast<std::size_t>(y) * kW], kW * 4);
            blendRow(mine.data(), src, kW);
            // The comparison covers the top byte too, even for a format without alpha.
            same = std::memcmp(mine.data(), row(y), kW * 4) == 0;
            copyRow(mine.data(), src, kW, alpha);
            same = same && std::memcmp(mine.data(), row(kH + y), kW * 4) == 0;
        }
        SDL_UnlockSurface(out);
    }
    if (tex) SDL_DestroyTexture(tex);
    if (r) SDL_DestroyRenderer(r);
    if (out) SDL_FreeSurface(out);
    return same;
}

}  // namespace

// The first call for a format runs the whole check under the lock, so other callers wait for it. A
// check that could not be set up also counts as false, and is not tried again.
bool drawsAsSdlDoes(Uint32 format) {
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    static std::mutex m;
    // -1 is not yet checked, 0 differs, 1 matches.
    static int known[2] = {-1, -1};
    std::lock_guard<std::mutex> lock(m);
    int& k = known[format == SDL_PIXELFORMAT_ARGB8888 ? 0 : 1];
    if (k < 0) k = checkFormat(format) ? 1 : 0;
    return k == 1;
}

}  // namespace rt
