/*
 * Parses Tiled XML with pugixml and rebuilds it as a JSON document with Tiled's own key names.
 * tiledXmlToJson parses the text, counts its elements against a limit shared through the caller's
 * counter, and only then converts the root, through tileset for a tileset or through tileset and
 * layers for a map. The small copy helpers carry attributes over one by one and leave a missing
 * attribute out of the JSON. Values that don't parse stay as text, so bad numbers raise no error
 * here; only broken XML, a wrong root element and exceeded limits throw.
 */
#include "tiled_xml.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "runtime/limits.hpp"
#include "runtime/tiled.hpp"

namespace rt {

namespace {

using json = nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw MapError(where + ": " + what); }

// The early return matters: with only white space there is no first character to cut from. For "
// 12 " b is 2 and the last kept index is 3, so two characters remain.
std::string trimmed(const char* s) {
    std::string t = s;
    const char* ws = " \t\r\n";
    const auto b = t.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(ws) - b + 1);
}

// An attribute's text as the JSON value Tiled writes for it: a whole number, a real, or the
// text itself when it is neither (the map reader then says what it expected).
json numberOrText(const char* text) {
    const std::string t = trimmed(text);
    std::int64_t i = 0;
    auto [pi, ei] = std::from_chars(t.data(), t.data() + t.size(), i);
    // The whole text must be consumed, so "12px" is no number and "1.5" falls through to the real.
    // A whole number too large for 64 bits also falls through and becomes a real.
    if (ei == std::errc() && pi == t.data() + t.size() && !t.empty()) return i;
    double d = 0;
    auto [pd, ed] = std::from_chars(t.data(), t.data() + t.size(), d);
    // from_chars accepts "inf" and "nan", which JSON numbers can't express, so those stay text.
    if (ed == std::errc() && pd == t.data() + t.size() && !t.empty() && std::isfinite(d)) return d;
    // Hands back the untrimmed original, so a message can quote what the file held.
    return text;
}

void copyNumber(const pugi::xml_node& n, const char* attr, json& out) {
    if (pugi::xml_attribute a = n.attribute(attr)) out[attr] = numberOrText(a.value());
}
void copyText(const pugi::xml_node& n, const char* attr, json& out) {
    if (pugi::xml_attribute a = n.attribute(attr)) out[attr] = a.value();
}
// Accepts both 1/0 and true/false; other text is kept as a string instead of being taken for
// false.
void copyFlag(const pugi::xml_node& n, const char* attr, json& out) {
    if (pugi::xml_attribute a = n.attribute(attr)) {
        const std::string v = trimmed(a.value());
        if (v == "1" || v == "true") out[attr] = true;
        else if (v == "0" || v == "false") out[attr] = false;
        else out[attr] = a.value();
    }
}

json properties(const pugi::xml_node& owner) {
    json out = json::array();
    // A missing properties element gives pugixml's null node, which has no children, so the result
    // is an empty array. Callers test for that and leave the key out.
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        json prop = json::object();
        prop["name"] = p.attribute("name").value();
        const std::string type = p.attribute("type") ? p.attribute("type").value() : "string";
        prop["type"] = type;
        // A value with line breaks is saved as the element's text.
        const char* text = p.attribute("value") ? p.attribute("value").value() : p.child_value();
        if (type == "int" || type == "float" || type == "object") {
            prop["value"] = numberOrText(text);
        } else if (type == "bool") {
            const std::string v = trimmed(text);
            prop["value"] = v == "true" ? json(true) : v == "false" ? json(false) : json(text);
        } else if (type == "class") {
            // The members of a class value are not read: it becomes an empty object whatever the
            // element holds.
            prop["value"] = json::object();
        } else {
            prop["value"] = text;
        }
        out.push_back(std::move(prop));
    }
    return out;
}

// CSV or XML tiles into an array; an entry that is no number stays text for the reader.
json csvCells(const char* text) {
    json out = json::array();
    std::string cell;
    auto flush = [&] {
        const std::string t = trimmed(cell.c_str());
        // Blank entries add no cell, so a trailing comma or line break does no harm: "1,2,\n3,"
        // gives three cells. For the same reason "1,,2" gives two cells, not three with a 0
        // between.
        if (!t.empty()) out.push_back(numberOrText(t.c_str()));
        cell.clear();
    };
    for (const char* c = text; *c; ++c) {
        if (*c == ',') flush();
        else cell += *c;
    }
    flush();
    return out;
}

