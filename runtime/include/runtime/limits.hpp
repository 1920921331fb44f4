// The limits of what the game reads from files: far above any real level, asset list or
// script, and low enough that no file can make the game run out of memory, hang or overflow.
// A file beyond one of them is refused with a message naming the file, the place in it and
// the limit. README.md ("Limits") lists them for level designers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace rt::limits {

// File sizes, in bytes.
inline constexpr std::size_t kMapFileBytes = 16u << 20;       // a level map (.tmj)
inline constexpr std::size_t kTilesetFileBytes = 4u << 20;    // one external tileset (.tsj)
inline constexpr std::size_t kTilesetBytesPerMap = 16u << 20; // all external tilesets of one map
inline constexpr std::size_t kScriptFileBytes = 16u << 20;    // an input script
inline constexpr std::size_t kManifestFileBytes = 4u << 20;   // the asset manifest
inline constexpr std::size_t kMapBytesAtOnce = 16u << 20;     // level maps read at once at start-up, in all

// JSON files: arrays and objects nested at most this deep.
inline constexpr int kJsonDepth = 64;

// Maps.
inline constexpr std::int64_t kMapSideTiles = 100000;         // width, height of a map or a layer, in tiles
inline constexpr std::int64_t kTileSide = 4096;               // tilewidth, tileheight, in pixels
inline constexpr std::int64_t kRoomSide = 1000000;            // room width or height, in pixels
inline constexpr std::int64_t kRoomArea = 1000000000;         // room width x height, in square pixels
inline constexpr std::int64_t kLayerCells = 4000000;          // cells of one tile layer or chunk
inline constexpr std::int64_t kPlacedInstances = 100000;      // instances one map places
inline constexpr std::int64_t kMapCells = 16000000;           // cells of all tile layers and chunks of one map
inline constexpr std::size_t kMapObjects = 250000;            // JSON objects (XML elements) of a map and its tilesets:
                                                              // its Tiled objects, properties, tiles, layers, chunks
inline constexpr std::size_t kTilesets = 256;                 // tilesets of one map
inline constexpr double kMapNumber = 10000000;                // any position, size, offset or number value: |v| at most this
inline constexpr std::size_t kNameLength = 256;               // names: of layers, objects, tilesets, kinds, properties
inline constexpr std::size_t kTextLength = 4096;              // any other text value

// Input scripts.
inline constexpr std::size_t kEventsPerFrame = 1000;          // events applied at one frame
inline constexpr std::size_t kFingers = 20;                   // fingers down at once

// Asset manifest.
inline constexpr double kSpriteSide = 16384;                  // width, height of a sprite
inline constexpr double kSheetSide = 1048576;                 // x, y and x + frames * width within a sheet
inline constexpr double kSpriteFrames = 4096;
inline constexpr double kSpritePoint = 65536;                 // origin and mask: |v| at most this
inline constexpr double kSoundSeconds = 3600;
inline constexpr double kFontSize = 1024;

// Text of a file quoted in a message: at most this many characters.
inline constexpr std::size_t kQuote = 60;

}  // namespace rt::limits

namespace rt {

// Files read at once on several threads add up to at most `bytes`; a file larger than that
// is read alone. What reading a file takes in memory grows with its size, so this bounds the
// memory of reading a whole folder whatever it holds (the level maps at start-up).
class ReadingBudget {
public:
    explicit ReadingBudget(std::size_t bytes) : budget_(bytes) {}
    // Waits until `bytes` more fit within the budget, or until nothing else is being read.
    void take(std::size_t bytes);
    void give(std::size_t bytes);
    // The most bytes taken at once so far.
    std::size_t peak() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t budget_, taken_ = 0, peak_ = 0;
};

// Reads the regular file at path, of at most maxBytes. On failure returns false and says why
// in why ("cannot open it: No such file or directory", "it is not a regular file", "it is
// larger than the limit of 16777216 bytes"). Never blocks on a FIFO or a device.
bool readLimitedFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why);

// Checks that the arrays and objects of JSON text nest at most maxDepth deep (brackets
// inside strings do not count). On failure returns false with the byte offset of the
// bracket that goes too deep.
bool jsonDepthWithin(std::string_view text, int maxDepth, std::size_t& offset);

// The number of objects in JSON text: its '{' outside strings.
std::size_t jsonObjectCount(std::string_view text);

// text, cut to at most maxChars bytes (with "..." when cut, never inside a UTF-8 character),
// with line breaks and other control characters shown as '?', and bytes that are not UTF-8
// or characters that would not show (a byte order mark, zero-width and direction marks) as
// \xNN, so a message stays one short, readable line whatever a file holds.
std::string quoteForMessage(std::string_view text, std::size_t maxChars = limits::kQuote);

// "UTF-16" or "UTF-32" for text saved in one of them (with or without a byte order mark, as a
// Windows editor may save it), else empty: files the game reads are UTF-8.
std::string_view wideEncoding(std::string_view text);

}  // namespace rt
