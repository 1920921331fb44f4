// Tile layer data as Tiled saves it besides CSV: base64 text of little-endian 32-bit gids,
// uncompressed or compressed with zlib, gzip or zstd.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// Decodes the text of one layer or chunk of `cells` cells into out. compression is "",
// "zlib", "gzip" or "zstd". On failure returns false with why ("not base64", "the zlib data
// is damaged", "holds 12 cells, not 4 x 4 = 16"...). The output never grows beyond
// `cells` gids, whatever the compressed data claims.
bool decodeTileData(const std::string& text, const std::string& compression, std::size_t cells,
                    std::vector<std::uint32_t>& out, std::string& why);

// The other way, for tests and tools: gids to base64 text, compressed as asked.
std::string encodeTileData(const std::vector<std::uint32_t>& gids, const std::string& compression);

}  // namespace rt
