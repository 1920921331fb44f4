// Level maps from Tiled: what a map places, where, with which creation data, and the
// messages that a broken map gives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/instance.hpp"
#include "runtime/limits.hpp"
#include "runtime/tiled.hpp"
#include "tiled_data.hpp"

namespace {

using nlohmann::json;
using rt::Value;

// TBlock and TSlope register no fields of their own, so a map property on them can only name a
// built-in field. The broken-map case that puts 'hits' on a block tile relies on this to get "no
// field 'hits'".
struct TBlock : rt::Instance {};
struct TSlope : rt::Instance {};
// Has one field each of double, int and bool, to show that creation data holds all three as
// numbers: a true big arrives as 1.0 and lives 4 as 4.0. The defaults here play no part in
// parsing, which yields a room description and no instances.
struct THero : rt::Instance {
    double spd = 0;
    int lives = 3;
    bool big = false;
};
struct TCoin : rt::Instance {
    double value = 1;
    // An array field, registered like the others, which a single map property cannot fill. The "an
    // array field" case sets it to 1 and expects an error that says so.
    double trail[3] = {0, 0, 0};
};

// Only a label when the map is passed as text: no file of this name has to exist. It begins each
// error message, gives the room's source, and its folder is where relative tileset sources are
// looked up.
const char* kFile = "maps/rtest.tmj";

// Googletest builds a new fixture for each TEST_F, so every test starts with its own registry and
// manifest and cannot see what another one did.
class TiledMap : public ::testing::Test {
protected:
    // The kinds are registered first and the registry sealed after them, the order
    // TestWorld::build uses as well. A kind that a map names but that is not added here is
    // reported as unknown, which the cases with tt_rock and tt_ghost depend on.
    void SetUp() override {
        kinds.add<TBlock>("tt_block");
        kinds.add<TSlope>("tt_slope");
        kinds.add<THero>("tt_hero").field("spd", &THero::spd).field("lives", &THero::lives).field("big", &THero::big);
        kinds.add<TCoin>("tt_coin").field("value", &TCoin::value).field("trail", &TCoin::trail);
        kinds.seal();
        // Sprite properties are checked against the manifest, so names used in maps that should
        // load must be listed here. 'sbridge9' has to stay out, since one broken-map case expects
        // it to be missing.
        for (const char* name : {"sbridge0", "sbridge2"}) {
            rt::SpriteInfo s;
            s.name = name;
            s.width = 40;
            s.height = 40;
            assets.addSprite(s);
        }
    }

    // Goes through text instead of handing the json over, so the parser's own reading of JSON is
    // part of each test. A MapError is not caught here and fails the test that called it.
    rt::RoomDef parse(const json& map, const std::string& file = kFile) const {
        return rt::parseTiledMap(map.dump(), file, kinds, assets);
    }

