// Level maps made in Tiled, saved as JSON maps (.tmj) or in Tiled's XML format (.tmx), read
// into RoomDefs. An XML map is read as the JSON map Tiled would save for it, so both give the
// same room.
//
// What a map holds and how it is read:
// - Room size: width * tilewidth by height * tileheight pixels (orthogonal maps only).
// - Map custom properties: `name` (the room's name; default the file name without its
//   extension), `view_width`, `view_height` (default 854 x 480), `view_x`, `view_y` (where
//   the camera starts, default 0) and `background` (a colour property, or a string
//   "#rrggbb"; without it the map's own background colour is used). Any other map property
//   is an error, so that a misspelt one does not go unnoticed.
// - Tile layers: every non-empty cell places one instance at the cell's top-left pixel. The
//   tile's class (Tiled's "type", "class" in Tiled 1.9) is the kind's name; the tile's custom
//   properties are the creation data. Flip and rotation bits are ignored. Tile data comes in
//   any tile layer format Tiled writes: CSV (a JSON array, or XML <tile> elements), or base64,
//   uncompressed or compressed with zlib, gzip or zstd; infinite maps with chunks are read too.
// - Object layers: every object places one instance of the kind named by its class. A tile
//   object without a class of its own takes its tile's; it is placed by its bottom-left
//   corner (its tileset's object alignment is honoured), so the instance stands at the
//   tile's top-left. Other objects stand at their x, y. The custom properties of a tile
//   object are its tile's, then its own (an own property replaces the tile's of that name).
// - Polyline and polygon objects are the room's motion paths, named by the object's name.
// - Group layers are read in order; layer offsets move what the layers hold. Visibility,
//   rotation, opacity and image layers are the editor's business and are not read.
// - Tilesets are embedded in the map, or external tilesets, JSON (.tsj) or XML (.tsx): `source` is a path
//   relative to the map's folder that stays inside it (or inside the game's levels folder)
//   and names a regular file.
//
// A custom property sets the published field of the same name on the placed instance, in
// the order the properties appear in the file (Tiled itself saves them sorted by name). Its declared type decides how its value is read: int,
// float (2 is a float), bool (1 or 0), string, color (its "#aarrggbb" text); object and
// file properties are refused. A number field takes a number, a bool, or a string holding a
// number; a text field (the built-in `sprite`) takes the name of a sprite in the manifest.
//
// Anything wrong (not JSON, a missing or mistyped member, an unknown kind or field, a gid of
// no tileset, a bad value, a value beyond the limits of runtime/limits.hpp) is a MapError
// whose message starts with the file and, where there is one, the layer and the object with
// their ids and names. Messages quote at most a few dozen characters of the file, and
// nothing of a tileset's content.
#pragma once

#include <stdexcept>
#include <string>

#include "runtime/assets.hpp"
#include "runtime/kind.hpp"
#include "runtime/room.hpp"

namespace rt {

class MapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the map file at path (a regular file). RoomDef::source is path. levelsDir, when
// given, is the game's levels folder, where a map's tileset may be besides its own folder.
RoomDef loadTiledMap(const std::string& path, const KindRegistry& kinds, const Manifest& assets,
                     const std::string& levelsDir = {});

// Reads a map from its JSON text. path names the map in messages, gives the default room
// name and is where external tilesets are looked up from.
RoomDef parseTiledMap(const std::string& jsonText, const std::string& path, const KindRegistry& kinds,
                      const Manifest& assets, const std::string& levelsDir = {});

}  // namespace rt
