// Maps as Tiled saves them: level 1 saved by Debian's Tiled in each of its tile layer formats
// (CSV, XML tiles, base64 plain and compressed with zlib, gzip and zstd), as JSON and as
// XML, and with its tileset in an external .tsx file, gives the same room as the JSON map of
// the game. With Tiled installed, the game's own maps are saved again through it and read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "level_data.hpp"
#include "runtime/limits.hpp"
#include "runtime/tiled.hpp"
#include "tiled_data.hpp"

namespace {

namespace fs = std::filesystem;

using vlevels::data;
using vlevels::kLevels;
const std::string& kSaved = vlevels::kSavedByTiled;

std::string placeIn(const std::string& where, const std::string& source) {
    return where.rfind(source, 0) == 0 ? where.substr(source.size()) : where;
}

// Everything of a room but the file it came from.
void expectSameRoom(const rt::RoomDef& want, const rt::RoomDef& got) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.viewWidth, want.viewWidth);
    EXPECT_EQ(got.viewHeight, want.viewHeight);
    EXPECT_EQ(got.viewX, want.viewX);
    EXPECT_EQ(got.viewY, want.viewY);
    EXPECT_EQ(got.background, want.background);
    EXPECT_EQ(got.properties, want.properties);
    EXPECT_EQ(got.paths.size(), want.paths.size());
    ASSERT_EQ(got.instances.size(), want.instances.size());
    for (std::size_t i = 0; i < want.instances.size(); ++i) {
        const rt::PlacedInstance &a = want.instances[i], &b = got.instances[i];
        ASSERT_EQ(b.kind, a.kind) << "instance " << i;
        EXPECT_EQ(b.x, a.x) << a.where;
        EXPECT_EQ(b.y, a.y) << a.where;
        EXPECT_EQ(b.creationData, a.creationData) << a.where;
        EXPECT_EQ(placeIn(b.where, got.source), placeIn(a.where, want.source));
    }
}

rt::RoomDef load(const std::string& path) { return vlevels::loadMap(path); }

// Level 1 as it was first built: the map the fixtures were saved from.
const std::string kLevel1 = VESK_FIXTURES_DIR "/maps/first_levels/rlevel1.tmj";

TEST(TiledFormats, EveryFormatTiledSavesGivesTheSameRoom) {
    const rt::RoomDef level1 = load(kLevel1);
    for (const char* file : {"rlevel1-csv.tmx", "rlevel1-xml.tmx", "rlevel1-base64.tmj", "rlevel1-base64.tmx",
                             "rlevel1-zlib.tmj", "rlevel1-zlib.tmx", "rlevel1-gzip.tmj", "rlevel1-gzip.tmx",
                             "rlevel1-zstd.tmj", "rlevel1-zstd.tmx", "rlevel1-tsx.tmx"}) {
        SCOPED_TRACE(file);
        expectSameRoom(level1, load(kSaved + file));
    }
}

TEST(TiledFormats, CompressedDataNeverGrowsBeyondItsLayer) {
    std::vector<std::uint32_t> gids(40 * 12);
    std::mt19937 rng(7);
    for (auto& g : gids) g = rng() % 3 == 0 ? static_cast<std::uint32_t>(rng() % 40) : 0;
    for (const char* c : {"", "zlib", "gzip", "zstd"}) {
        SCOPED_TRACE(c);
        std::vector<std::uint32_t> back;
        std::string why;
        ASSERT_TRUE(rt::decodeTileData(rt::encodeTileData(gids, c), c, gids.size(), back, why)) << why;
        EXPECT_EQ(back, gids);
        // A million cells of nothing, for a layer of 480: refused without unpacking them all.
        const std::string bomb = rt::encodeTileData(std::vector<std::uint32_t>(1000000, 0), c);
        EXPECT_FALSE(rt::decodeTileData(bomb, c, gids.size(), back, why));
        EXPECT_NE(why.find(std::string(c).empty() ? "not the layer's 480" : "more than the layer's cells"), std::string::npos)
            << why;
        // Cut short.
        const std::string whole = rt::encodeTileData(gids, c);
        EXPECT_FALSE(rt::decodeTileData(whole.substr(0, whole.size() / 2), c, gids.size(), back, why));
    }
}