// A tile without a gid is an empty cell and must still add a 0, or each later tile would move one
// cell forward.
json xmlCells(const pugi::xml_node& data) {
    json out = json::array();
    for (pugi::xml_node t : data.children("tile"))
        out.push_back(t.attribute("gid") ? numberOrText(t.attribute("gid").value()) : json(0));
    return out;
}

// Base64 text is passed on undecoded, only trimmed, as a string where the other two encodings give
// an array. An encoding that is neither base64 nor csv is read as tile elements.
json cellsOf(const pugi::xml_node& node, const std::string& encoding) {
    if (encoding == "base64") return trimmed(node.child_value());
    if (encoding == "csv") return csvCells(node.child_value());
    return xmlCells(node);
}

json tileset(const pugi::xml_node& t) {
    json out = json::object();
    copyNumber(t, "firstgid", out);
    // For a tileset kept in its own file this copies just the reference; nothing is opened here.
    copyText(t, "source", out);
    copyText(t, "name", out);
    copyText(t, "class", out);
    copyNumber(t, "tilewidth", out);
    copyNumber(t, "tileheight", out);
    copyNumber(t, "tilecount", out);
    copyNumber(t, "columns", out);
    copyNumber(t, "spacing", out);
    copyNumber(t, "margin", out);
    copyText(t, "objectalignment", out);
    json tiles = json::array();
    for (pugi::xml_node tile : t.children("tile")) {
        json j = json::object();
        copyNumber(tile, "id", j);
        copyText(tile, "type", j);
        copyText(tile, "class", j);
        json props = properties(tile);
        if (!props.empty()) j["properties"] = std::move(props);
        tiles.push_back(std::move(j));
    }
    if (!tiles.empty()) out["tiles"] = std::move(tiles);
    json props = properties(t);
    if (!props.empty()) out["properties"] = std::move(props);
    return out;
}

json points(const char* text) {
    json out = json::array();
    std::istringstream in(text);
    for (std::string pair; in >> pair;) {
        const auto comma = pair.find(',');
        json p = json::object();
        p["x"] = numberOrText(pair.substr(0, comma).c_str());
        // "0,0 16,8" gives two points. A pair without a comma keeps its whole text as x and gets
        // an empty string as y, which is no number, rather than an invented 0.
        p["y"] = comma == std::string::npos ? json("") : numberOrText(pair.substr(comma + 1).c_str());
        out.push_back(std::move(p));
    }
    return out;
}

json object(const pugi::xml_node& o) {
    json out = json::object();
    for (const char* n : {"id", "x", "y", "width", "height", "rotation", "gid"}) copyNumber(o, n, out);
    for (const char* n : {"name", "type", "class", "template"}) copyText(o, n, out);
    copyFlag(o, "visible", out);
    // Position and name are filled in when absent; the other attributes stay absent.
    if (!out.contains("x")) out["x"] = 0;
    if (!out.contains("y")) out["y"] = 0;
    if (!out.contains("name")) out["name"] = "";
    if (o.child("point")) out["point"] = true;
    if (o.child("ellipse")) out["ellipse"] = true;
    if (pugi::xml_node p = o.child("polygon")) out["polygon"] = points(p.attribute("points").value());
    if (pugi::xml_node p = o.child("polyline")) out["polyline"] = points(p.attribute("points").value());
    json props = properties(o);
    if (!props.empty()) out["properties"] = std::move(props);
    return out;
}

