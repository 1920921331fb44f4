// The browser build reads the game's own maps, JSON with CSV tile data, and nothing else:
// it carries neither the XML reader nor the decompressors (they are not built for the web).
#if defined(__EMSCRIPTEN__)
#include <stdexcept>

#include "tiled_data.hpp"
#include "tiled_xml.hpp"

namespace rt {

bool decodeTileData(const std::string&, const std::string& compression, std::size_t, std::vector<std::uint32_t>&,
                    std::string& why) {
    why = "this build reads tile data as CSV arrays only, not " + (compression.empty() ? std::string("base64") : compression);
    return false;
}

std::string encodeTileData(const std::vector<std::uint32_t>&, const std::string&) {
    throw std::runtime_error("this build writes tile data as CSV arrays only");
}

bool looksLikeXml(const std::string& text) {
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '<';
    }
    return false;
}

nlohmann::json tiledXmlToJson(const std::string&, const std::string& where, std::size_t&) {
    throw std::runtime_error(where + ": this build reads JSON maps (.tmj, .tsj) only");
}

}  // namespace rt
#endif
