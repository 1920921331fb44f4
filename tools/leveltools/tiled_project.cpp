#include "leveltools/tiled_project.hpp"

#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "leveltools/level_rules.hpp"
#include "runtime/instance.hpp"

namespace vtools {

namespace {

using ojson = nlohmann::ordered_json;

constexpr const char* kPictureEnum = "bridge picture";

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

// The creation data a map may give the kind (fieldRanges()), each with its Tiled type, the
// value a placed instance holds without it, and what it does; nothing of the kind's state.
ojson members(const rt::KindRegistry& kinds, rt::KindId id) {
    ojson out = ojson::array();
    for (const FieldRange& r : fieldRanges()) {
        if (!isKindOrMember(kinds, id, r.kind)) continue;
        const rt::FieldAccess* field = publishedField(kinds, id, r.field);
        if (!field && r.texts.empty() && std::string(r.field) != "alpha") continue;  // the family's, not this kind's
        ojson m = ojson::object();
        m["name"] = r.field;
        const rt::Value v = defaultValue(kinds, id, r.field);
        if (!r.texts.empty()) {
            m["propertyType"] = kPictureEnum;
            m["type"] = "string";
            m["value"] = r.texts.front();
        } else {
            const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : (field ? 0.0 : r.hi);
            if (r.whole) {
                m["type"] = "int";
                m["value"] = static_cast<long long>(d);
            } else {
                m["type"] = "float";
                m["value"] = d;
            }
        }
        m["description"] = r.meaning;
        out.push_back(std::move(m));
    }
    return out;
}

// The kinds a map places, in the palette's order.
std::vector<rt::KindId> placedKindIds(const rt::KindRegistry& kinds) {
    std::vector<rt::KindId> out;
    for (const PlacedKind& k : kindGroups())
        if (const rt::KindId id = kinds.find(k.kind); id != rt::kNoKind) out.push_back(id);
    return out;
}

}  // namespace

std::string tiledProject(const rt::KindRegistry& kinds) {
    ojson types = ojson::array();
    // The pictures a bridge piece may show, offered as a list.
    std::vector<std::string> pictures;
    for (const FieldRange& r : fieldRanges())
        if (!r.texts.empty()) pictures = r.texts;
    types.push_back({{"id", 1}, {"name", kPictureEnum}, {"storageType", "string"}, {"type", "enum"}, {"values", pictures},
                     {"valuesAsFlags", false}});
    int nextId = 2;
    for (const rt::KindId id : placedKindIds(kinds)) {
        const rt::KindInfo& info = kinds.info(id);
        ojson t = ojson::object();
        t["color"] = colourOf(info.name);
        t["drawFill"] = true;
        t["id"] = nextId++;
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

std::string tiledObjectTypes(const rt::KindRegistry& kinds) {
    ojson out = ojson::array();
    for (const rt::KindId id : placedKindIds(kinds)) {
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
