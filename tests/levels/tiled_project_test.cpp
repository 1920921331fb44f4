// The Tiled project in levels/ lists every kind of the game's registry as a class with its
// published fields, their types and defaults, and stays in step with the registry: a kind or
// a field added to the game without writing the project again fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "level_data.hpp"
#include "leveltools/tiled_project.hpp"

namespace {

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
}

TEST(TiledProject, EveryKindIsAClassWithItsFieldsTypesAndDefaults) {
    const vtools::GameData& data = vlevels::data();
    const auto project = nlohmann::json::parse(vtools::tiledProject(data.kinds));
    const auto& types = project.at("propertyTypes");
    ASSERT_EQ(types.size(), data.kinds.size());
    auto classOf = [&](const std::string& name) -> const nlohmann::json& {
        for (const auto& t : types)
            if (t.at("name") == name) return t;
        throw std::runtime_error("no class " + name);
    };
    for (rt::KindId k = 0; k < data.kinds.size(); ++k) {
        const nlohmann::json& t = classOf(data.kinds.info(k).name);
        EXPECT_EQ(t.at("type"), "class");
        EXPECT_NE(std::find(t.at("useAs").begin(), t.at("useAs").end(), "object"), t.at("useAs").end());
    }
    auto member = [&](const std::string& kind, const std::string& field) {
        for (const auto& m : classOf(kind).at("members"))
            if (m.at("name") == field) return m;
        return nlohmann::json();
    };
    // A star's slot is a whole number from 0; the hero's tuning is a real; an enemy's state is
    // an enumeration, a whole number; a flag is a bool; a family's fields reach its members.
    EXPECT_EQ(member("ostar", "number"), nlohmann::json({{"name", "number"}, {"type", "int"}, {"value", 0}}));
    EXPECT_EQ(member("o_char", "jump").at("type"), "float");
    EXPECT_EQ(member("o_char", "jump").at("value"), 10.0);
    EXPECT_EQ(member("oenemy", "die").at("type"), "int");
    EXPECT_EQ(member("oenemy", "pause").at("type"), "bool");
    // Neither computed fields nor arrays: a map cannot set them.
    EXPECT_TRUE(member("controller", "xview").is_null());
    EXPECT_TRUE(member("controller", "stars").is_null());
}

}  // namespace
