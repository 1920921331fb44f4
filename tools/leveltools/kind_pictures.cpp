/*
 * Turns each placeable kind into a picture and wires those pictures into Tiled maps.
 * drawKindPictures() draws a kind alone on black and on white, leaves out what an empty room shows
 * anyway, and works out colour and cover from the two results; writeKindPictures() saves them as
 * PNG files. kindTileset() and withKindPictures() each number a group's pictures by their position
 * in the list. Both must therefore get the same list in the same order, or a map's gids would
 * point to the wrong tiles.
 */
#include "leveltools/kind_pictures.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "runtime/sdl/screenshot.hpp"
#include "wiring/rooms.hpp"

namespace vtools {

namespace {

// The room a kind is drawn in: the kind alone, at the middle of a room as large as the view.
constexpr int kSide = 1000;
// The kind stands at (500, 500), with equal space on every side; drawKindPictures() measures each
// picture's origin from this point.
constexpr double kAt = kSide / 2.0;
constexpr const char* kPictureRoom = "vkindpicture";

// Draws the world with the room's background given: black, then white, tell each pixel's
// colour and how much it covers.
class OnBackground : public rt::Renderer {
public:
    OnBackground(rt::ScreenshotRenderer& r, rt::Colour bg) : r_(r), bg_(bg) {}
    // The colour the world asks for is dropped in favour of bg_; all other calls pass through
    // unchanged. The wrapped renderer must outlive this object.
    void begin(int w, int h, rt::Colour) override { r_.begin(w, h, bg_); }
    void sprite(const rt::SpriteDraw& d) override { r_.sprite(d); }
    void rect(const rt::Box& b, rt::Colour c, double a, bool outline) override { r_.rect(b, c, a, outline); }
    void text(const rt::TextDraw& d) override { r_.text(d); }
    void end() override { r_.end(); }

private:
    rt::ScreenshotRenderer& r_;
    rt::Colour bg_;
};

// A marker's picture: a square with the kind's name in it.
void labelledSquare(const GameData& data, KindPicture& p) {
    rt::ScreenshotRenderer r(data.assets, 40, 40);
    std::vector<unsigned char> black, white;
    for (rt::Colour bg : {rt::colours::black, rt::colours::white}) {
        r.begin(40, 40, bg);
        r.rect(rt::Box{0, 0, 40, 40}, rt::Colour::rgb(40, 110, 200), 0.45, false);
        r.rect(rt::Box{0, 0, 40, 40}, rt::Colour::rgb(20, 60, 140), 1, true);
        rt::TextDraw t;
        t.font = data.assets.font("font0");
        // On two lines when long ("#" breaks a line), as large as fits the square.
        const std::size_t half = (p.kind.size() + 1) / 2;
        // "platform" becomes "plat#form". With an odd length the first line takes the extra
        // letter, so half is also the length of the longer line, the one that sets the scale.
        t.text = p.kind.size() > 6 ? p.kind.substr(0, half) + "#" + p.kind.substr(half) : p.kind;
        const double chars = static_cast<double>(p.kind.size() > 6 ? half : p.kind.size());
        t.x = 20;
        t.y = 20;
        t.halign = rt::HAlign::Centre;
        t.valign = rt::VAlign::Middle;
        // A line of 4 characters gives 36/56, about 0.64, and is capped at 0.5; a line of 8 gives
        // 36/112, about 0.32.
        t.xscale = t.yscale = std::min(0.5, 36 / (chars * 14));
        // Without a valid font the square is kept but has no label.
        if (t.font.valid()) r.text(t);
        r.end();
        std::vector<unsigned char>& out = bg == rt::colours::black ? black : white;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const rt::Colour c = r.pixel(x, y);
                // Three bytes per pixel, row by row, which is why the loop below reads at 3 * k.
                out.insert(out.end(), {c.r, c.g, c.b});
            }
    }
    p.width = p.height = 40;
    // With the origin in the top-left corner, withKindPictures() leaves a marker's x and y as they
    // were.
    p.originX = p.originY = 0;
    p.drawn = false;
    p.rgba.assign(40 * 40 * 4, 0);
    for (int i = 0; i < 40 * 40; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // A red of 40 at 0.45 cover shows as about 18 on black and 158 on white: a is 255 - 140 =
        // 115, and the red comes back as 18 * 255 / 115 = 39.
        const int a = 255 - (white[3 * k] - black[3 * k]);
        p.rgba[4 * k + 3] = static_cast<unsigned char>(std::clamp(a, 0, 255));
        for (int c = 0; c < 3; ++c)
            p.rgba[4 * k + static_cast<std::size_t>(c)] =
                a > 0 ? static_cast<unsigned char>(std::clamp(black[3 * k + static_cast<std::size_t>(c)] * 255 / a, 0, 255)) : 0;
    }
}


// The room drawn on black and on white, with the kind alone in it (or with nothing, for what
// every room draws by itself, which is left out of the pictures).
std::pair<std::vector<rt::Colour>, std::vector<rt::Colour>> drawnAlone(const GameData& data, rt::ScreenshotRenderer& r,
                                                                        const std::string& kind) {
    rt::RoomDef room;
    room.name = kPictureRoom;
    room.width = room.height = room.viewWidth = room.viewHeight = kSide;
    // An empty kind leaves the room bare, which gives the baseline that drawKindPictures()
    // compares against.
    if (!kind.empty()) room.instances.push_back({kind, kAt, kAt, {}, "the picture of " + kind});
    std::vector<rt::RoomDef> rooms = vesk::frontEndRooms();
    rooms.push_back(std::move(room));
    Session s(data, std::move(rooms), kPictureRoom);
    std::pair<std::vector<rt::Colour>, std::vector<rt::Colour>> out;
    for (rt::Colour bg : {rt::colours::black, rt::colours::white}) {
        OnBackground on(r, bg);
        // No frame is run between the two draws, so both backgrounds show the world in the same
        // state.
        s.world().draw(on);
        std::vector<rt::Colour>& px = bg == rt::colours::black ? out.first : out.second;
        px.resize(static_cast<std::size_t>(kSide) * kSide);
        // The renderer is reused for the next background and the next kind, so the pixels are
        // copied out before it draws again.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) px[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)] = r.pixel(x, y);
    }
    return out;
}

}  // namespace

