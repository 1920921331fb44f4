/*
 * Writes the registered kinds as JSON for the Tiled map editor, in two forms: a project with its
 * property types, and a plain list of object types. Both walk the registry in id order and take a
 * kind's colour from colourOf and its fields from members, so the two outputs agree. ordered_json
 * keeps keys in the order they are set, which makes the text the same from run to run.
 */
#include "leveltools/tiled_project.hpp"

#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "leveltools/level_rules.hpp"
#include "runtime/instance.hpp"

namespace vtools {

namespace {

using ojson = nlohmann::ordered_json;

// A colour of its own for each kind, from its name: Tiled draws the kind's objects in it.
std::string colourOf(const std::string& name) {
    // An FNV-1a hash over the bytes, in 32 bits that wrap on overflow, so a name keeps its colour
    // wherever its kind stands in the registry.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    char buf[16];
    // Seven bits for each channel on top of 0x50 keep it between 80 and 207, neither very dark nor
    // very bright: a byte of 0xc5 gives 0x45 + 0x50 = 0x95. The leading ff is full opacity.
    std::snprintf(buf, sizeof buf, "#ff%02x%02x%02x", 0x50 + (h & 0x7f), 0x50 + ((h >> 8) & 0x7f), 0x50 + ((h >> 16) & 0x7f));
    return buf;
}

// Whether the level check takes the field as a whole number for the kind.
bool wholeByRule(const rt::KindRegistry& kinds, rt::KindId kind, const std::string& field) {
    for (const FieldRange& r : fieldRanges()) {
        if (field != r.field || !r.whole) continue;
        // A rule is written for a family and holds for the kinds descended from it; a rule whose
        // kind is not registered is passed over.
        rt::KindId family = kinds.find(r.kind);
        if (family != rt::kNoKind && kinds.isA(kind, family)) return true;
    }
    return false;
}

// The members of a kind: its own published fields, then its families', each with its
// Tiled type and the value a new instance holds.
ojson members(const rt::KindRegistry& kinds, rt::KindId id) {
    ojson out = ojson::array();
    const rt::KindInfo& info = kinds.info(id);
    // Defaults are read from a real new instance. A kind without a factory gets 0, false or empty
    // text instead.
    std::unique_ptr<rt::Instance> fresh = info.factory ? info.factory() : nullptr;
    for (rt::KindId k = id; k != rt::kNoKind; k = kinds.info(k).parent)
        for (const auto& [name, field] : kinds.info(k).fields) {
            if (field.computed || field.type == rt::FieldType::Array) continue;  // not for maps to set
            ojson m = ojson::object();
            m["name"] = name;
            const rt::Value v = fresh ? field.get(*fresh) : rt::Value(0.0);
            if (field.type == rt::FieldType::Text) {
                m["type"] = "string";
                m["value"] = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
            } else {
                const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
                if (field.form == rt::NumberForm::Flag) {
                    m["type"] = "bool";
                    m["value"] = d != 0;
                } else if (field.form == rt::NumberForm::Whole || wholeByRule(kinds, id, name)) {
                    m["type"] = "int";
                    m["value"] = static_cast<long long>(d);
                } else {
                    m["type"] = "float";
                    m["value"] = d;
                }
            }
            out.push_back(std::move(m));
        }
    return out;
}

}  // namespace

std::string tiledProject(const rt::KindRegistry& kinds) {
    ojson types = ojson::array();
    for (rt::KindId id = 0; id < kinds.size(); ++id) {
        const rt::KindInfo& info = kinds.info(id);
        ojson t = ojson::object();
        t["color"] = colourOf(info.name);
        t["drawFill"] = true;
        // Registry ids start at 0, the ids written here at 1.
        t["id"] = id + 1;
        t["members"] = members(kinds, id);
        t["name"] = info.name;
        t["type"] = "class";
        t["useAs"] = ojson::array({"object", "tile"});
        types.push_back(std::move(t));
    }
    ojson p = ojson::object();
    p["automappingRulesFile"] = "";
    p["commands"] = ojson::array();
    p["extensionsPath"] = "extensions";
    p["folders"] = ojson::array({"."});
    p["objectTypesFile"] = kObjectTypesFile;
    p["propertyTypes"] = std::move(types);
    return p.dump(4) + "\n";
}

// The same kinds as a flat list, with the fields under "properties" and without the ids and usage
// that the project's types carry.
std::string tiledObjectTypes(const rt::KindRegistry& kinds) {
    ojson out = ojson::array();
    for (rt::KindId id = 0; id < kinds.size(); ++id) {
        const rt::KindInfo& info = kinds.info(id);
        ojson t = ojson::object();
        t["color"] = colourOf(info.name);
        t["name"] = info.name;
        t["properties"] = members(kinds, id);
        out.push_back(std::move(t));
    }
    return out.dump(4) + "\n";
}

}  // namespace vtools
