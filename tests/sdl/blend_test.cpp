// The blend of pixels drawn straight into a software output, against SDL's own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "runtime/sdl/blend.hpp"

namespace {

// Every opacity of every colour over every colour, in each channel (and the top byte over
// every top byte), blended by SDL's software renderer into an output of the format and by
// blendRow: the very same bytes. Copied without blending, the same as copyRow.
TEST(Blend, EveryOpacityOfEveryColourOverEveryColourIsSdls) {
    constexpr int kW = 256, kH = 256;  // colour over colour, for one opacity a picture
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
        SDL_Renderer* sr = SDL_CreateSoftwareRenderer(out);
        SDL_Texture* tex = SDL_CreateTexture(sr, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
        ASSERT_NE(tex, nullptr) << SDL_GetError();
        std::vector<Uint32> picture(kW * kH), under(kW * kH), mine(kW * kH);
        long differ = 0;
        for (int a = 0; a <= 256 && differ == 0; ++a) {
            const bool blend = a < 256;  // the last round: a plain copy of mixed opacities
            for (int s = 0; s < kH; ++s)
                for (int d = 0; d < kW; ++d) {
                    const auto top = static_cast<Uint32>(blend ? a : (s + d) & 0xFF);
                    picture[s * kW + d] = top << 24 | static_cast<Uint32>(s) << 16 | static_cast<Uint32>(255 - s) << 8 |
                                          static_cast<Uint32>(s ^ d);
                    under[s * kW + d] = static_cast<Uint32>(d) << 24 | static_cast<Uint32>(d) << 16 |
                                        static_cast<Uint32>(255 - d) << 8 | static_cast<Uint32>(d);
                }
            SDL_UpdateTexture(tex, nullptr, picture.data(), kW * 4);
            SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            for (int y = 0; y < kH; ++y)
                std::memcpy(static_cast<Uint8*>(out->pixels) + y * out->pitch, &under[y * kW], kW * 4);
            SDL_RenderCopy(sr, tex, nullptr, nullptr);
            SDL_RenderFlush(sr);
            mine = under;
            for (int y = 0; y < kH; ++y) {
                if (blend) rt::blendRow(&mine[y * kW], &picture[y * kW], kW);
                else rt::copyRow(&mine[y * kW], &picture[y * kW], kW, SDL_ISPIXELFORMAT_ALPHA(format));
            }
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Uint32 sdl = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch)[x];
                    if (sdl != mine[y * kW + x] && differ++ < 5)
                        ADD_FAILURE() << SDL_GetPixelFormatName(format) << (blend ? " opacity " : " copy ") << a << ": "
                                      << std::hex << picture[y * kW + x] << " over " << under[y * kW + x] << " gives "
                                      << sdl << ", not " << mine[y * kW + x];
                }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_TRUE(rt::drawsAsSdlDoes(format));
        SDL_DestroyTexture(tex);
        SDL_DestroyRenderer(sr);
        SDL_FreeSurface(out);
    }
    EXPECT_FALSE(rt::drawsAsSdlDoes(SDL_PIXELFORMAT_ABGR8888)) << "another channel order is not drawn straight";
}

}  // namespace