std::vector<KindPicture> drawKindPictures(const GameData& data) {
    std::vector<KindPicture> out;
    rt::ScreenshotRenderer r(data.assets, kSide, kSide);
    const auto empty = drawnAlone(data, r, "");
    const std::vector<rt::Colour>& emptyBlack = empty.first;
    const std::vector<rt::Colour>& emptyWhite = empty.second;
    for (const PlacedKind& k : kindGroups()) {
        KindPicture p;
        p.kind = k.kind;
        p.group = k.group;
        // What the game draws of it, on black and on white: the colour and the cover of each pixel.
        const auto drawn = drawnAlone(data, r, k.kind);
        const std::vector<rt::Colour>& black = drawn.first;
        const std::vector<rt::Colour>& white = drawn.second;
        // Both backgrounds are needed: a white pixel looks like the empty room on white and stands
        // out only on black, and a black one the other way round.
        auto covered = [&](std::size_t i) { return black[i] != emptyBlack[i] || white[i] != emptyWhite[i]; };
        // The bounds start reversed so that the first covered pixel sets all four; right still at
        // -1 afterwards means nothing was drawn.
        int left = kSide, top = kSide, right = -1, bottom = -1;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x);
                if (!covered(i)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // Nothing of its own, or across the whole view (the sky, the level's heads-up display):
        // a marker's square.
        const bool whole = right - left + 1 >= kSide || bottom - top + 1 >= kSide;
        // Reaching the full 1000 pixels in just one direction is enough to count as the whole
        // view.
        if (right < 0 || whole) {
            labelledSquare(data, p);
            out.push_back(std::move(p));
            continue;
        }
        // Both edges are inclusive: left 490 and right 509 make a width of 20, with the origin at
        // x 10.
        p.width = right - left + 1;
        p.height = bottom - top + 1;
        p.originX = kAt - left;
        // The origin may lie outside the picture, even at a negative value, when a kind draws only
        // to one side of where it stands.
        p.originY = kAt - top;
        p.rgba.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4, 0);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y + top) * kSide + static_cast<std::size_t>(x + left);
                const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4;
                // Pixels the empty room shows as well stay fully transparent, as rgba was filled
                // with zeros.
                if (!covered(i)) continue;
                const rt::Colour b = black[i], w = white[i];
                // On black a pixel shows c * a, on white c * a + 255 * (1 - a).
                const int a = std::clamp(255 - (w.r - b.r), 0, 255);
                // Red alone gives the cover, since one cover applies to all three channels.
                p.rgba[o + 3] = static_cast<unsigned char>(a);
                if (a == 0) continue;
                // Divides the cover back out, as PNG and the rgba field hold straight colour: red
                // 100 on black and 227 on white give a cover of 128 and a red of 199.
                p.rgba[o + 0] = static_cast<unsigned char>(std::clamp(b.r * 255 / a, 0, 255));
                p.rgba[o + 1] = static_cast<unsigned char>(std::clamp(b.g * 255 / a, 0, 255));
                p.rgba[o + 2] = static_cast<unsigned char>(std::clamp(b.b * 255 / a, 0, 255));
            }
        out.push_back(std::move(p));
    }
    return out;
}

