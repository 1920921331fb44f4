// The asset manifest: every sprite's frames, size, origin and mask, every sound and font.
// It is plain JSON and is read without a display, so the headless simulator has the masks
// (which is all collision needs) without loading a single pixel.
//
// assets/manifest.json:
// {
//   "sprites": {
//     "s_charr": { "sheet": "sprites/hero.png", "x": 0, "y": 0, "width": 40, "height": 60,
//                  "frames": 4, "origin": [20, 30], "mask": [6, 4, 33, 59] }
//   },
//   "sounds": { "sndjump": { "file": "sounds/sndjump.wav", "seconds": 0.25, "music": false } },
//   "fonts":  { "font0": { "file": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "size": 24 } }
// }
//
// Frame i of a sprite is the width x height cell at (x + i * width, y) of its sheet, so
// several sprites may share one atlas. The mask is [left, top, right, bottom] in the
// sprite's own pixels, right and bottom inclusive; it defaults to the whole picture.
// File paths are relative to the manifest's folder unless absolute.
#pragma once

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/types.hpp"

namespace rt {

struct SpriteInfo {
    std::string name;
    std::string sheet;  // resolved path of the image holding the frames
    int sheetX = 0, sheetY = 0;
    int width = 0, height = 0;
    int frames = 1;
    double originX = 0, originY = 0;
    // Mask in sprite pixels, half-open: [maskLeft, maskRight) x [maskTop, maskBottom).
    double maskLeft = 0, maskTop = 0, maskRight = 0, maskBottom = 0;
    // Farthest a pixel can be from the origin (at scale 1, any rotation); set by the manifest.
    double reach = 0;
};

struct SoundInfo {
    std::string name;
    std::string file;
    double seconds = 0;  // length of one play, used by the headless audio to answer is-playing
    bool music = false;  // streamed rather than decoded up front
};

struct FontInfo {
    std::string name;
    std::string file;
    int size = 16;
};

class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Manifest {
public:
    // Throws AssetError naming the file and the entry that is wrong.
    static Manifest load(const std::string& path);
    // Same, from JSON text; baseDir resolves relative file names.
    static Manifest parse(const std::string& jsonText, const std::string& baseDir, const std::string& nameForErrors);

    const std::vector<SpriteInfo>& sprites() const { return sprites_; }
    const std::vector<SoundInfo>& sounds() const { return sounds_; }
    const std::vector<FontInfo>& fonts() const { return fonts_; }

    SpriteId sprite(const std::string& name) const;
    SoundId sound(const std::string& name) const;
    FontId font(const std::string& name) const;

    const SpriteInfo& info(SpriteId id) const { return sprites_.at(static_cast<std::size_t>(id.index)); }
    const SoundInfo& info(SoundId id) const { return sounds_.at(static_cast<std::size_t>(id.index)); }
    const FontInfo& info(FontId id) const { return fonts_.at(static_cast<std::size_t>(id.index)); }

    // Every file the manifest names that does not exist, as "entry: path" lines.
    std::vector<std::string> missingFiles() const;

    // Adds a sprite by hand (tests and tools build small manifests in code).
    SpriteId addSprite(SpriteInfo info);
    SoundId addSound(SoundInfo info);
    FontId addFont(FontInfo info);

private:
    std::vector<SpriteInfo> sprites_;
    std::vector<SoundInfo> sounds_;
    std::vector<FontInfo> fonts_;
    std::unordered_map<std::string, int> spriteIndex_, soundIndex_, fontIndex_;
};

}  // namespace rt
