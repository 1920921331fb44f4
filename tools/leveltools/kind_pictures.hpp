// The kinds' pictures for Tiled: every kind a designer places, drawn by the game itself as it
// draws the kind when it is placed (its first frame, at its size), cut to what it draws, with
// the point where the placed object stands (its origin) in the picture. Kinds that draw
// nothing (the controller, the camera limit, markers) get a labelled square.
//
// The pictures go to build/assets/kinds/KIND.png; the tilesets that show them in Tiled, one
// per palette group (levels/kinds-enemies.tsj, ...), are image collections whose tiles carry
// the kind as their class and the origin as a point named "origin" in the tile's collision
// layer, so that the map reader puts a tile object's instance where Tiled shows its picture.
#pragma once

#include <string>
#include <vector>

#include "leveltools/level_rules.hpp"
#include "leveltools/session.hpp"

namespace vtools {

struct KindPicture {
    std::string kind;
    KindGroup group = KindGroup::Markers;
    int width = 0, height = 0;
    double originX = 0, originY = 0;  // in the picture
    std::vector<unsigned char> rgba;  // width * height * 4, straight alpha
    bool drawn = true;  // false: a labelled square (the kind draws nothing of its own)
};

// Draws every kind of kindGroups(), in that order.
std::vector<KindPicture> drawKindPictures(const GameData& data);

// Writes the pictures as folder/KIND.png; std::runtime_error naming a file that fails.
void writeKindPictures(const std::vector<KindPicture>& pictures, const std::string& folder);

// Where the levels' tilesets find the pictures, from the levels folder.
inline constexpr const char* kKindPicturesFolder = "../build/assets/kinds";

// The tileset file of one group ("kinds-enemies.tsj"), and its JSON, with the pictures named
// relative to the tileset's folder by picturesFolder (e.g. "../build/assets/kinds").
std::string kindTilesetFile(KindGroup g);
std::string kindTileset(const std::vector<KindPicture>& pictures, KindGroup g, const std::string& picturesFolder);

// The map (Tiled's JSON) with its objects of the game's kinds made tile objects of the kinds'
// tilesets, so that Tiled draws each as the game draws it; the game places every instance
// exactly where it stood. `tilesets` is the kinds' tilesets' folder relative to the map's.
// Objects already drawn by a tile, paths and templates are left as they are.
std::string withKindPictures(const std::string& mapJson, const std::vector<KindPicture>& pictures, const std::string& tilesets);

}  // namespace vtools