TEST(TiledFormats, BrokenXmlNamesTheFile) {
    const std::string file = kSaved + "broken.tmx";
    struct Case {
        const char* xml;
        const char* says;
    };
    const Case cases[] = {
        {"<map width=\"2\"", "not a Tiled XML file"},
        {"<?xml version=\"1.0\"?><level/>", "not a Tiled map: its XML holds <level>"},
        {"<?xml version=\"1.0\"?><map/>", "has no \"width\""},
        {"<map width=\"two\" height=\"1\" tilewidth=\"40\" tileheight=\"40\"/>", "\"width\" must be a whole number, not \"two\""},
        {"<map width=\"2\" height=\"1\" tilewidth=\"40\" tileheight=\"40\"><layer id=\"1\" name=\"t\" width=\"2\" height=\"1\">"
         "<data encoding=\"csv\">1,x</data></layer></map>",
         "layer t tile (1,0): holds \"x\", not a tile gid"},
        {"<map width=\"2\" height=\"1\" tilewidth=\"40\" tileheight=\"40\"><objectgroup id=\"2\" name=\"o\">"
         "<object id=\"5\" type=\"ostar\" x=\"10\" y=\"10\"><properties><property name=\"number\" type=\"int\" value=\"one\"/>"
         "</properties></object></objectgroup></map>",
         "object 5 in layer 2 (o): property 'number': an int property must hold a whole number, not \"one\""},
        {"<map width=\"2\" height=\"1\" tilewidth=\"40\" tileheight=\"40\"><tileset firstgid=\"1\" source=\"nowhere.tsx\"/></map>",
         "tileset 'nowhere.tsx': cannot read the tileset file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            rt::parseTiledMap(c.xml, file, data().kinds, data().assets, kLevels);
            ADD_FAILURE() << "no MapError";
        } catch (const rt::MapError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind(file + ": ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
        }
    }
}

// ---- through Tiled itself ------------------------------------------------------------------

bool haveTiled() { return std::system("command -v tiled >/dev/null 2>&1") == 0; }

// Saves the map again through Tiled's command line, in the format of the output's extension.
void exportThroughTiled(const std::string& from, const std::string& to) {
    const std::string cmd = "QT_QPA_PLATFORM=offscreen tiled --export-map " + std::string(to.ends_with(".tmx") ? "tmx" : "json") +
                            " '" + from + "' '" + to + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_TRUE(fs::exists(to)) << cmd;
}

TEST(TiledFormats, TheGamesMapsSavedAgainByTiledGiveTheSameRooms) {
    if (!haveTiled()) GTEST_SKIP() << "Tiled is not installed (scripts/deps.sh installs it)";
    const fs::path dir = fs::temp_directory_path() / ("vesk_tiled_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The game's maps, saved as XML and as JSON.
    for (const auto& e : fs::directory_iterator(kLevels)) {
        if (e.path().extension() != ".tmj" || e.path().stem().string().rfind("rlevel", 0) != 0) continue;  // not the template
        for (const char* ext : {".tmx", ".tmj"}) {
            const std::string saved = (dir / (e.path().stem().string() + ext)).string();
            SCOPED_TRACE(saved);
            exportThroughTiled(e.path().string(), saved);
            expectSameRoom(load(e.path().string()), load(saved));
        }
    }
    // Level 1 in each base64 format, saved from JSON to XML and from XML to JSON: Tiled keeps
    // the map's format, and the game reads what it wrote.
    const rt::RoomDef level1 = load(kLevel1);
    for (const std::string c : {"base64", "zlib", "gzip", "zstd"})
        for (const auto& [in, out] : {std::pair{".tmj", ".tmx"}, std::pair{".tmx", ".tmj"}}) {
            const std::string saved = (dir / ("rlevel1-" + c + out)).string();
            SCOPED_TRACE(saved);
            exportThroughTiled(kSaved + "rlevel1-" + c + in, saved);
            std::string text, why;
            ASSERT_TRUE(rt::readLimitedFile(saved, 1 << 20, text, why)) << why;
            EXPECT_NE(text.find(c == "base64" ? "base64" : "\"" + c + "\""), std::string::npos) << "Tiled kept the format";
            expectSameRoom(level1, load(saved));
        }
    fs::remove_all(dir);
}

}  // namespace