void writeKindPictures(const std::vector<KindPicture>& pictures, const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (const KindPicture& p : pictures) {
        const std::string file = (std::filesystem::path(folder) / (p.kind + ".png")).string();
        // The surface borrows p.rgba instead of copying it, so the picture must stay alive until
        // the surface is freed. SDL takes a non-const pointer, but saving only reads the pixels.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(p.rgba.data()), p.width, p.height, 32,
                                                            p.width * 4, SDL_PIXELFORMAT_RGBA32);
        const bool ok = s && IMG_SavePNG(s, file.c_str()) == 0;
        // Freed before the throw below, so a failed save does not leak the surface.
        if (s) SDL_FreeSurface(s);
        // Stops at the first failure; the pictures written before it stay in the folder.
        if (!ok) throw std::runtime_error("cannot write " + file + ": " + IMG_GetError());
    }
}

// withKindPictures() recognises a converted map by the "kinds-" in this name, so the two must
// change together.
std::string kindTilesetFile(KindGroup g) { return std::string("kinds-") + groupName(g) + ".tsj"; }

std::string kindTileset(const std::vector<KindPicture>& pictures, KindGroup g, const std::string& picturesFolder) {
    using ojson = nlohmann::ordered_json;
    ojson tiles = ojson::array();
    // The sizes start at 1, so a group without pictures still yields a tileset with a valid tile
    // size.
    int w = 1, h = 1, id = 0;
    for (const KindPicture& p : pictures) {
        if (p.group != g) continue;
        w = std::max(w, p.width);
        h = std::max(h, p.height);
        // A point object in the picture's own pixels, measured from its top-left corner.
        ojson origin = {{"height", 0},   {"id", 1},     {"name", "origin"}, {"point", true}, {"rotation", 0},
                        {"type", ""},    {"visible", true}, {"width", 0},   {"x", p.originX}, {"y", p.originY}};
        ojson layer = {{"draworder", "index"}, {"id", 2},       {"name", ""},    {"objects", ojson::array({origin})},
                       {"opacity", 1},         {"type", "objectgroup"}, {"visible", true}, {"x", 0}, {"y", 0}};
        // Ids count only the pictures of this group, from 0. withKindPictures() counts the same
        // way to work out its gids.
        tiles.push_back({{"id", id++},
                         {"image", picturesFolder + "/" + p.kind + ".png"},
                         {"imageheight", p.height},
                         {"imagewidth", p.width},
                         {"objectgroup", layer},
                         {"type", p.kind}});
    }
    ojson t = ojson::object();
    // Tiled marks a collection of separate images with 0 columns.
    t["columns"] = 0;
    t["grid"] = {{"height", 1}, {"orientation", "orthogonal"}, {"width", 1}};
    t["margin"] = 0;
    t["name"] = std::string("kinds: ") + groupName(g);
    // Makes a tile object's x and y its top-left corner, which withKindPictures() counts on when
    // it subtracts the origin. Tiled's default for orthogonal maps is the bottom-left corner.
    t["objectalignment"] = "topleft";
    t["spacing"] = 0;
    // After the loop id equals the number of tiles added.
    t["tilecount"] = id;
    t["tiledversion"] = "1.8.2";
    t["tileheight"] = h;
    t["tiles"] = std::move(tiles);
    t["tilewidth"] = w;
    t["type"] = "tileset";
    t["version"] = "1.8";
    return t.dump(1) + "\n";
}

