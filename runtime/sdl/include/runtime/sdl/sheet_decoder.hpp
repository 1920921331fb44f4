// Decodes the sprite sheets of the manifest on worker threads, so that unpacking the PNG
// files overlaps with the game running; the renderer then takes the finished pictures and
// makes its textures from them on the drawing thread.
//
// The workers start when told (start()) or when a first sheet is asked for, so that a
// program can show its first frame before the art; they take the sheets smallest file first,
// so a small sheet (the splash's) is ready soonest. A sheet asked for before a worker has reached it is decoded at once by the thread
// that asks, and one a worker is decoding is waited for: a picture is never missing, only
// late.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/assets.hpp"

struct SDL_Surface;

namespace rt {

class SheetDecoder {
public:
    // Lists the sheets; with startNow, starts the workers at once. Safe before SDL's video is
    // started.
    explicit SheetDecoder(const Manifest& assets, bool startNow = true);
    ~SheetDecoder();
    SheetDecoder(const SheetDecoder&) = delete;
    SheetDecoder& operator=(const SheetDecoder&) = delete;

    void start();  // the workers begin (nothing when they have already)

    // The decoded picture of a sheet file, decoding or waiting for it if needed; the caller
    // owns it. nullptr (with error set to what went wrong) when it failed to decode, or when
    // the file is not one of the manifest's sheets or was taken already.
    SDL_Surface* take(const std::string& file, std::string& error);
    // The sheets decoded (or failed) and not taken yet, in the order they finished; they can
    // be taken without waiting.
    std::vector<std::string> finished() const;
    bool allTaken() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