// Calls itself for group layers, with the map's own layers at depth 0. The depth check comes
// before any work, so deeply nested groups end in an error and not in an exhausted stack.
json layers(const pugi::xml_node& parent, int depth, const std::string& where) {
    if (depth > limits::kJsonDepth)
        fail(where, "group layers nest deeper than the limit of " + std::to_string(limits::kJsonDepth) + " levels");
    json out = json::array();
    for (pugi::xml_node l : parent.children()) {
        const std::string kind = l.name();
        const char* type = kind == "layer"         ? "tilelayer"
                           : kind == "objectgroup" ? "objectgroup"
                           : kind == "imagelayer"  ? "imagelayer"
                           : kind == "group"       ? "group"
                                                   : nullptr;
        // A map's children also include its tilesets and properties, which are converted
        // elsewhere. Skipping them keeps the layers in document order.
        if (!type) continue;
        json j = json::object();
        j["type"] = type;
        copyNumber(l, "id", j);
        j["name"] = l.attribute("name").value();
        for (const char* n : {"offsetx", "offsety", "opacity", "width", "height", "x", "y"}) copyNumber(l, n, j);
        copyText(l, "class", j);
        copyFlag(l, "visible", j);
        json props = properties(l);
        if (!props.empty()) j["properties"] = std::move(props);
        if (kind == "layer") {
            pugi::xml_node data = l.child("data");
            // Without a data element this reads as an empty string, and the layer then gets
            // neither data nor chunks.
            const std::string encoding = data.attribute("encoding").value();
            if (!encoding.empty()) j["encoding"] = encoding;
            if (data.attribute("compression")) j["compression"] = data.attribute("compression").value();
            // The presence of chunks decides the form, not the map's infinite flag.
            if (data.child("chunk")) {
                json chunks = json::array();
                for (pugi::xml_node c : data.children("chunk")) {
                    json cj = json::object();
                    for (const char* n : {"x", "y", "width", "height"}) copyNumber(c, n, cj);
                    // Chunks carry no encoding of their own here: the one on the enclosing data
                    // element applies to each.
                    cj["data"] = cellsOf(c, encoding);
                    chunks.push_back(std::move(cj));
                }
                j["chunks"] = std::move(chunks);
            } else if (data) {
                j["data"] = cellsOf(data, encoding);
            }
        } else if (kind == "objectgroup") {
            json objects = json::array();
            for (pugi::xml_node o : l.children("object")) objects.push_back(object(o));
            j["objects"] = std::move(objects);
        } else if (kind == "group") {
            j["layers"] = layers(l, depth + 1, where);
        }
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace

bool looksLikeXml(const std::string& text) {
    // A text shorter than the three-byte mark compares unequal, so the scan starts at 0.
    std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < text.size() && std::strchr(" \t\r\n", text[i])) ++i;
    return i < text.size() && text[i] == '<';
}

json tiledXmlToJson(const std::string& text, const std::string& where, std::size_t& elements) {
    pugi::xml_document doc;
    // No entity expansion beyond XML's own five; nothing is fetched from anywhere.
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) fail(where, std::string("not a Tiled XML file: ") + r.description() + " at byte " + std::to_string(r.offset));
    // Each element becomes a JSON object or more: count them before any is made.
    struct Counter : pugi::xml_tree_walker {
        // Refers to the caller's counter, so the count carries on from one call to the next for
        // the same map.
        std::size_t& n;
        explicit Counter(std::size_t& count) : n(count) {}
        // Returning false stops the walk at the first element over the limit; text nodes pass
        // uncounted. With two places left, the third element ends it.
        bool for_each(pugi::xml_node& node) override {
            return node.type() != pugi::node_element || ++n <= limits::kMapObjects;
        }
    } counter(elements);
    doc.traverse(counter);
    // The result of the walk isn't needed, since a stopped walk leaves the counter above the
    // limit. This check has to stay ahead of the conversion, which allocates for each element.
    if (elements > limits::kMapObjects)
        fail(where, "the map holds more than the limit of " + std::to_string(limits::kMapObjects) +
                        " objects (Tiled objects, properties, tiles, layers and chunks in all)");
    const pugi::xml_node root = doc.document_element();
    const std::string name = root.name();
    if (name == "tileset") {
        json t = tileset(root);
        t["type"] = "tileset";
        return t;
    }
    // The name comes from the file and may be of any length, so the message quotes at most 40
    // bytes of it.
    if (name != "map") fail(where, "not a Tiled map: its XML holds <" + name.substr(0, 40) + ">, not <map>");
    json m = json::object();
    m["type"] = "map";
    // Versions are copied as text on purpose: as a number, "1.10" would turn into 1.1.
    for (const char* n : {"version", "tiledversion", "orientation", "renderorder", "backgroundcolor", "class"}) copyText(root, n, m);
    for (const char* n : {"width", "height", "tilewidth", "tileheight", "nextlayerid", "nextobjectid", "compressionlevel"})
        copyNumber(root, n, m);
    copyFlag(root, "infinite", m);
    json props = properties(root);
    if (!props.empty()) m["properties"] = std::move(props);
    json sets = json::array();
    for (pugi::xml_node t : root.children("tileset")) sets.push_back(tileset(t));
    m["tilesets"] = std::move(sets);
    m["layers"] = layers(root, 0, where);
    return m;
}

}  // namespace rt
