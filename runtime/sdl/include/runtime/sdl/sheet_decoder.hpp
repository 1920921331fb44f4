// Decodes every sprite sheet of the manifest on worker threads, so that unpacking the PNG
// files overlaps with opening the window and setting up the game. The renderer then takes
// the finished pictures and makes its textures from them on the drawing thread.
#pragma once

#include <memory>
#include <string>

#include "runtime/assets.hpp"

struct SDL_Surface;

namespace rt {

class SheetDecoder {
public:
    // Starts decoding at once. Safe before SDL's video is started.
    explicit SheetDecoder(const Manifest& assets);
    ~SheetDecoder();
    SheetDecoder(const SheetDecoder&) = delete;
    SheetDecoder& operator=(const SheetDecoder&) = delete;

    // The decoded picture of a sheet file, waiting for it if needed; the caller owns it.
    // nullptr (with error set to what went wrong) when it failed to decode, or when the
    // file is not one of the manifest's sheets or was taken already.
    SDL_Surface* take(const std::string& file, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