    // The message of the MapError that parsing gives, or a failure when none comes.
    std::string errorOf(const std::string& text) const {
        // Takes text, not json, so that callers can pass input that is not JSON at all.
        // ADD_FAILURE records the failure and carries on, where FAIL would not compile in a
        // function that returns a value; the empty string returned then fails the caller's checks
        // on the message too.
        try {
            rt::parseTiledMap(text, kFile, kinds, assets);
        } catch (const rt::MapError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no MapError";
        return {};
    }

    // Both are handed to every parse call: the registry decides which kinds and fields a map may
    // name, the manifest which sprites.
    rt::KindRegistry kinds;
    rt::Manifest assets;
};

// Tiles 1..4: a block (class written as "type"), a slope (written as "class"), a coin with a
// property, and a tile that names no kind. Tiles 11..: the hero and a bridge piece.
json terrainTileset() {
    // A gid is the tileset's firstgid plus the tile's id, and ids count from 0: gid 3 is 1 + 2,
    // the coin. The tilecount is 4 but three tiles are listed, so gid 4 is a tile of this set that
    // has no class.
    return {{"firstgid", 1},
            {"name", "terrain"},
            {"tilewidth", 40},
            {"tileheight", 40},
            {"tilecount", 4},
            {"columns", 4},
            {"tiles",
             {{{"id", 0}, {"type", "tt_block"}},
              {{"id", 1}, {"class", "tt_slope"}},
              {{"id", 2},
               {"type", "tt_coin"},
               {"properties", json::array({{{"name", "value"}, {"type", "float"}, {"value", 10}}})}}}}};
}

json thingsTileset() {
    // The tiles are 60 high while the map's are 40, so a tile object's height shows up in its
    // expected y. With firstgid 11 and two tiles the set covers gids 11 and 12, which leaves 50
    // and 99 free for the cases that need a gid of no tileset. The hero's properties are listed as
    // big, then spd, and the tests expect that order back.
    return {{"firstgid", 11},
            {"name", "things"},
            {"tilewidth", 40},
            {"tileheight", 60},
            {"tilecount", 2},
            {"tiles",
             {{{"id", 0},
               {"type", "tt_hero"},
               {"properties",
                {{{"name", "big"}, {"type", "bool"}, {"value", true}},
                 {{"name", "spd"}, {"type", "float"}, {"value", 3}}}}},
              {{"id", 1}, {"type", "tt_block"}, {"properties", json::array({{{"name", "sprite"}, {"type", "string"}, {"value", "sbridge0"}}})}}}}};
}

// The type and the value are given separately and never compared here, so a case can make them
// disagree, such as an int that holds 2.5.
json prop(const std::string& name, const std::string& type, json value) {
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// The data is one flat list, row after row: column c of row r is at r * w + c. Nothing checks that
// it holds w * h entries, so a caller that wants a good layer must pass that many.
json tileLayer(int id, const std::string& name, int w, int h, std::vector<std::uint32_t> data) {
    return {{"id", id},      {"name", name},     {"type", "tilelayer"}, {"x", 0},          {"y", 0},
            {"width", w},    {"height", h},      {"opacity", 1},        {"visible", true}, {"data", data}};
}

json objectLayer(int id, const std::string& name, std::vector<json> objects) {
    // The draw order says "topdown", which in Tiled sorts objects by y, yet the tests expect
    // instances in the order of this list. In the first test the hero at y 160 comes before a coin
    // at y 20.25.
    return {{"id", id}, {"name", name}, {"type", "objectgroup"}, {"draworder", "topdown"}, {"objects", std::move(objects)}};
}

// The defaults make a valid 40 x 40 object without a class or gid, so the caller has to add one of
// them, or a polyline or polygon, through extra.
json object(int id, const std::string& name, double x, double y, json extra = json::object()) {
    json o = {{"id", id},        {"name", name}, {"x", x},          {"y", y},
              {"width", 40},     {"height", 40}, {"rotation", 0},   {"visible", true}};
    // Runs after the defaults are set, so a key in extra replaces the default of that name: a
    // point object passes width 0 and height 0.
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}

// A 10 x 6 map of 40-pixel tiles, with the two tilesets and the given layers. Lists are taken as
// vectors: a braced list of one json is a copy of it for clang, an array of one for gcc.
json mapWith(std::vector<json> layers) {
    // At 40 pixels a tile this is a room of 400 x 240. Tests reach into the result by index, so
    // the order matters: tilesets[0] is the terrain and tilesets[1] the things.
    return {{"type", "map"},      {"version", "1.10"},       {"orientation", "orthogonal"}, {"renderorder", "right-down"},
            {"infinite", false},  {"width", 10},             {"height", 6},                 {"tilewidth", 40},
            {"tileheight", 40},   {"nextlayerid", 9},        {"nextobjectid", 99},
            {"tilesets", {terrainTileset(), thingsTileset()}}, {"layers", std::move(layers)}};
}

// Gid 0 marks a cell with no tile, so a layer of these places nothing until a test fills single
// cells in.
std::vector<std::uint32_t> emptyCells(int n) { return std::vector<std::uint32_t>(static_cast<std::size_t>(n), 0); }

using Data = std::vector<std::pair<std::string, Value>>;

// ---- what a map places -----------------------------------------------------------------

TEST_F(TiledMap, PlacesTilesAndObjectsInLayerThenFileOrder) {
    // Written as row * 10 + column for the 10-wide layer. The coin at 2 * 10 + 7 is cell (7,2), so
    // it should land at x 7 * 40 = 280 and y 2 * 40 = 80.
    auto cells = emptyCells(60);
    cells[5 * 10 + 0] = 1;  // row 5: block, slope, gap, block
    cells[5 * 10 + 1] = 2;
    cells[5 * 10 + 3] = 1;
    cells[2 * 10 + 7] = 3;  // a coin tile, row 2, above the others' row: it still comes first
    json map = mapWith({
        objectLayer(2, "first", {object(4, "", 12, 34, {{"type", "tt_coin"}})}),
        tileLayer(1, "terrain", 10, 6, cells),
        objectLayer(3, "things",
                    {object(7, "hero", 80, 160, {{"class", "tt_hero"}}),
                     object(8, "", 300.5, 20.25, {{"type", "tt_coin"}, {"point", true}, {"width", 0}, {"height", 0}})}),
    });
    rt::RoomDef room = parse(map);

    EXPECT_EQ(room.source, kFile);
    EXPECT_EQ(room.width, 400);
    EXPECT_EQ(room.height, 240);
    // The where text is the place that error messages name. A tile gives its layer and its cell as
    // (column,row); an object gives its id, with the name in brackets only if it has one.
    struct Want {
        const char* kind;
        double x, y;
        const char* where;
    };
    // The two object layers stand on either side of the tile layer, so the list shows layer order
    // first: object 4 comes before every tile although its layer has the higher id. Inside the
    // tile layer the cells go row by row, and the gap at (2,5) gives no entry.
    const Want want[] = {
        {"tt_coin", 12, 34, "maps/rtest.tmj: object 4"},
        {"tt_coin", 280, 80, "maps/rtest.tmj: layer terrain tile (7,2)"},
        {"tt_block", 0, 200, "maps/rtest.tmj: layer terrain tile (0,5)"},
        {"tt_slope", 40, 200, "maps/rtest.tmj: layer terrain tile (1,5)"},
        {"tt_block", 120, 200, "maps/rtest.tmj: layer terrain tile (3,5)"},
        {"tt_hero", 80, 160, "maps/rtest.tmj: object 7 (hero)"},
        {"tt_coin", 300.5, 20.25, "maps/rtest.tmj: object 8"},
    };
    // An ASSERT, because the loop below indexes room.instances by the length of want and would run
    // past its end if the map had placed fewer.
    ASSERT_EQ(room.instances.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].where);
        EXPECT_EQ(room.instances[i].kind, want[i].kind);
        EXPECT_DOUBLE_EQ(room.instances[i].x, want[i].x);
        EXPECT_DOUBLE_EQ(room.instances[i].y, want[i].y);
        EXPECT_EQ(room.instances[i].where, want[i].where);
    }
    EXPECT_EQ(room.instances[1].creationData, (Data{{"value", 10.0}}));  // the tile's property
    EXPECT_TRUE(room.instances[2].creationData.empty());
}

TEST_F(TiledMap, FlipAndRotationBitsOfAGidAreIgnored) {
    // Each of the top four bits alone, then all four together, then two of them. The gid 2 |
    // 0x80000000 is 0x80000002 in the file and must still be read as gid 2, the slope.
    const std::uint32_t flags[] = {0x80000000u, 0x40000000u, 0x20000000u, 0x10000000u, 0xF0000000u, 0xA0000000u};
    std::vector<std::uint32_t> cells;
    for (std::uint32_t f : flags) cells.push_back(2u | f);
    // The layer is 6 x 1 in a map of 10 x 6, so a layer's own size counts for its cells. The
    // object carries a flag bit as well, because gids in object layers take the same masking as
    // those in tile layers.
    json map = mapWith({tileLayer(1, "terrain", 6, 1, cells),
                        objectLayer(2, "things", {object(5, "", 0, 100, {{"gid", 11u | 0x80000000u}})})});
    rt::RoomDef room = parse(map);
    ASSERT_EQ(room.instances.size(), std::size(flags) + 1);
    for (std::size_t i = 0; i < std::size(flags); ++i) {
        EXPECT_EQ(room.instances[i].kind, "tt_slope") << std::hex << flags[i];
        EXPECT_DOUBLE_EQ(room.instances[i].x, 40.0 * static_cast<double>(i));
    }
    EXPECT_EQ(room.instances.back().kind, "tt_hero");
}

TEST_F(TiledMap, TileObjectsStandOnTheirBottomLeftAndTakeTheTilesKindAndProperties) {
    // Tiled anchors a tile object at its bottom-left corner, while an instance's y is expected to
    // be the top, so the height is subtracted: 200 - 60 = 140 for the plain hero and 300 - 90 =
    // 210 for the tall one. The bridge keeps the helper's height of 40, which gives 40 - 40 = 0.
    json objects = {
        // The hero tile: 40 x 60, placed by its bottom-left corner at (100, 200).
        object(1, "plain", 100, 200, {{"gid", 11}, {"width", 40}, {"height", 60}}),
        // Scaled in the editor: the object's own height counts.
        object(2, "tall", 0, 300, {{"gid", 11}, {"width", 40}, {"height", 90}}),
        // An own property replaces the tile's of that name in its place; new ones follow.
        object(3, "own", 0, 60,
               {{"gid", 11}, {"height", 60}, {"properties", {prop("spd", "float", -2), prop("lives", "int", 7)}}}),
        // An own class wins over the tile's, and the tile's properties stay.
        object(4, "bridge", 200, 40, {{"gid", 12}, {"type", "tt_block"}}),
    };
    rt::RoomDef room = parse(mapWith({objectLayer(1, "things", objects.get<std::vector<json>>())}));
    ASSERT_EQ(room.instances.size(), 4u);
    EXPECT_EQ(room.instances[0].kind, "tt_hero");
    EXPECT_DOUBLE_EQ(room.instances[0].x, 100);
    EXPECT_DOUBLE_EQ(room.instances[0].y, 140);
    EXPECT_EQ(room.instances[0].creationData, (Data{{"big", 1.0}, {"spd", 3.0}}));
    EXPECT_DOUBLE_EQ(room.instances[1].y, 210);
    // The tile gives big, then spd 3. The object's spd of -2 takes over the second place instead
    // of being added at the end, and lives, which the tile does not have, follows.
    EXPECT_EQ(room.instances[2].creationData, (Data{{"big", 1.0}, {"spd", -2.0}, {"lives", 7.0}}));
    EXPECT_EQ(room.instances[3].kind, "tt_block");
    EXPECT_DOUBLE_EQ(room.instances[3].y, 0);
    EXPECT_EQ(room.instances[3].creationData, (Data{{"sprite", std::string("sbridge0")}}));
}

TEST_F(TiledMap, TileObjectsFollowTheirTilesetsObjectAlignment) {
    // The alignment says which point of the object's box its x and y name. For a 40 x 60 box at
    // (100, 200), "center" takes off half of each side, giving 80 and 170; "bottomright" takes off
    // the whole width and height, giving 60 and 140; "top" takes off half the width only. A map
    // that leaves it "unspecified" gets the bottom-left rule.
    struct Case {
        const char* alignment;
        double x, y;
    };
    // Object at (100, 200), 40 x 60.
    const Case cases[] = {{"unspecified", 100, 140}, {"bottomleft", 100, 140}, {"topleft", 100, 200},
                          {"center", 80, 170},       {"bottomright", 60, 140}, {"top", 80, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        json map = mapWith({objectLayer(1, "things", {object(1, "", 100, 200, {{"gid", 11}, {"height", 60}})})});
        // The alignment belongs to the tileset, not the object, so it is patched into the things
        // tileset, the one that holds gid 11.
        map["tilesets"][1]["objectalignment"] = c.alignment;
        rt::RoomDef room = parse(map);
        ASSERT_EQ(room.instances.size(), 1u);
        EXPECT_DOUBLE_EQ(room.instances[0].x, c.x);
        EXPECT_DOUBLE_EQ(room.instances[0].y, c.y);
    }
}

TEST_F(TiledMap, PropertiesBecomeCreationDataInOrderReadByTheirType) {
    // Not in alphabetical order, which a map container would give.
    json props = {
        prop("sprite", "string", "sbridge2"),
        prop("lives", "int", 4),
        prop("spd", "float", 2),            // Tiled writes a whole float without a point
        prop("big", "bool", true),
        prop("alpha", "float", 0.25),       // a built-in field
        prop("y", "string", "-3.5"),        // a number in a text, for a number field
    };
    // The field decides what a string property becomes: "-3.5" for the number field y turns into
    // -3.5, while the text for sprite stays a string once the manifest is found to have it. The
    // comparison covers order as well as values, since creation data is a list of pairs.
    rt::RoomDef room =
        parse(mapWith({objectLayer(1, "things", {object(1, "", 0, 0, {{"type", "tt_hero"}, {"properties", props}})})}));
    ASSERT_EQ(room.instances.size(), 1u);
    EXPECT_EQ(room.instances[0].creationData, (Data{{"sprite", std::string("sbridge2")},
                                                    {"lives", 4.0},
                                                    {"spd", 2.0},
                                                    {"big", 1.0},
                                                    {"alpha", 0.25},
                                                    {"y", -3.5}}));
    // A false bool is 0, and a number text may have spaces around it.
    props = {prop("big", "bool", false), prop("lives", "string", " 12 ")};
    // The text " 12 " is given for lives, an int field, and still arrives as the double 12.0 like
    // any other number.
    room = parse(mapWith({objectLayer(1, "things", {object(1, "", 0, 0, {{"type", "tt_hero"}, {"properties", props}})})}));
    ASSERT_EQ(room.instances.size(), 1u);
    EXPECT_EQ(room.instances[0].creationData, (Data{{"big", 0.0}, {"lives", 12.0}}));
}

TEST_F(TiledMap, PolylinesAndPolygonsAreMotionPathsNotInstances) {
    // In the file the points are relative to their object, and a Path holds them in room
    // coordinates. The last point of path1 is (100 + 200, 50 + 100) = (300, 150). These objects
    // carry no class, which for any other object without a gid is an error.
    json objects = {
        object(1, "path1", 100, 50,
               {{"width", 0}, {"height", 0}, {"polyline", {{{"x", 0}, {"y", 0}}, {{"x", 200}, {"y", 0}}, {{"x", 200}, {"y", 100}}}}}),
        object(2, "path2", 10, 20,
               {{"width", 0}, {"height", 0}, {"polygon", {{{"x", 0}, {"y", 0}}, {{"x", 40}, {"y", 0}}, {{"x", 40}, {"y", 40.5}}}}}),
        object(3, "", 0, 0, {{"type", "tt_block"}}),
    };
    rt::RoomDef room = parse(mapWith({objectLayer(1, "paths", objects.get<std::vector<json>>())}));
    ASSERT_EQ(room.instances.size(), 1u);
    ASSERT_EQ(room.paths.size(), 2u);

    const rt::Path& p1 = room.paths[0];
    EXPECT_EQ(p1.name(), "path1");
    EXPECT_FALSE(p1.closed());
    ASSERT_EQ(p1.points().size(), 3u);
    EXPECT_DOUBLE_EQ(p1.points()[0].x, 100);
    EXPECT_DOUBLE_EQ(p1.points()[0].y, 50);
    EXPECT_DOUBLE_EQ(p1.points()[2].x, 300);
    EXPECT_DOUBLE_EQ(p1.points()[2].y, 150);

    // A polygon differs from a polyline by the closed flag alone: the first point is not repeated
    // at the end, so three points in the file stay three. The last is (10 + 40, 20 + 40.5).
    const rt::Path& p2 = room.paths[1];
    EXPECT_EQ(p2.name(), "path2");
    EXPECT_TRUE(p2.closed());
    ASSERT_EQ(p2.points().size(), 3u);
    EXPECT_DOUBLE_EQ(p2.points()[2].x, 50);
    EXPECT_DOUBLE_EQ(p2.points()[2].y, 60.5);
}

TEST_F(TiledMap, MapPropertiesAndTheirDefaults) {
    {
        SCOPED_TRACE("defaults");
        // The map has no properties, so the room takes its name from the file: the folder and the
        // extension are dropped and "rlevel7" is left.
        rt::RoomDef room = parse(mapWith({}), "levels/rlevel7.tmj");
        EXPECT_EQ(room.name, "rlevel7");
        EXPECT_EQ(room.viewWidth, 854);
        EXPECT_EQ(room.viewHeight, 480);
        EXPECT_DOUBLE_EQ(room.viewX, 0);
        EXPECT_DOUBLE_EQ(room.viewY, 0);
        EXPECT_EQ(room.background, rt::colours::black);
        EXPECT_TRUE(room.instances.empty());
    }
    {
        SCOPED_TRACE("all given");
        json map = mapWith({});
        map["backgroundcolor"] = "#000000";
        // Numbers may be given as text here too, as view_height "720" shows. The map's own
        // backgroundcolor is set to black beforehand, so the expected colour proves that the
        // background property wins over it.
        map["properties"] = {prop("name", "string", "rlevel12"), prop("view_width", "int", 1280),
                             prop("view_height", "string", "720"), prop("view_x", "float", 2.5),
                             prop("view_y", "int", 40), prop("background", "color", "#ff102030")};
        rt::RoomDef room = parse(map);
        EXPECT_EQ(room.name, "rlevel12");
        EXPECT_EQ(room.viewWidth, 1280);
        EXPECT_EQ(room.viewHeight, 720);
        EXPECT_DOUBLE_EQ(room.viewX, 2.5);
        EXPECT_DOUBLE_EQ(room.viewY, 40);
        EXPECT_EQ(room.background, (rt::Colour{0x10, 0x20, 0x30, 0xff}));
    }
    {
        SCOPED_TRACE("the map's own background colour, alpha first");
        json map = mapWith({});
        map["backgroundcolor"] = "#80abcdef";
        // Tiled writes a colour of eight digits with alpha first, while rt::Colour takes it last:
        // the 80 at the front of "#80abcdef" becomes the fourth member.
        EXPECT_EQ(parse(map).background, (rt::Colour{0xab, 0xcd, 0xef, 0x80}));
    }
    {
        SCOPED_TRACE("a background text wins over the map's colour");
        json map = mapWith({});
        map["backgroundcolor"] = "#abcdef";
        map["properties"] = json::array({prop("background", "string", "#010203")});
        EXPECT_EQ(parse(map).background, rt::Colour::rgb(1, 2, 3));
    }
}

TEST_F(TiledMap, GroupLayersAndLayerOffsetsMoveWhatTheyHold) {
    // Offsets add up through the layers. The object at (100, 100) gets x + 10 from the group and y
    // + 5 from its own layer, so it ends at (110, 105).
    json inner = objectLayer(3, "inner", {object(1, "", 100, 100, {{"type", "tt_block"}})});
    inner["offsety"] = 5;
    json tiles = tileLayer(4, "tiles", 2, 1, {1, 0});
    json group = {{"id", 2}, {"name", "group"}, {"type", "group"}, {"offsetx", 10}, {"layers", {inner, tiles}}};
    json map = mapWith({group, objectLayer(5, "after", {object(2, "", 1, 2, {{"type", "tt_coin"}})}),
                        {{"id", 6}, {"name", "sky"}, {"type", "imagelayer"}, {"image", "sky.png"}}});
    rt::RoomDef room = parse(map);
    // Three instances from four top-level and nested content layers: the image layer is passed
    // over without an error and places nothing. The coin in the layer after the group keeps x 1,
    // so the group's offset ends with the group.
    ASSERT_EQ(room.instances.size(), 3u);
    EXPECT_DOUBLE_EQ(room.instances[0].x, 110);
    EXPECT_DOUBLE_EQ(room.instances[0].y, 105);
    EXPECT_DOUBLE_EQ(room.instances[1].x, 10);
    EXPECT_DOUBLE_EQ(room.instances[1].y, 0);
    EXPECT_DOUBLE_EQ(room.instances[2].x, 1);
}

TEST_F(TiledMap, InfiniteMapChunksComeRowByRow) {
    // Two 2 x 2 chunks side by side (Tiled stores whole chunks one after another) and one
    // above the origin.
    json layer = {{"id", 1},
                  {"name", "terrain"},
                  {"type", "tilelayer"},
                  {"chunks",
                   {{{"x", 0}, {"y", 0}, {"width", 2}, {"height", 2}, {"data", {1, 0, 0, 2}}},
                    {{"x", 2}, {"y", 0}, {"width", 2}, {"height", 2}, {"data", {2, 0, 1, 1}}},
                    {{"x", -2}, {"y", -2}, {"width", 2}, {"height", 2}, {"data", {0, 0, 0, 1}}}}}};
    json map = mapWith({layer});
    map["infinite"] = true;
    rt::RoomDef room = parse(map);
    // Only the places are compared, cut out of the where text by dropping the file name and the ":
    // " after it. That is enough to show the order.
    std::vector<std::string> got;
    for (const auto& pi : room.instances) got.push_back(pi.where.substr(std::string(kFile).size() + 2));
    // The cells of all chunks are sorted by row, then column. Taken chunk by chunk, (1,1) would
    // come before (2,0); here row 0 is finished across both chunks first. The chunk at (-2,-2) has
    // its only tile in its last cell, which is (-1,-1) and comes first of all.
    EXPECT_EQ(got, (std::vector<std::string>{"layer terrain tile (-1,-1)", "layer terrain tile (0,0)",
                                             "layer terrain tile (2,0)", "layer terrain tile (1,1)",
                                             "layer terrain tile (2,1)", "layer terrain tile (3,1)"}));
    ASSERT_EQ(room.instances.size(), 6u);
    // Negative cells give negative positions, -1 * 40 = -40, and are not cut off at the room's
    // edge.
    EXPECT_DOUBLE_EQ(room.instances[0].x, -40);
    EXPECT_DOUBLE_EQ(room.instances[0].y, -40);
    EXPECT_EQ(room.instances[1].kind, "tt_block");
    EXPECT_EQ(room.instances[2].kind, "tt_slope");
}

TEST_F(TiledMap, ExternalJsonTilesetsAreReadBesideTheMap) {
    // loadTiledMap reads the map from disk, where parseTiledMap is given its text. The coin's
    // value of 5 differs from the 10 in terrainTileset, so it shows that the data came from the
    // files and not from this test's helpers.
    rt::RoomDef room = rt::loadTiledMap(VESK_FIXTURES_DIR "/maps/external.tmj", kinds, assets);
    EXPECT_EQ(room.name, "external");
    EXPECT_EQ(room.width, 120);
    ASSERT_EQ(room.instances.size(), 4u);
    EXPECT_EQ(room.instances[0].kind, "tt_coin");
    EXPECT_DOUBLE_EQ(room.instances[0].x, 40);
    EXPECT_EQ(room.instances[0].creationData, (Data{{"value", 5.0}}));
    EXPECT_EQ(room.instances[3].kind, "tt_block");
    EXPECT_DOUBLE_EQ(room.instances[3].y, 40);
}

// editor.tmj was saved by Tiled itself (1.8): classes in "type", an empty "type" on objects
// without one, properties sorted by name, whole floats without a point, flipped tiles, a
// hidden layer inside a group.
TEST_F(TiledMap, AMapSavedByTheEditorLoads) {
    // The room's name is "reditor", not the "editor" that the file name alone would give, so the
    // fixture has to keep naming the room itself. Changing that map in Tiled means changing the
    // whole list below.
    rt::RoomDef room = rt::loadTiledMap(VESK_FIXTURES_DIR "/maps/editor.tmj", kinds, assets);
    EXPECT_EQ(room.name, "reditor");
    EXPECT_EQ(room.width, 160);
    EXPECT_EQ(room.height, 120);
    EXPECT_DOUBLE_EQ(room.viewX, 40);
    EXPECT_EQ(room.background, (rt::Colour{0x40, 0x50, 0x60, 0xff}));

    struct Want {
        const char* kind;
        double x, y;
        Data data;
    };
    // The order of the data is part of the check. The hero ends with lives after big and spd, as
    // an object's own property does when its tile does not have it.
    const Want want[] = {
        {"tt_slope", 80, 40, {{"alpha", 1.0}}},
        {"tt_block", 0, 80, {}},
        {"tt_block", 40, 80, {}},
        {"tt_block", 80, 80, {}},
        {"tt_block", 120, 80, {}},
        {"tt_hero", 40, 80, {{"big", 1.0}, {"spd", 2.0}, {"lives", 5.0}}},
        {"tt_coin", 100, 20, {{"sprite", std::string("sbridge0")}, {"value", 2.0}}},
        {"tt_coin", 130, 25, {}},
    };
    ASSERT_EQ(room.instances.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(room.instances[i].where);
        EXPECT_EQ(room.instances[i].kind, want[i].kind);
        EXPECT_DOUBLE_EQ(room.instances[i].x, want[i].x);
        EXPECT_DOUBLE_EQ(room.instances[i].y, want[i].y);
        EXPECT_EQ(room.instances[i].creationData, want[i].data);
    }
    ASSERT_EQ(room.paths.size(), 2u);
    EXPECT_EQ(room.paths[0].name(), "path1");
    EXPECT_FALSE(room.paths[0].closed());
    ASSERT_EQ(room.paths[0].points().size(), 3u);
    EXPECT_DOUBLE_EQ(room.paths[0].points()[2].x, 80);
    EXPECT_DOUBLE_EQ(room.paths[0].points()[2].y, 80);
    EXPECT_TRUE(room.paths[1].closed());
}

TEST_F(TiledMap, FilesThatCannotBeReadNameTheFile) {
    // Two names matter in this message: the map that was opened and the tileset it refers to. Each
    // has to appear, since the user may have to mend either one.
    const std::string xml = VESK_FIXTURES_DIR "/maps/xmltileset.tmj";
    try {
        rt::loadTiledMap(xml, kinds, assets);
        ADD_FAILURE() << "no MapError";
    } catch (const rt::MapError& e) {
        EXPECT_NE(std::string(e.what()).find(xml + ": tileset 'terrain.tsx'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot read the tileset file"), std::string::npos) << e.what();
    }
    const std::string missing = VESK_FIXTURES_DIR "/maps/no-such-level.tmj";
    try {
        rt::loadTiledMap(missing, kinds, assets);
        ADD_FAILURE() << "no MapError";
    } catch (const rt::MapError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    json map = mapWith({});
    // Although the map itself is passed as text, an external tileset is still looked for on disk,
    // beside kFile. That file does not exist, and the message must begin with the map's name
    // before it names the tileset.
    map["tilesets"] = json::array({{{"firstgid", 1}, {"source", "gone.tsj"}}});
    std::string msg = errorOf(map.dump());
    EXPECT_NE(msg.find("maps/rtest.tmj: tileset 'gone.tsj': cannot read"), std::string::npos) << msg;
}

// ---- broken maps -----------------------------------------------------------------------

// A good map that each case below breaks in one place.
json goodMap() {
    // One block tile at cell (2,0), a hero with id 5, a coin with id 6 and a path with id 9. The
    // error cases quote these ids, names and cells word for word, so a change here has to be
    // carried into their expected messages.
    auto cells = emptyCells(60);
    cells[2] = 1;
    return mapWith({tileLayer(1, "terrain", 10, 6, cells),
                    objectLayer(2, "things",
                                {object(5, "hero", 0, 0, {{"type", "tt_hero"}, {"properties", json::array({prop("spd", "float", 1)})}}),
                                 object(6, "", 40, 0, {{"type", "tt_coin"}}),
                                 object(9, "path1", 0, 0, {{"polyline", {{{"x", 0}, {"y", 0}}, {{"x", 5}, {"y", 0}}}}})})});
}

// These two return references into the map they are given, so a case can edit the object in place.
// They rely on goodMap's layout: layer 1 holds the objects, the hero first and the path third.
json& hero(json& m) { return m["layers"][1]["objects"][0]; }
json& path(json& m) { return m["layers"][1]["objects"][2]; }
// Replaces the hero's whole property list, so the property under test is the only one there and no
// error can come from another.
void heroProperty(json& m, json p) { hero(m)["properties"] = json::array({std::move(p)}); }

// The control for the cases below: since the unbroken map loads, an error there comes from the one
// thing that was changed.
TEST_F(TiledMap, TheGoodMapOfTheErrorCasesLoads) {
    rt::RoomDef room = parse(goodMap());
    EXPECT_EQ(room.instances.size(), 3u);
    EXPECT_EQ(room.paths.size(), 1u);
}

TEST_F(TiledMap, BrokenMapsGiveErrorsNamingTheFileAndThePlace) {
    struct Case {
        const char* name;
        // Changes a fresh copy of the good map through the reference, so no case sees another's
        // damage.
        std::function<void(json&)> breakIt;
        std::vector<std::string> mentions;  // besides the file name, which every message starts with
    };
    // Joined to the start of a message, as in hero5 + "has no class", this checks that the reason
    // follows the place directly. Listed as an entry of its own it only checks that the place is
    // named somewhere.
    const std::string hero5 = "object 5 (hero) in layer 2 (things): ";
    const std::string cell = "layer terrain tile (2,0)";
    // Some expected numbers follow from goodMap: removing one of 60 cells leaves 59, and gid 4
    // less firstgid 1 is tile 3. Moving the firstgids to 2 and 40 leaves gid 1 below both sets. An
    // object without an id is named by its position, "object #1". For a misspelt name such as
    // 'lifes' or 'view_widht' the message also has to mention the right one.
    const Case cases[] = {
        {"a top-level array", [](json& m) { m = json::array({1, 2}); }, {"not a Tiled map"}},
        {"no width", [](json& m) { m.erase("width"); }, {"has no \"width\""}},
        {"no tilewidth", [](json& m) { m.erase("tilewidth"); }, {"\"tilewidth\""}},
        {"no layers", [](json& m) { m.erase("layers"); }, {"\"layers\""}},
        {"width as text", [](json& m) { m["width"] = "10"; }, {"\"width\" must be a whole number"}},
        {"negative height", [](json& m) { m["height"] = -6; }, {"at least 1 x 1 tiles", "10 x -6"}},
        {"zero tile size", [](json& m) { m["tileheight"] = 0; }, {"tile size"}},
        {"isometric", [](json& m) { m["orientation"] = "isometric"; }, {"orthogonal"}},
        {"a tileset file", [](json& m) { m["type"] = "tileset"; }, {"is a tileset, not a map"}},
        {"a layer that is no object", [](json& m) { m["layers"][1] = 3; }, {"layer #2 is not a JSON object"}},
        {"a layer without type", [](json& m) { m["layers"][1].erase("type"); }, {"layer 2 (things): has no \"type\""}},
        {"an unknown layer type", [](json& m) { m["layers"][0]["type"] = "tiles"; }, {"layer 1 (terrain): unknown layer type"}},
        {"base64 tile data of too few cells", [](json& m) { m["layers"][0]["data"] = "AAAAAQ=="; m["layers"][0]["encoding"] = "base64"; },
         {"layer 1 (terrain)", "holds 1 gid, not the layer's 60"}},
        {"base64 tile data that is no text", [](json& m) { m["layers"][0]["encoding"] = "base64"; },
         {"layer 1 (terrain)", "base64 tile data must be a string"}},
        {"not base64", [](json& m) { m["layers"][0]["data"] = "AA*A"; m["layers"][0]["encoding"] = "base64"; },
         {"layer 1 (terrain)", "not base64"}},
        {"damaged zlib data", [](json& m) {
             // Five bytes come out of it. A gid takes four, so they are one gid and a part of the
             // next, and the message must say that instead of rounding down.
             m["layers"][0]["data"] = "eJzLSM3JyQcABiwCFQ==";  // "hello", not 60 cells
             m["layers"][0]["encoding"] = "base64";
             m["layers"][0]["compression"] = "zlib";
         },
         {"layer 1 (terrain)", "the tile data holds 1 gid and a part"}},
        {"an unknown compression", [](json& m) {
             m["layers"][0]["data"] = "AAAA";
             m["layers"][0]["encoding"] = "base64";
             m["layers"][0]["compression"] = "lzma";
         },
         {"layer 1 (terrain)", "unknown compression 'lzma'"}},
        {"compressed CSV", [](json& m) { m["layers"][0]["compression"] = "zlib"; }, {"layer 1 (terrain)", "CSV tile data cannot be compressed"}},
        {"an unknown encoding", [](json& m) { m["layers"][0]["encoding"] = "hex"; }, {"layer 1 (terrain)", "unknown tile data encoding 'hex'"}},
        {"short tile data", [](json& m) { m["layers"][0]["data"].erase(0); }, {"layer 1 (terrain)", "59 cells"}},
        {"a negative gid", [](json& m) { m["layers"][0]["data"][2] = -1; }, {cell, "not a tile gid"}},
        {"a gid of no tileset", [](json& m) { m["layers"][0]["data"][2] = 99; }, {cell, "gid 99 belongs to no tileset"}},
        {"a gid below every tileset", [](json& m) { m["tilesets"][0]["firstgid"] = 2; m["tilesets"][1]["firstgid"] = 40; },
         {cell, "gid 1 belongs to no tileset"}},
        {"a tile with no class", [](json& m) { m["layers"][0]["data"][2] = 4; }, {cell, "tile 3 of tileset 'terrain'", "no class"}},
        {"a tile of an unknown kind", [](json& m) { m["tilesets"][0]["tiles"][0]["type"] = "tt_rock"; },
         {cell, "unknown kind 'tt_rock'"}},
        {"a tile property of no field", [](json& m) { m["tilesets"][0]["tiles"][0]["properties"] = json::array({prop("hits", "int", 2)}); },
         {cell, "property 'hits'", "no field 'hits'"}},
        {"type and class disagree", [](json& m) { hero(m)["class"] = "tt_coin"; }, {hero5, "both type"}},
        {"an unknown kind", [](json& m) { hero(m)["type"] = "tt_ghost"; }, {hero5 + "unknown kind 'tt_ghost'"}},
        {"no kind", [](json& m) { hero(m).erase("type"); }, {hero5 + "has no class"}},
        {"no x", [](json& m) { hero(m).erase("x"); }, {hero5 + "has no \"x\""}},
        {"y as text", [](json& m) { hero(m)["y"] = "0"; }, {hero5 + "\"y\" must be a number"}},
        {"negative width", [](json& m) { hero(m)["width"] = -40; }, {hero5 + "negative size"}},
        {"no id", [](json& m) { hero(m).erase("id"); }, {"layer 2 (things): object #1: has no \"id\""}},
        {"a template", [](json& m) { hero(m)["template"] = "hero.tx"; }, {hero5, "template"}},
        {"a tile object of no tileset", [](json& m) { hero(m)["gid"] = 50; }, {hero5, "gid 50"}},
        {"an unknown field", [](json& m) { heroProperty(m, prop("lifes", "int", 2)); },
         {hero5 + "property 'lifes'", "no field 'lifes'", "lives"}},
        {"an int holding 2.5", [](json& m) { heroProperty(m, prop("lives", "int", 2.5)); }, {hero5 + "property 'lives'", "whole number"}},
        {"a float holding text", [](json& m) { heroProperty(m, prop("spd", "float", "2")); }, {hero5 + "property 'spd'"}},
        {"a bool holding text", [](json& m) { heroProperty(m, prop("big", "bool", "yes")); }, {hero5 + "property 'big'", "true or false"}},
        {"a number field given a word", [](json& m) { heroProperty(m, prop("spd", "string", "fast")); },
         {hero5 + "property 'spd'", "'fast' is not one"}},
        {"a number field given a colour", [](json& m) { heroProperty(m, prop("spd", "color", "#ff00ff00")); },
         {hero5 + "property 'spd'", "colour"}},
        {"a bad colour", [](json& m) { heroProperty(m, prop("spd", "color", "green")); }, {hero5 + "property 'spd'", "not a colour"}},
        {"a sprite not in the manifest", [](json& m) { heroProperty(m, prop("sprite", "string", "sbridge9")); },
         {hero5 + "property 'sprite'", "no sprite named 'sbridge9'"}},
        {"a sprite given a number", [](json& m) { heroProperty(m, prop("sprite", "int", 3)); }, {hero5 + "property 'sprite'", "sprite name"}},
        {"an object property", [](json& m) { heroProperty(m, prop("spd", "object", 6)); }, {hero5 + "property 'spd'", "object properties"}},
        {"a file property", [](json& m) { heroProperty(m, prop("sprite", "file", "a.png")); }, {hero5 + "property 'sprite'", "file properties"}},
        {"a class property", [](json& m) { heroProperty(m, prop("spd", "class", json::object())); }, {hero5 + "property 'spd'", "class"}},
        {"an array field", [](json& m) { m["layers"][1]["objects"][1]["properties"] = json::array({prop("trail", "float", 1)}); },
         {"object 6 in layer 2 (things): property 'trail'", "array"}},
        {"a property without value", [](json& m) { heroProperty(m, {{"name", "spd"}, {"type", "float"}}); }, {hero5, "no value"}},
        {"properties in the old form", [](json& m) { hero(m)["properties"] = {{"spd", 1}}; }, {hero5, "old"}},
        {"a path without a name", [](json& m) { path(m)["name"] = ""; }, {"object 9 in layer 2 (things)", "without a name"}},
        {"a path of one point", [](json& m) { path(m)["polyline"].erase(1); }, {"object 9 (path1)", "two points"}},
        {"two paths of one name", [](json& m) { m["layers"][1]["objects"].push_back(path(m)); m["layers"][1]["objects"][3]["id"] = 10; },
         {"object 10 (path1)", "second motion path"}},
        {"a path point without y", [](json& m) { path(m)["polyline"][1].erase("y"); }, {"object 9 (path1)", "point #2"}},
        {"an unknown map property", [](json& m) { m["properties"] = json::array({prop("view_widht", "int", 800)}); },
         {"map property 'view_widht'", "view_width"}},
        {"a view width in words", [](json& m) { m["properties"] = json::array({prop("view_width", "string", "wide")}); },
         {"map property 'view_width'", "number"}},
        {"a zero view height", [](json& m) { m["properties"] = json::array({prop("view_height", "int", 0)}); }, {"map property 'view_height'"}},
        {"a bad background", [](json& m) { m["properties"] = json::array({prop("background", "string", "#12345")}); },
         {"map property 'background'", "not a colour"}},
        {"a bad backgroundcolor", [](json& m) { m["backgroundcolor"] = "blue"; }, {"\"backgroundcolor\"", "not a colour"}},
        {"an empty room name", [](json& m) { m["properties"] = json::array({prop("name", "string", " ")}); }, {"map property 'name'"}},
        {"a tileset without firstgid", [](json& m) { m["tilesets"][1].erase("firstgid"); }, {"tileset #2", "firstgid"}},
        {"two tilesets at one firstgid", [](json& m) { m["tilesets"][1]["firstgid"] = 1; }, {"share firstgid 1"}},
        {"a tile listed twice", [](json& m) { m["tilesets"][0]["tiles"][1]["id"] = 0; }, {"tileset 'terrain': tile 0", "twice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json map = goodMap();
        c.breakIt(map);
        std::string msg = errorOf(map.dump());
        // Calling rfind with position 0 can only match at the very start, so this asks whether the
        // message begins with the file's name.
        EXPECT_EQ(msg.rfind(std::string(kFile) + ": ", 0), 0u) << msg;
        for (const std::string& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << "wanted \"" << m << "\" in: " << msg;
    }
}

TEST_F(TiledMap, TextThatIsNotJsonIsAnError) {
    // A map cut off in the middle, bytes that are not UTF-8, and a byte order mark before an
    // unclosed brace. All three must come out as a MapError with the same opening, not as an
    // exception of the JSON library.
    for (const char* text : {"{ \"width\": 10,", "\xfe\xfa", "\xef\xbb\xbf{"}) {
        std::string msg = errorOf(text);
        EXPECT_EQ(msg.rfind(std::string(kFile) + ": not a JSON map", 0), 0u) << msg;
    }
}

// What a file that is no map at all is, said plainly and naming the file; a number beyond a
// double names the file it is in, a map or its external tileset; two objects of one id and
// bytes that are not UTF-8 are said so, the bytes shown escaped.
TEST_F(TiledMap, MessagesSayWhatTheFileIsAndNameIt) {
    namespace fs = std::filesystem;
    // mkdtemp writes the folder's real name over the X characters, so the pattern has to be a
    // string that can be changed, and dir may only be made from it afterwards.
    std::string pattern = (fs::path(::testing::TempDir()) / "vesk-messages-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned and the loader opens it.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    json withTileset = mapWith({});
    // far.tsj is written into the same folder as far.tmj, the map that refers to it. The number
    // 1e400 is in the tileset alone, so the message must name both files.
    withTileset["tilesets"] = json::array({{{"firstgid", 1}, {"source", "far.tsj"}}});
    write("far.tsj", "{\"type\":\"tileset\",\"name\":\"far\",\"tilewidth\":1e400}");
    json twice = goodMap();
    // The coin, id 6 in the good map, gets the hero's id 5.
    twice["layers"][1]["objects"][1]["id"] = 5;
    std::string badKindText = goodMap().dump();
    // The bytes go in after dump, because dump itself throws on a string that is not UTF-8. Keys
    // are written in alphabetical order, so "layers" comes before "tilesets" and the first
    // "tt_hero" is the object's type, not the tile's.
    badKindText.replace(badKindText.find("tt_hero"), 7, "tt_\xff\xfe");
    // The length is given because the text has zero bytes in it; without it the string would end
    // at the first one, after three bytes. The 14 are the two of the byte order mark and six
    // characters of two bytes each. One case drops the mark with substr(2).
    const std::string utf16("\xff\xfe<\0m\0a\0p\0/\0>\0", 14);
    struct Case {
        const char* what;
        std::string file, text;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"an empty .tmx", "empty.tmx", "", {"empty.tmx: the map file is empty"}},
        {"an empty .tmj", "empty.tmj", "", {"empty.tmj: the map file is empty"}},
        {"a UTF-16 .tmx", "wide.tmx", utf16, {"wide.tmx: ", "UTF-16", "UTF-8"}},
        {"a UTF-16 .tmx without its mark", "bare.tmx", utf16.substr(2), {"bare.tmx: ", "UTF-16"}},
        {"a number beyond a double", "huge.tmj", "{\"type\":\"map\",\"width\":1e400}", {"huge.tmj: ", "1e400"}},
        {"a number beyond a double in a tileset", "far.tmj", withTileset.dump(), {"far.tmj: tileset 'far.tsj'", "beyond the range of a double"}},
        {"two objects with one id", "twice.tmj", twice.dump(), {"twice.tmj: object 5", "two objects with id 5"}},
        {"bytes that are not UTF-8", "bytes.tmj", badKindText, {"bytes.tmj: ", "tt_\\xff"}},
        {"bytes that are not UTF-8 in XML", "bytes.tmx",
         "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"40\" tileheight=\"40\">"
         "<objectgroup id=\"2\" name=\"o\"><object id=\"1\" type=\"tt_\xff\xfe\" x=\"0\" y=\"0\"/></objectgroup></map>",
         {"bytes.tmx: object 1", "unknown kind 'tt_\\xff\\xfe'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write(c.file, c.text);
        // Stays empty if nothing is thrown, in which case the check on the start of the message
        // fails as well.
        std::string msg;
        try {
            rt::loadTiledMap(path, kinds, assets);
            ADD_FAILURE() << "no MapError";
        } catch (const rt::MapError& e) {
            msg = e.what();
        }
        EXPECT_EQ(msg.rfind(dir.string() + "/", 0), 0u) << msg;
        for (const std::string& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << "wanted \"" << m << "\" in: " << msg;
        // The bad bytes may appear only in their escaped form, as the four characters \xff, so
        // that a message can be printed anywhere.
        EXPECT_EQ(msg.find("\xff"), std::string::npos) << "no raw bytes: " << msg;
    }
    std::error_code ec;
    // Passing an error code keeps remove_all from throwing, so a folder that cannot be cleaned up
    // does not fail the test.
    fs::remove_all(dir, ec);
}

// ---- hostile maps ------------------------------------------------------------------------

// Maps built to eat memory, hang or overflow: each is a clean error that names the file, the
// place and the limit, and quotes little of the file.
TEST_F(TiledMap, MapsBeyondTheLimitsAreCleanErrors) {
    struct Case {
        const char* name;
        // A function instead of a string, so each large text is built when its case runs and
        // released after it, not all of them at once when the table is made.
        std::function<std::string()> text;
        std::vector<std::string> mentions;
    };
    // Turns an edit of the good map into a function that gives the edited map's text. The inner
    // lambda keeps its own copy of f, since it runs long after edited has returned.
    auto edited = [](std::function<void(json&)> f) {
        return [f] {
            json m = goodMap();
            f(m);
            return m.dump();
        };
    };
    const std::string hero5 = "object 5 (hero) in layer 2 (things): ";
    // The sizes are picked so that one limit at a time is passed. A map of 10000 x 10000 tiles is
    // within the 100000 a side, but at 40 pixels a tile it is 400000 x 400000, over the area
    // limit. The width 53687091 times 40 is 2147483640, just under INT_MAX, so the tile count has
    // to be refused even though the pixel width would still fit an int.
    const Case cases[] = {
        {"100,000 nested brackets", [] { return std::string(100000, '['); }, {"nest deeper", "64"}},
        {"deep objects in a property",
         [] { return "{\"type\":\"map\",\"x\":" + std::string(70, '{') + std::string(70, '}') + "}"; }, {"nest deeper"}},
        {"10000 x 10000 tiles", edited([](json& m) { m["width"] = 10000; m["height"] = 10000; }),
         {"400000 x 400000 pixels", "1000000000 square pixels"}},
        {"a side near INT_MAX", edited([](json& m) { m["width"] = 53687091; }), {"53687091 x 6 tiles", "100000 tiles a side"}},
        {"huge tiles", edited([](json& m) { m["tilewidth"] = 1 << 20; }), {"1048576 x 40 pixels", "4096"}},
        {"a layer of 2^32 x 2^32 tiles", edited([](json& m) {
             // In 64 bits the product of the two sides, 2^64, wraps round to 0, which is just the
             // number of cells in the empty data. A check of the product alone would accept this
             // layer, so each side has to be checked first.
             m["layers"][0]["width"] = 4294967296LL;
             m["layers"][0]["height"] = 4294967296LL;
             m["layers"][0]["data"] = json::array();
         }),
         {"layer 1 (terrain)", "4294967296 x 4294967296 tiles", "100000 tiles a side"}},
        {"a layer of many cells", edited([](json& m) {
             // Each side is within 100000, but together they make 25,000,000 cells, over the
             // 4,000,000 for one layer. The data still has 60 entries, and the message has to be
             // about the size, not about the missing cells.
             m["layers"][0]["width"] = 5000;
             m["layers"][0]["height"] = 5000;
         }),
         {"layer 1 (terrain)", "4000000 tiles in all"}},
        {"a chunk far away", edited([](json& m) {
             // The column 2^40 does not fit an int, so it must be compared with the limit before
             // it is narrowed or multiplied by the tile size.
             m["layers"][0]["chunks"] = json::array({{{"x", 1LL << 40}, {"y", 0}, {"width", 1}, {"height", 1}, {"data", {1}}}});
         }),
         {"chunk #1", "+-100000 tiles"}},
        {"a depth of 1e300", edited([](json& m) { heroProperty(m, prop("spd", "float", 1e300)); }),
         {hero5 + "property 'spd'", "beyond the limit of +-10000000"}},
        {"a jump of 1e12 in a text", edited([](json& m) { heroProperty(m, prop("spd", "string", "1e12")); }),
         {hero5 + "property 'spd'", "beyond the limit"}},
        {"an int of 2^53", edited([](json& m) { heroProperty(m, prop("lives", "int", 9007199254740992LL)); }),
         {hero5 + "property 'lives'", "9007199254740992 is beyond the limit"}},
        {"x far away", edited([](json& m) { hero(m)["x"] = 1e300; }), {hero5 + "\"x\" is 1e+300, beyond the limit"}},
        {"a layer offset far away", edited([](json& m) { m["layers"][1]["offsetx"] = -1e9; }), {"layer 2 (things)", "\"offsetx\""}},
        {"a view far away", edited([](json& m) { m["properties"] = json::array({prop("view_x", "float", 1e20)}); }),
         {"map property 'view_x'", "beyond the limit"}},
        {"a path point far away", edited([](json& m) { path(m)["polyline"][1]["x"] = 5e7; }), {"object 9 (path1)", "point #2"}},
        {"100,001 instances", edited([](json& m) {
             json objs = json::array();
             // The list alone is one over the limit of 100000. The ids all differ, so the error
             // for two objects of one id cannot come first.
             for (int i = 0; i < 100001; ++i) objs.push_back({{"id", i}, {"x", 0}, {"y", 0}, {"type", "tt_block"}});
             m["layers"][1]["objects"] = objs;
         }),
         {"more instances than the limit of 100000"}},
        {"a tile layer of 100,001 tiles", edited([](json& m) {
             // A full layer of 1000 x 101 is 101,000 tiles. That is well within the limit on
             // cells, and the room of 40000 x 4040 pixels is within the area limit, so only the
             // count of instances is left to refuse it.
             m["width"] = 1000;
             m["height"] = 101;
             m["layers"][0]["width"] = 1000;
             m["layers"][0]["height"] = 101;
             m["layers"][0]["data"] = std::vector<int>(101000, 1);
         }),
         {"more instances than the limit of 100000"}},
        {"300 tilesets", edited([](json& m) {
             json sets = json::array();
             // Each set gets its own firstgid, since two sets that share one are an error of their
             // own.
             for (int i = 0; i < 300; ++i) sets.push_back({{"firstgid", 1 + i}, {"name", "t"}});
             m["tilesets"] = sets;
         }),
         {"300 tilesets", "limit is 256"}},
        {"a long object name", edited([](json& m) { hero(m)["name"] = std::string(300, 'n'); }),
         {"\"name\" is longer than the limit of 256"}},
        {"a long text value", edited([](json& m) { heroProperty(m, prop("sprite", "string", std::string(5000, 's'))); }),
         {hero5 + "property 'sprite'", "4096"}},
        {"a long unknown kind", edited([](json& m) { hero(m)["type"] = std::string(250, 'k') + "\n\x1b[31m"; }),
         {hero5 + "unknown kind 'kkkk", "...'"}},
        {"a huge value where a number goes", edited([](json& m) { hero(m)["y"] = std::string(1 << 20, 'y'); }),
         {hero5 + "\"y\" must be a number, not \"yyyy"}},
        // Small files that would take long or much memory to read: empty cells packed tight
        // in many layers, and many empty objects.
        {"five layers of 2000 x 2000 empty cells, zstd", [] {
             // Each added layer has 4,000,000 cells, exactly what one layer may have, so only the
             // total can refuse them. The terrain's 60 cells and four such layers make 16,000,060,
             // just over 16,000,000, so the fourth one is named: id 10 + 3 = 13. Tiles of 1 x 1
             // pixel keep the room's area far below its own limit.
             json m = goodMap();
             m["width"] = m["height"] = 2000;
             m["tilewidth"] = m["tileheight"] = 1;
             const std::string packed = rt::encodeTileData(std::vector<std::uint32_t>(2000 * 2000, 0), "zstd");
             for (int i = 0; i < 5; ++i)
                 m["layers"].push_back({{"type", "tilelayer"}, {"id", 10 + i}, {"name", "empty"}, {"width", 2000},
                                        {"height", 2000}, {"encoding", "base64"}, {"compression", "zstd"}, {"data", packed}});
             return m.dump();
         },
         {"layer 13 (empty)", "more cells than the limit of 16000000"}},
        {"250,001 empty objects", [] {
             std::string text = goodMap().dump();
             // One empty object and 250,000 more make 250,001. The list is put in front of the
             // map's closing brace under a key that is no part of a map, so what the parser has no
             // use for counts towards the limit too.
             std::string pad = ",\"padding\":[{}";
             for (int i = 0; i < 250000; ++i) pad += ",{}";
             return text.insert(text.size() - 1, pad + "]");
         },
         {"more than the limit of 250000 objects"}},
        {"250,001 empty XML elements", [] {
             // The text is XML although kFile ends in .tmj, so the format is told from the
             // content. The limit on objects holds for elements in the same way.
             std::string text = "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"40\" tileheight=\"40\">";
             for (int i = 0; i < 250001; ++i) text += "<x/>";
             return text + "</map>";
         },
         {"more than the limit of 250000 objects"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string msg = errorOf(c.text());
        EXPECT_EQ(msg.rfind(std::string(kFile) + ": ", 0), 0u) << msg;
        for (const std::string& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << "wanted \"" << m << "\" in: " << msg;
        // These bounds hold for every case, above all for those with a value of a million
        // characters or a kind name with a line break and an escape character in it: a message
        // quotes only the start of such text and stays on one line.
        EXPECT_LT(msg.size(), 400u) << msg;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        EXPECT_EQ(msg.find('\x1b'), std::string::npos) << msg;
    }
}

// A tileset `source` is a relative path that stays in the map's folder (or the game's levels
// folder) and names a regular file; no message quotes what the file holds.
TEST_F(TiledMap, TilesetSourcesStayInsideTheMapsFolder) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::path(::testing::TempDir()) / "vesk-tileset-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The map's folder and the levels folder are siblings, so a source can go up from one into the
    // other, and a file placed in root itself is in neither.
    const fs::path root = pattern, maps = root / "maps", levels = root / "levels";
    fs::create_directories(maps / "sub");
    fs::create_directories(levels);
    auto writeText = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
    const std::string tileset = terrainTileset().dump();
    writeText(maps / "terrain.tsj", tileset);
    writeText(maps / "sub" / "terrain.tsj", tileset);
    writeText(levels / "shared.tsj", tileset);
    // The same valid tileset as in the allowed places, so when it is refused the reason can only
    // be where it is.
    writeText(root / "outside.tsj", tileset);
    writeText(maps / "secret.tsj", "SECRET-CONTENT {{{ not json");
    // One byte over the limit, so the boundary itself is tested. The content is only spaces, and
    // the message must be about the size, not the JSON.
    writeText(maps / "big.tsj", std::string(rt::limits::kTilesetFileBytes + 1, ' '));
    // The link's own name is inside the map's folder and has no ".." in it, so checking the text
    // of the source is not enough: the path has to be resolved before it is compared with the
    // folder.
    fs::create_symlink(root / "outside.tsj", maps / "link.tsj");
    // Opening a pipe that has no writer waits for one, so a loader that simply opened the file
    // would hang here. The kind of file has to be found out without such a wait.
    ASSERT_EQ(::mkfifo((maps / "fifo.tsj").c_str(), 0644), 0);
    fs::create_directories(maps / "folder.tsj");

    // No map is written at this path. The parser gets the text directly and uses the path for its
    // messages and to find the folder that sources are relative to.
    const std::string mapPath = (maps / "rtest.tmj").string();
    auto load = [&](const std::string& source, std::string& error) {
        // The cells are all empty, so the map needs nothing from its tileset, and the result
        // depends only on whether the source can be read.
        json m = mapWith({tileLayer(1, "terrain", 10, 6, emptyCells(60))});
        m["tilesets"] = json::array({{{"firstgid", 1}, {"source", source}}});
        try {
            // The last argument names the second folder that sources may lead into; the other
            // tests leave it out. It is what lets "../levels/shared.tsj" load.
            rt::parseTiledMap(m.dump(), mapPath, kinds, assets, levels.string());
            return true;
        } catch (const rt::MapError& e) {
            error = e.what();
            return false;
        }
    };
    // A ".." is not refused as such. What counts is where the path ends: "sub/../terrain.tsj"
    // comes back to the map's folder, while "sub/../../outside.tsj" in the list below goes one
    // step too far.
    for (const char* good : {"terrain.tsj", "sub/terrain.tsj", "sub/../terrain.tsj", "../levels/shared.tsj"}) {
        std::string error;
        EXPECT_TRUE(load(good, error)) << good << ": " << error;
    }
    // The first entry is a file that loads under its relative name, so it is refused for being
    // absolute and for nothing else. The second text of each pair is a part of the message that
    // gives the reason.
    const std::pair<std::string, std::string> bad[] = {
        {(maps / "terrain.tsj").string(), "relative"},
        {"/dev/zero", "relative"},
        {"/dev/urandom", "relative"},
        {"../outside.tsj", "leads out"},
        {"sub/../../outside.tsj", "leads out"},
        {"link.tsj", "leads out"},
        {"fifo.tsj", "not a regular file"},
        {"folder.tsj", "a folder"},
        {"missing.tsj", "No such file"},
        {"big.tsj", "larger than the limit of 4194304 bytes"},
        {"secret.tsj", "not a JSON tileset"},
    };
    for (const auto& [source, why] : bad) {
        std::string error;
        EXPECT_FALSE(load(source, error)) << source;
        EXPECT_EQ(error.rfind(mapPath + ": tileset '", 0), 0u) << error;
        EXPECT_NE(error.find(why), std::string::npos) << source << ": " << error;
        // The search minds upper and lower case, so the source name 'secret.tsj', which the
        // message does quote, does not match; only the file's content would.
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(TiledMap, OnlyARegularMapFileOfAtMostTheLimitIsRead) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::path(::testing::TempDir()) / "vesk-mapfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    ASSERT_EQ(::mkfifo((root / "fifo.tmj").c_str(), 0644), 0);
    // Larger by one byte than a map file may be. Map files have a limit of their own, four times
    // that of tilesets.
    std::ofstream(root / "big.tmj", std::ios::binary) << std::string(rt::limits::kMapFileBytes + 1, ' ');
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "not a regular file"},
        {(root / "fifo.tmj").string(), "not a regular file"},
        {root.string(), "a folder"},
        {(root / "big.tmj").string(), "larger than the limit of 16777216 bytes"},
        {(root / "none.tmj").string(), "No such file"},
    };
    // These are the paths of the map itself. /dev/zero never ends and the pipe has no writer, so a
    // loader that read first and checked later would not come back from either.
    for (const auto& [file, why] : cases) {
        try {
            rt::loadTiledMap(file, kinds, assets);
            ADD_FAILURE() << file << " loaded";
        } catch (const rt::MapError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind(file + ": cannot read the map file: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(why), std::string::npos) << msg;
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

// ---- a hand-made map -------------------------------------------------------------------

struct DemoBlock : rt::Instance {};
// The demo map names kinds of its own, so its test makes its own registry: the one in the TiledMap
// fixture is sealed with other kinds.
struct DemoHero : rt::Instance {};
struct DemoCoin : rt::Instance {};

TEST(TiledDemoMap, IsAWideRoomWithAGroundGapBlocksAHeroAndCoins) {
    rt::KindRegistry kinds;
    kinds.add<DemoBlock>("odemo_block");
    kinds.add<DemoHero>("odemo_hero");
    kinds.add<DemoCoin>("odemo_coin");
    kinds.seal();
    // Left empty, so the map loads only as long as it names no sprite in a property.
    rt::Manifest assets;
    rt::RoomDef room = rt::loadTiledMap(VESK_FIXTURES_DIR "/maps/demo.tmj", kinds, assets);
    EXPECT_EQ(room.name, "rdemo");
    EXPECT_EQ(room.width, 3200);
    EXPECT_EQ(room.height, 480);

    int heroes = 0, coins = 0, floating = 0;
    // One entry for each column of the room, 3200 / 40 = 80.
    std::vector<bool> ground(80, false);
    for (const auto& pi : room.instances) {
        if (pi.kind == "odemo_hero") ++heroes;
        if (pi.kind == "odemo_coin") ++coins;
        if (pi.kind != "odemo_block") continue;
        // The room has 12 rows, and y 400 and beyond are the lowest two. A block there marks its
        // column: x 3160 / 40 gives 79, the last entry. The index is not checked, so ground blocks
        // must lie within the room's width. Blocks higher up count as floating.
        if (pi.y >= 400) ground[static_cast<std::size_t>(pi.x / 40)] = true;
        else ++floating;
    }
    EXPECT_EQ(heroes, 1);
    // Lower bounds instead of exact counts, so coins and floating blocks can be added to the map
    // without touching this test; the hero must stay the only one.
    EXPECT_GE(coins, 3);
    EXPECT_GE(floating, 3);
    EXPECT_TRUE(ground.front());
    EXPECT_TRUE(ground.back());
    // Counts the columns left without a ground block. With the first and last column filled, as
    // checked just above, any gap lies between two stretches of ground.
    EXPECT_NE(std::count(ground.begin(), ground.end(), false), 0) << "the ground row has no gap";
}

}  // namespace
