// Tiled's own XML formats, .tmx maps and .tsx tilesets, read into the JSON documents Tiled
// saves for the same map or tileset, so that one reader (tiled.cpp) gives both the same room.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace rt {

// Whether the text is XML rather than JSON (its first character past a byte-order mark and
// white space is '<').
bool looksLikeXml(const std::string& text);

// A .tmx map (or, for tilesets, a .tsx file) as the JSON document Tiled would have saved.
// Throws MapError starting with `where`; messages about a tileset quote nothing of it.
// `elements` counts the XML elements read for one map (its own and its tilesets'), which
// may be no more than limits::kMapObjects.
nlohmann::json tiledXmlToJson(const std::string& text, const std::string& where, std::size_t& elements);

}  // namespace rt