namespace {

// Every object layer of the map, those in group layers too.
template <class F>
void eachObjectLayer(nlohmann::ordered_json& layers, F&& f) {
    // Layers are taken by reference, so f changes the map itself.
    for (auto& layer : layers) {
        if (layer.value("type", "") == "objectgroup") f(layer);
        if (layer.contains("layers")) eachObjectLayer(layer["layers"], f);
    }
}

}  // namespace

std::string withKindPictures(const std::string& mapJson, const std::vector<KindPicture>& pictures, const std::string& tilesets) {
    using ojson = nlohmann::ordered_json;
    ojson map = ojson::parse(mapJson);
    // If the map has no tilesets entry this creates a null one, which the first push_back turns
    // into an array.
    ojson& sets = map["tilesets"];
    // The next free gid after the map's own tilesets (one whose size the map does not say
    // gets room for a thousand tiles).
    long long next = 1;
    for (const auto& t : sets) {
        const std::string source = t.value("source", "");
        // Returns the original text untouched, so converting a map a second time changes nothing.
        if (source.find("kinds-") != std::string::npos) return mapJson;  // drawn with the pictures already
        // A tileset with firstgid 1 and 64 tiles moves next to 65; without a tilecount it moves to
        // 1001.
        next = std::max(next, t.value("firstgid", 1LL) + (t.contains("tilecount") ? t["tilecount"].get<long long>() : 1000));
    }
    struct Tile {
        long long gid;
        const KindPicture* picture;
    };
    std::map<std::string, Tile> byKind;
    for (const KindGroup g : {KindGroup::Terrain, KindGroup::Enemies, KindGroup::Pickups, KindGroup::Blocks, KindGroup::Platforms,
                              KindGroup::Hazards, KindGroup::Markers, KindGroup::Scenery}) {
        // With next at 65, a group of three pictures gets gids 65 to 67 and the following group
        // starts at 68. The entries point into pictures, which outlives the map.
        long long id = 0;
        for (const KindPicture& p : pictures)
            if (p.group == g) byKind[p.kind] = {next + id++, &p};
        // A group without pictures adds no tileset and uses up no gids.
        if (id == 0) continue;
        const std::string folder = tilesets.empty() || tilesets == "." ? "" : tilesets + "/";
        sets.push_back({{"firstgid", next}, {"source", folder + kindTilesetFile(g)}});
        next += id;
    }
    eachObjectLayer(map["layers"], [&](ojson& layer) {
        for (auto& o : layer["objects"]) {
            // Besides tile objects, paths and templates, everything else goes on to the lookup by
            // kind.
            if (o.contains("gid") || o.contains("polyline") || o.contains("polygon") || o.contains("template")) continue;
            // Tiled has stored an object's class under either key depending on its version; "type"
            // wins when it is not empty.
            const std::string kind = o.value("type", "").empty() ? o.value("class", "") : o.value("type", "");
            auto it = byKind.find(kind);
            // Objects of a kind without a picture keep their shape and position.
            if (it == byKind.end()) continue;
            const KindPicture& p = *it->second.picture;
            // The picture's top-left corner, so that its origin lies where the object stood.
            o["x"] = o.value("x", 0.0) - p.originX;
            // An object at y 300 whose picture has its origin at 12 moves to 288; the tile's
            // origin point records the same 12.
            o["y"] = o.value("y", 0.0) - p.originY;
            // Any size the object had is replaced, so Tiled shows the picture unscaled.
            o["width"] = p.width;
            o["height"] = p.height;
            o["gid"] = it->second.gid;
            // These flags mark a point or ellipse shape, which the object no longer is once it has
            // a gid.
            o.erase("point");
            o.erase("ellipse");
        }
    });
    return map.dump(1) + "\n";
}

}  // namespace vtools
