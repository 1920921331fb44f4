// The Tiled project in levels/ lists every kind a map places as a class of the creation data a
// map may give it, with types, defaults and what each does, and stays in step with the game: a
// kind or a field added without writing the project again fails here. The kinds' pictures are
// drawn by the game, and a map drawn with them places every instance where it stood.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "level_data.hpp"
#include "leveltools/kind_pictures.hpp"
#include "leveltools/tiled_project.hpp"

#include <unistd.h>

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* kRewrite = "write it again: build/tools/vesk-levelcheck --write-tiled-project levels/vesk.tiled-project";

TEST(TiledProject, TheCommittedFilesAreTheRegistrysOwn) {
    const vtools::GameData& data = vlevels::data();
    EXPECT_EQ(slurp(VESK_SOURCE_DIR "/levels/vesk.tiled-project"), vtools::tiledProject(data.kinds)) << kRewrite;
    EXPECT_EQ(slurp(std::string(VESK_SOURCE_DIR "/levels/") + vtools::kObjectTypesFile), vtools::tiledObjectTypes(data.kinds))
        << kRewrite;
    // The kinds' tilesets, with the pictures as the game draws them now.
    const std::vector<vtools::KindPicture> pictures = vtools::drawKindPictures(data);
    for (const vtools::PlacedKind& k : vtools::kindGroups())
        EXPECT_EQ(slurp(std::string(VESK_SOURCE_DIR "/levels/") + vtools::kindTilesetFile(k.group)),
                  vtools::kindTileset(pictures, k.group, vtools::kKindPicturesFolder))
            << kRewrite;
}

TEST(TiledProject, EveryPlacedKindIsAClassOfTheCreationDataAMapMayGiveIt) {
    const vtools::GameData& data = vlevels::data();
    const auto project = nlohmann::json::parse(vtools::tiledProject(data.kinds));
    const auto& types = project.at("propertyTypes");
    auto classOf = [&](const std::string& name) -> nlohmann::json {
        for (const auto& t : types)
            if (t.at("name") == name) return t;
        return nullptr;
    };
    // The kinds a designer places, each a class for objects and tiles; no menu kind, no kind
    // the game makes by itself.
    for (const vtools::PlacedKind& k : vtools::kindGroups()) {
        const nlohmann::json t = classOf(k.kind);
        ASSERT_FALSE(t.is_null()) << k.kind;
        EXPECT_EQ(t.at("type"), "class");
        EXPECT_NE(std::find(t.at("useAs").begin(), t.at("useAs").end(), "object"), t.at("useAs").end());
    }
    for (const char* internal : {"controllermenu", "olevelicon", "ofire", "oenemy1b", "ocoin2", "obrickhit"})
        EXPECT_TRUE(classOf(internal).is_null()) << internal;
    auto member = [&](const std::string& kind, const std::string& field) {
        const nlohmann::json t = classOf(kind);
        for (const auto& m : t.at("members"))
            if (m.at("name") == field) return m;
        return nlohmann::json();
    };
    // What a map may set, with its type, its default and what it does; nothing of the state.
    EXPECT_EQ(member("ostar", "number"),
              nlohmann::json({{"name", "number"}, {"type", "int"}, {"value", 0},
                              {"description", "which of the level's three star slots the star fills"}}));
    EXPECT_EQ(member("o_platform_lr", "spd").at("value"), 1.0);
    EXPECT_EQ(member("oboss", "life").at("value"), 5);
    EXPECT_EQ(member("o_platform", "sprite").at("propertyType"), "bridge picture");
    for (auto [kind, state] : {std::pair{"o_char", "jump"}, std::pair{"oenemy1", "die"}, std::pair{"oenemy1", "pause"},
                               std::pair{"o_platform_fall", "spd"}, std::pair{"controller", "xview"}})
        EXPECT_TRUE(member(kind, state).is_null()) << kind << "." << state;
}

TEST(KindPictures, TiledDrawsEachObjectWhereTheGamePlacesIt) {
    // Level 1 with its objects made tile objects of the kinds' tilesets: the same instances,
    // each where it stood, as the game reads the map.
    const vtools::GameData& data = vlevels::data();
    const std::string level = VESK_SOURCE_DIR "/levels/rlevel1.tmj";
    const std::vector<vtools::KindPicture> pictures = vtools::drawKindPictures(data);
    const fs::path dir = fs::temp_directory_path() / ("vesk_pictures_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string copy = (dir / "rlevel1.tmj").string();
    const std::string tilesets = fs::relative(vlevels::kLevels, dir).generic_string();
    const std::string drawn = vtools::withKindPictures(slurp(level), pictures, tilesets);
    std::ofstream(copy, std::ios::binary) << drawn;
    EXPECT_NE(drawn.find("\"gid\""), std::string::npos);
    EXPECT_EQ(vtools::withKindPictures(drawn, pictures, tilesets), drawn);  // once is enough

    const rt::RoomDef before = vlevels::loadMap(level), after = vlevels::loadMap(copy);
    ASSERT_EQ(before.instances.size(), after.instances.size());
    for (std::size_t i = 0; i < before.instances.size(); ++i) {
        SCOPED_TRACE(before.instances[i].where);
        EXPECT_EQ(after.instances[i].kind, before.instances[i].kind);
        EXPECT_NEAR(after.instances[i].x, before.instances[i].x, 1e-9);
        EXPECT_NEAR(after.instances[i].y, before.instances[i].y, 1e-9);
        EXPECT_EQ(after.instances[i].creationData, before.instances[i].creationData);
    }
    fs::remove_all(dir);

    // Every placed kind has a picture, at most as large as the view, its origin where the
    // game's own drawing has it: the hero 20 pixels right of its picture's left edge, a coin
    // at its centre, a brick at its top-left corner.
    ASSERT_EQ(pictures.size(), vtools::kindGroups().size());
    std::map<std::string, const vtools::KindPicture*> by;
    for (const vtools::KindPicture& p : pictures) {
        by[p.kind] = &p;
        EXPECT_GT(p.width, 0) << p.kind;
        EXPECT_LE(p.width, 854) << p.kind;
        EXPECT_EQ(p.rgba.size(), static_cast<std::size_t>(p.width * p.height * 4)) << p.kind;
    }
    EXPECT_TRUE(by["o_char"]->drawn);
    EXPECT_EQ(by["obrick"]->originX, 0);
    EXPECT_EQ(by["obrick"]->originY, 0);
    EXPECT_EQ(by["ocoin"]->originX, by["ocoin"]->width / 2.0);
    EXPECT_FALSE(by["controller"]->drawn);  // the controller draws nothing of its own: a labelled square
    EXPECT_FALSE(by["obackground"]->drawn);  // nor the sky, which fills the view
}

}  // namespace
