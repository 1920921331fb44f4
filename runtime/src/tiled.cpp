// Reading Tiled JSON maps into RoomDefs. See tiled.hpp for what a level map holds.
#include "runtime/tiled.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/limits.hpp"
#include "tiled_data.hpp"
#include "tiled_xml.hpp"

namespace rt {
namespace {

using json = nlohmann::json;

// The top four bits of a gid flip or rotate the tile; the tile itself is the rest.
constexpr std::uint32_t kGidFlagBits = 0x80000000u | 0x40000000u | 0x20000000u | 0x10000000u;
// The largest value a gid may have in the file, flag bits included; range checks against it come
// before the flags are masked off.
constexpr std::uint32_t kMaxGid = 0xFFFFFFFFu;

// The view size of a map without view_width or view_height properties.
constexpr int kDefaultViewWidth = 854;
constexpr int kDefaultViewHeight = 480;

// Errors in a map end here as a MapError reading "where: what". Because it is marked noreturn,
// functions below may end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw MapError(where + ": " + what); }

// Names and texts from the file, shortened for a message.
std::string inQuotes(const std::string& s) { return "'" + quoteForMessage(s) + "'"; }

// Goes through long long to print a limit without decimals; std::to_string on the double 1000
// would give "1000.000000".
std::string limitText(double limit) { return std::to_string(static_cast<long long>(limit)); }

// The start of v's JSON text, built only as far as a message shows it (a value may be a
// whole layer of a huge map).
void briefJson(const json& v, std::string& out, std::size_t budget) {
    // The budget is tested before each piece, not inside it, so the result may run somewhat past
    // it; describe does the exact cut. What counts is that the walk stops soon: once out is longer
    // than the budget, neither further elements nor deeper levels are visited.
    if (out.size() > budget) return;
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= budget; ++it) {
            if (!first) out += ',';
            first = false;
            // Cutting a key by bytes can split a UTF-8 character, on which dump() would throw by
            // default. The replace handler writes a substitute character instead, so building an
            // error message can't itself fail on it.
            out += json(it.key().substr(0, budget)).dump(-1, ' ', false, json::error_handler_t::replace);
            out += ':';
            briefJson(*it, out, budget);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= budget; ++it) {
            if (!first) out += ',';
            first = false;
            briefJson(*it, out, budget);
        }
        out += ']';
    } else if (v.is_string()) {
        out += json(v.get_ref<const std::string&>().substr(0, budget)).dump(-1, ' ', false, json::error_handler_t::replace);
    } else {
        out += v.dump();
    }
}

// Shows at most 40 characters of the value: a longer text keeps its first 37 and gets "..." at the
// end. The budget passed to briefJson is the same 40, so a text that came back longer was
// certainly cut or too long.
std::string describe(const json& v) {
    constexpr std::size_t kShown = 40;
    std::string text;
    briefJson(v, text, kShown);
    if (text.size() > kShown) text = text.substr(0, kShown - 3) + "...";
    return quoteForMessage(text, kShown);
}

// A parse error's message without the text it last read, for files whose content must not
// be echoed (a tileset may be any file the map names).
std::string withoutContent(const json::parse_error& e) {
    std::string what = e.what();
    // The JSON library quotes the offending input after this marker. If the marker is absent the
    // message is kept as it is, up to 200 characters.
    auto cut = what.find("; last read");
    if (cut != std::string::npos) what.erase(cut);
    return quoteForMessage(what, 200);
}

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// "-3.5", " 2 " and "1e3" are numbers; "", "2x", "nan" and "inf" are not.
bool numberFromText(const std::string& text, double& out) {
    // std::from_chars skips no blanks and ignores the locale, so the text is trimmed first and the
    // decimal sign is a point. It accepts no leading plus, so "+5" is refused. out is written only
    // on success.
    std::string t = trim(text);
    if (t.empty()) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Accepts 3 and also 3.0, since JSON writers may store whole numbers as floats, but not 3.5. out
// is left alone when the result is false.
bool wholeNumber(const json& v, std::int64_t& out) {
    // Unsigned values are tested first because the library counts them as integers too; reading
    // one above the signed maximum as int64 would wrap to a negative number.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Beyond 2^53 = 9007199254740992 a double no longer holds every whole number, so a larger
        // float may not be the number that was written.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0) return false;
        out = static_cast<std::int64_t>(d);
        return true;
    }
    return false;
}

// Tiled writes colours as "#rrggbb" or "#aarrggbb" (alpha first).
bool readColour(const std::string& text, Colour& out) { return parseColour(trim(text), out); }

// "layer 3 (terrain)", "object 12", "layer (ground)".
std::string label(const char* what, std::optional<std::int64_t> id, const std::string& name) {
    std::string s = what;
    if (id) s += " " + std::to_string(*id);
    if (!name.empty()) s += " (" + quoteForMessage(name) + ")";
    return s;
}

// A JSON object read with messages that say where it is.
class Node {
public:
    // Only a reference to the JSON value is kept, so the document must outlive the Node. where is
    // the prefix of each message the Node raises, for example the path followed by the layer's
    // label.
    Node(const json& j, std::string where) : j_(j), where_(std::move(where)) {}

    const json& json_() const { return j_; }
    const std::string& where() const { return where_; }
    [[noreturn]] void fail(const std::string& what) const { rt::fail(where_, what); }

    // Treats a key set to null like a missing key, so fallbacks apply to both.
    const json* get(const char* key) const {
        auto it = j_.find(key);
        return it == j_.end() || it->is_null() ? nullptr : &*it;
    }
    const json& need(const char* key) const {
        const json* v = get(key);
        if (!v) fail(std::string("has no \"") + key + "\"");
        return *v;
    }
    std::int64_t integer(const char* key) const { return integerOf(key, need(key)); }
    // The fallback stands in for a missing key only; a key that is present with the wrong type is
    // still an error. The other readers with a fallback follow the same rule.
    std::int64_t integer(const char* key, std::int64_t fallback) const {
        const json* v = get(key);
        return v ? integerOf(key, *v) : fallback;
    }
    std::optional<std::int64_t> optionalInteger(const char* key) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        return integerOf(key, *v);
    }
    double number(const char* key) const { return numberOf(key, need(key)); }
    double number(const char* key, double fallback) const {
        const json* v = get(key);
        return v ? numberOf(key, *v) : fallback;
    }
    // Names, types and classes have a limit of their own, other texts a different one. The length
    // is counted in bytes, so an accented letter in UTF-8 takes more than one.
    std::string text(const char* key, const std::string& fallback = {}) const {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_string()) fail(std::string("\"") + key + "\" must be a string, not " + describe(*v));
        const std::string& t = v->get_ref<const std::string&>();
        const std::string k = key;
        const std::size_t limit = k == "name" || k == "type" || k == "class" ? limits::kNameLength : limits::kTextLength;
        if (t.size() > limit)
            fail(std::string("\"") + key + "\" is longer than the limit of " + std::to_string(limit) + " characters");
        return t;
    }
    bool flag(const char* key, bool fallback) const {
        const json* v = get(key);
        if (!v) return fallback;
        if (!v->is_boolean()) fail(std::string("\"") + key + "\" must be true or false, not " + describe(*v));
        return v->get<bool>();
    }
    const json& array(const char* key) const {
        const json& v = need(key);
        if (!v.is_array()) fail(std::string("\"") + key + "\" must be an array, not " + describe(v));
        return v;
    }

private:
    std::int64_t integerOf(const char* key, const json& v) const {
        std::int64_t out = 0;
        if (!wholeNumber(v, out)) fail(std::string("\"") + key + "\" must be a whole number, not " + describe(v));
        return out;
    }
    // Besides the type, this bounds the magnitude, so that the coordinates and sizes read through
    // it stay within the map's number limit before any arithmetic is done on them.
    double numberOf(const char* key, const json& v) const {
        if (!v.is_number()) fail(std::string("\"") + key + "\" must be a number, not " + describe(v));
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > limits::kMapNumber)
            fail(std::string("\"") + key + "\" is " + describe(v) + ", beyond the limit of +-" + limitText(limits::kMapNumber));
        return d;
    }

    const json& j_;
    std::string where_;
};

// The value is an untouched copy of the JSON; it is checked against the declared type only when
// propertyValue reads it.
struct Property {
    std::string name;
    std::string type;  // as Tiled declares it: int, float, bool, string, color, file, object, class
    json value;
};

// What a tileset says about one tile. The properties serve as defaults: an object placed from the
// tile may override them, a cell of a tile layer takes them unchanged.
struct TileDef {
    std::string kind;
    std::vector<Property> properties;
    // A picture of its own (an image collection's tile): its size, and the point of it where
    // the placed instance stands, when its collision layer marks one as a point named "origin".
    double imageWidth = 0, imageHeight = 0;
    bool hasOrigin = false;
    double originX = 0, originY = 0;
};

// Covers the gids from firstgid up to the next tileset's firstgid. The map in tiles holds just the
// tiles the file describes, keyed by local id, so a missing entry doesn't mean that the tile is
// absent.
struct Tileset {
    std::int64_t firstgid = 1;
    std::string label;  // "tileset 'terrain'"
    std::int64_t tilecount = -1;  // -1 when not given
    double tileWidth = 0, tileHeight = 0;
    std::string alignment;  // objectalignment; empty or "unspecified" means bottom-left
    std::unordered_map<std::int64_t, TileDef> tiles;
};

// Points into tilesets_, so it holds only while that vector doesn't change. That is given here, as
// layers are read after all tilesets have been loaded and sorted.
struct TileRef {
    const Tileset* set = nullptr;
    std::int64_t local = 0;
    const TileDef* def = nullptr;  // nullptr when the tileset says nothing about the tile
};

// What every cell of one gid places: its kind and its creation data, worked out once.
struct CellTemplate {
    std::string kind;
    std::vector<std::pair<std::string, Value>> creationData;
};

// Reads one map and is then discarded: tilesets, cell templates, path names and the byte count
// pile up in its members. The order is fixed, because tilesets need the map's tile size and layers
// need the sorted tilesets.
class MapReader {
public:
    MapReader(std::string path, const KindRegistry& kinds, const Manifest& assets, std::string levelsDir)
        : path_(std::move(path)), levelsDir_(std::move(levelsDir)), kinds_(kinds), assets_(assets) {}

    // Picks the format from the content, not from the file name. XML is first turned into the JSON
    // shape, so both formats share readMap and its checks.
    RoomDef read(const std::string& text) {
        if (text.size() > limits::kMapFileBytes)
            fail(path_, "the map is larger than the limit of " + std::to_string(limits::kMapFileBytes) + " bytes");
        if (looksLikeXml(text)) {
            // Tiled's XML map (.tmx), read as the JSON map Tiled saves for it.
            const json doc = tiledXmlToJson(text, path_);
            try {
                return readMap(doc);
            } catch (const json::exception& e) {
                fail(path_, "malformed map: " + quoteForMessage(e.what(), 200));
            }
        }
        std::size_t deep = 0;
        // Nesting is checked before parsing, since functions here such as readLayers call
        // themselves once per level and the depth of the file would become the depth of the stack.
        if (!jsonDepthWithin(text, limits::kJsonDepth, deep))
            fail(path_, "arrays and objects nest deeper than the limit of " + std::to_string(limits::kJsonDepth) +
                            " levels (at byte " + std::to_string(deep) + ")");
        json doc;
        try {
            doc = json::parse(text);
        } catch (const json::parse_error& e) {
            fail(path_, "not a JSON map: " + quoteForMessage(e.what(), 200));
        }
        try {
            return readMap(doc);
        } catch (const json::exception& e) {
            // A shape of file the checks above did not foresee: still a message, never a crash.
            fail(path_, "malformed map: " + quoteForMessage(e.what(), 200));
        }
    }

private:
    // Goes from the map's header to its properties, then the tilesets and last the layers. The
    // first problem ends the reading with an exception, so a caller never receives a half-filled
    // room.
    RoomDef readMap(const json& doc) {
        if (!doc.is_object()) fail(path_, "not a Tiled map: the file holds " + describe(doc) + ", not a JSON object");
        Node map(doc, path_);
        std::string type = map.text("type", "map");
        if (type == "tileset") map.fail("is a tileset, not a map");
        if (type != "map") map.fail("\"type\" is " + inQuotes(type) + ", not 'map'");
        std::string orientation = map.text("orientation", "orthogonal");
        if (orientation != "orthogonal") map.fail("only orthogonal maps are read; this one is " + orientation);

        std::int64_t width = map.integer("width"), height = map.integer("height");
        // Kept as members because tilesets use them as the default tile size and tile layers use
        // them to turn cells into pixels.
        tileW_ = map.integer("tilewidth");
        tileH_ = map.integer("tileheight");
        if (width < 1 || height < 1) map.fail("the map's size must be at least 1 x 1 tiles, not " + sizeText(width, height));
        if (tileW_ < 1 || tileH_ < 1) map.fail("the tile size must be at least 1 x 1, not " + sizeText(tileW_, tileH_));
        if (width > limits::kMapSideTiles || height > limits::kMapSideTiles)
            map.fail("the map is " + sizeText(width, height) + " tiles; the limit is " +
                     std::to_string(limits::kMapSideTiles) + " tiles a side");
        if (tileW_ > limits::kTileSide || tileH_ > limits::kTileSide)
            map.fail("the tiles are " + sizeText(tileW_, tileH_) + " pixels; the limit is " +
                     std::to_string(limits::kTileSide) + " pixels a side");
        // Both factors are bounded above, so none of these products can overflow.
        const std::int64_t roomW = width * tileW_, roomH = height * tileH_;
        // The sides are tested before the area, so a long thin room and a large square one are
        // both caught. For example, 100 x 50 tiles of 32 pixels make a room of 3200 x 1600, which
        // is 5120000 square pixels.
        if (roomW > limits::kRoomSide || roomH > limits::kRoomSide || roomW * roomH > limits::kRoomArea)
            map.fail("the room would be " + sizeText(roomW, roomH) + " pixels; the limit is " +
                     std::to_string(limits::kRoomSide) + " pixels a side and " + std::to_string(limits::kRoomArea) +
                     " square pixels");
        // Called for its type check alone; the result is dropped. What decides how a layer is read
        // is whether that layer has "chunks".
        map.flag("infinite", false);  // chunked layers say so themselves

        RoomDef room;
        room.source = path_;
        // The default name is the file name without folder and extension: "levels/cave.json" gives
        // "cave". A map property called name replaces it.
        room.name = std::filesystem::path(path_).stem().string();
        room.width = static_cast<int>(roomW);
        room.height = static_cast<int>(roomH);
        room.viewWidth = kDefaultViewWidth;
        room.viewHeight = kDefaultViewHeight;

        std::string bg = map.text("backgroundcolor");
        if (!bg.empty() && !readColour(bg, room.background))
            map.fail("\"backgroundcolor\" " + inQuotes(bg) + " is not a colour");
        // Runs after the map's own backgroundcolor has been stored, so a "background" property
        // wins over it.
        readMapProperties(map, room);

        if (const json* sets = map.get("tilesets")) {
            if (!sets->is_array()) map.fail("\"tilesets\" must be an array, not " + describe(*sets));
            if (sets->size() > limits::kTilesets)
                map.fail("has " + std::to_string(sets->size()) + " tilesets; the limit is " + std::to_string(limits::kTilesets));
            for (std::size_t i = 0; i < sets->size(); ++i) readTileset((*sets)[i], i);
            // lookup searches this list by halves and needs it in firstgid order. The file may
            // list tilesets in another order, and after the sort equal firstgids stand next to
            // each other, so comparing neighbours finds each clash.
            std::sort(tilesets_.begin(), tilesets_.end(),
                      [](const Tileset& a, const Tileset& b) { return a.firstgid < b.firstgid; });
            for (std::size_t i = 1; i < tilesets_.size(); ++i)
                if (tilesets_[i].firstgid == tilesets_[i - 1].firstgid)
                    fail(path_, tilesets_[i - 1].label + " and " + tilesets_[i].label + " share firstgid " +
                                    std::to_string(tilesets_[i].firstgid));
        }

        // Points to the local room while the layers are read, so the layer functions can add to it
        // without passing it along. It is cleared again because the room leaves this function.
        room_ = &room;
        readLayers(map.array("layers"), 0, 0);
        room_ = nullptr;
        return room;
    }

    static std::string sizeText(std::int64_t w, std::int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

    // ---- properties ----------------------------------------------------------------------

    std::vector<Property> readProperties(const Node& owner) const {
        std::vector<Property> out;
        const json* props = owner.get("properties");
        if (!props) return out;
        // The older form is told apart from other wrong types so that the message can say how to
        // repair the map.
        if (props->is_object())
            owner.fail("\"properties\" is in the old name-to-value form; save the map again with a current Tiled");
        if (!props->is_array()) owner.fail("\"properties\" must be an array, not " + describe(*props));
        for (std::size_t i = 0; i < props->size(); ++i) {
            const json& p = (*props)[i];
            if (!p.is_object()) owner.fail("property #" + std::to_string(i + 1) + " is not a JSON object");
            // Messages name the property by its position until its name is known; after that a
            // second Node over the same JSON names it in quotes.
            Node node(p, owner.where() + ": property #" + std::to_string(i + 1));
            Property prop;
            prop.name = node.text("name");
            if (prop.name.empty()) node.fail("has no name");
            Node named(p, owner.where() + ": property " + inQuotes(prop.name));
            const json* value = named.get("value");
            if (!value) named.fail("has no value");
            prop.value = *value;
            prop.type = named.text("type");
            // Without a declared type, the kind of JSON value decides. Whole numbers are tested
            // before numbers in general, because the library counts an integer as a number too: 3
            // becomes "int", 3.5 becomes "float".
            if (prop.type.empty()) {
                if (value->is_boolean()) prop.type = "bool";
                else if (value->is_number_integer()) prop.type = "int";
                else if (value->is_number()) prop.type = "float";
                else if (value->is_string()) prop.type = "string";
                else named.fail("has no type and its value " + describe(*value) + " is not a plain value");
            }
            out.push_back(std::move(prop));
        }
        return out;
    }

    // The value a property holds, read by its declared type. Colours keep their text.
    enum class Held { Number, String, Colour };
    // held tells which of the two members counts: number for Number, text for String and Colour.
    // Booleans are held as numbers.
    struct PropValue {
        Held held = Held::Number;
        double number = 0;
        std::string text;
    };

    // A number the game can play with: finite and within the limit.
    static double playable(double d, const std::string& where) {
        if (!std::isfinite(d) || std::fabs(d) > limits::kMapNumber)
            fail(where, quoteForMessage(json(d).dump()) + " is beyond the limit of +-" + limitText(limits::kMapNumber));
        return d;
    }

    // Reads the value strictly by its declared type: a string "5" in an int property is an error
    // here. Callers that want to be more lenient, such as mapNumber and creationValue, convert
    // texts themselves afterwards.
    static PropValue propertyValue(const Property& p, const std::string& where) {
        PropValue out;
        const json& v = p.value;
        auto wrong = [&](const char* expected) {
            std::string article = p.type == "int" ? "an " : "a ";
            fail(where, article + p.type + " property must hold " + expected + ", not " + describe(v));
        };
        if (p.type == "int") {
            std::int64_t n = 0;
            if (!wholeNumber(v, n)) wrong("a whole number");
            // Compared as whole numbers, before the conversion to double, so that rounding can't
            // bring a value back within the limit.
            if (n > static_cast<std::int64_t>(limits::kMapNumber) || n < -static_cast<std::int64_t>(limits::kMapNumber))
                fail(where, std::to_string(n) + " is beyond the limit of +-" + limitText(limits::kMapNumber));
            out.number = static_cast<double>(n);
        } else if (p.type == "float") {
            if (!v.is_number()) wrong("a number");
            out.number = playable(v.get<double>(), where);
        } else if (p.type == "bool") {
            if (!v.is_boolean()) wrong("true or false");
            // The runtime's values are numbers or texts, so true is passed on as 1 and false as 0.
            out.number = v.get<bool>() ? 1.0 : 0.0;
        } else if (p.type == "string") {
            if (!v.is_string()) wrong("a text");
            out.held = Held::String;
            out.text = v.get<std::string>();
            if (out.text.size() > limits::kTextLength)
                fail(where, "the text is longer than the limit of " + std::to_string(limits::kTextLength) + " characters");
        } else if (p.type == "color") {
            if (!v.is_string()) wrong("a colour text");
            out.held = Held::Colour;
            out.text = v.get<std::string>();
            // Parsed only to check it. The text itself is passed on, and whoever needs the colour
            // parses it again.
            Colour c;
            if (!readColour(out.text, c)) fail(where, inQuotes(out.text) + " is not a colour");
        } else if (p.type == "object") {
            fail(where, "object properties (links to other objects) are not read; use a plain property");
        } else if (p.type == "file") {
            fail(where, "file properties are not read; name the sprite or sound in a string property");
        } else if (p.type == "class") {
            fail(where, "class properties are not read; use plain properties");
        } else {
            fail(where, "unknown property type " + inQuotes(p.type));
        }
        return out;
    }

    // Takes a string property that holds a number as well, so "320" and 320 give the same result.
    // A boolean counts as 1 or 0, because it is held as a number; a colour is refused.
    double mapNumber(const Property& p, const std::string& where) const {
        PropValue v = propertyValue(p, where);
        if (v.held == Held::Number) return v.number;
        double d = 0;
        if (v.held == Held::String && numberFromText(v.text, d)) return playable(d, where);
        fail(where, "must be a number, not " + describe(p.value));
    }

    int mapViewSide(const Property& p, const std::string& where) const {
        double d = mapNumber(p, where);
        // The upper bound of 100000 also keeps the cast to int within range. 854 and 854.0 pass,
        // while 0, 12.5 and 100001 fail.
        if (d != std::floor(d) || d < 1 || d > 100000) fail(where, "must be a whole number of pixels from 1, not " + describe(p.value));
        return static_cast<int>(d);
    }

    // An unknown name is an error, not ignored, so a misspelt "view_widht" is reported together
    // with the list of known names. Names the registry declares as room properties are accepted
    // besides the built-in ones.
    void readMapProperties(const Node& map, RoomDef& room) const {
        for (const Property& p : readProperties(map)) {
            std::string where = path_ + ": map property " + inQuotes(p.name);
            if (p.name == "name") {
                PropValue v = propertyValue(p, where);
                if (v.held != Held::String || trim(v.text).empty()) fail(where, "must be a non-empty text");
                room.name = trim(v.text);
            } else if (p.name == "view_width") {
                room.viewWidth = mapViewSide(p, where);
            } else if (p.name == "view_height") {
                room.viewHeight = mapViewSide(p, where);
            } else if (p.name == "view_x") {
                room.viewX = mapNumber(p, where);
            } else if (p.name == "view_y") {
                room.viewY = mapNumber(p, where);
            } else if (p.name == "background") {
                PropValue v = propertyValue(p, where);
                if (v.held == Held::Number) fail(where, "must be a colour, not " + describe(p.value));
                // A colour property left blank keeps the background set so far.
                if (v.held == Held::Colour && trim(v.text).empty()) continue;  // an unset colour
                if (!readColour(v.text, room.background)) fail(where, inQuotes(v.text) + " is not a colour");
            } else if (std::find(kinds_.roomProperties().begin(), kinds_.roomProperties().end(), p.name) !=
                       kinds_.roomProperties().end()) {
                // Stored with the room for the game to use. Numbers and booleans arrive as
                // numbers; texts and colours arrive as text.
                PropValue v = propertyValue(p, where);
                if (v.held == Held::Number)
                    room.properties.emplace_back(p.name, Value(v.number));
                else
                    room.properties.emplace_back(p.name, Value(v.text));
            } else {
                std::string known = "name, view_width, view_height, view_x, view_y, background";
                for (const std::string& n : kinds_.roomProperties()) known += ", " + n;
                fail(where, "is not a map property (known: " + known + ")");
            }
        }
    }

    // ---- kinds and creation data -----------------------------------------------------------

    KindId placeableKind(const std::string& name, const std::string& where) const {
        // The registry may hold kinds that have no factory; they are known by name but can't be
        // put in a map, so they get a message of their own. On return the id is valid and has a
        // factory.
        if (name.empty()) fail(where, "has no class naming its kind");
        KindId id = kinds_.find(name);
        if (id == kNoKind) fail(where, "unknown kind " + inQuotes(name));
        if (!kinds_.info(id).factory) fail(where, "kind " + inQuotes(name) + " cannot be placed");
        return id;
    }

    // Matches one property against the field of the same name. Number fields take numbers,
    // booleans and texts that read as a number; text fields take only the name of a sprite in the
    // manifest; array fields can't be set. Checking here makes a wrong level fail while it is
    // read, with its place in the map, and not when the instance is created.
    Value creationValue(const Property& p, KindId kind, const std::string& where) const {
        const std::string& kindName = kinds_.info(kind).name;
        const FieldAccess* field = kinds_.field(kind, p.name);
        if (!field) {
            std::string known;
            for (const std::string& n : kinds_.fieldNames(kind)) known += (known.empty() ? "" : ", ") + n;
            fail(where, "kind " + inQuotes(kindName) + " has no field " + inQuotes(p.name) + " (its fields: " + known + ")");
        }
        PropValue v = propertyValue(p, where);
        switch (field->type) {
            case FieldType::Number: {
                if (v.held == Held::Number) return v.number;
                double d = 0;
                if (v.held == Held::String && numberFromText(v.text, d)) return playable(d, where);
                if (v.held == Held::Colour) fail(where, "field " + inQuotes(p.name) + " is a number; a colour cannot set it");
                fail(where, "field " + inQuotes(p.name) + " is a number; " + inQuotes(v.text) + " is not one");
                break;
            }
            case FieldType::Text: {
                if (v.held != Held::String)
                    fail(where, "field " + inQuotes(p.name) + " takes a sprite name, not " + describe(p.value));
                // A text field is checked against the asset manifest at once, so a misspelt sprite
                // is reported with the map, layer and property that name it.
                if (!assets_.sprite(v.text).valid())
                    fail(where, "no sprite named " + inQuotes(v.text) + " in the asset manifest");
                return v.text;
            }
            case FieldType::Array:
                break;
        }
        fail(where, "field " + inQuotes(p.name) + " is an array and cannot be set from a map");
    }

    std::vector<std::pair<std::string, Value>> creationData(const std::vector<Property>& props, KindId kind,
                                                            const std::string& where) const {
        // The pairs keep the order of the properties, and the first one that fits no field ends
        // the reading.
        std::vector<std::pair<std::string, Value>> out;
        out.reserve(props.size());
        for (const Property& p : props)
            out.emplace_back(p.name, creationValue(p, kind, where + ": property " + inQuotes(p.name)));
        return out;
    }

    // ---- tilesets --------------------------------------------------------------------------

    static std::string tileKind(const Node& node) {
        // Tiles and objects may name their kind under either key. Both may be present if they
        // agree; otherwise neither is preferred and the map is refused. An empty result means no
        // kind was named, which the caller has to deal with.
        std::string type = node.text("type"), cls = node.text("class");
        if (!type.empty() && !cls.empty() && type != cls)
            node.fail("has both type " + inQuotes(type) + " and class " + inQuotes(cls) + "; keep one");
        return type.empty() ? cls : type;
    }

    // The map's entry holds firstgid and either the tileset itself or a "source" naming a file.
    // body points to whichever JSON holds the tiles, so everything after the loading step is the
    // same for both.
    void readTileset(const json& entry, std::size_t index) {
        std::string where = path_ + ": tileset #" + std::to_string(index + 1);
        if (!entry.is_object()) fail(where, "is not a JSON object");
        Node ref(entry, where);
        Tileset set;
        set.firstgid = ref.integer("firstgid");
        if (set.firstgid < 1 || set.firstgid > kMaxGid) ref.fail("firstgid must be from 1, not " + std::to_string(set.firstgid));

        std::string source = ref.text("source");
        json external;
        const json* body = &entry;
        if (!source.empty()) {
            where = path_ + ": tileset " + inQuotes(source);
            std::filesystem::path file = std::filesystem::path(source);
            // The extension is compared in lower case, so "TERRAIN.TSX" counts as XML too.
            std::string ext = file.extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            file = tilesetFile(source, where);
            std::string text, why;
            if (!readLimitedFile(file.string(), limits::kTilesetFileBytes, text, why))
                fail(where, "cannot read the tileset file " + quoteForMessage(file.string(), 200) + ": " + why);
            // Adds up over the whole map, so many tilesets that each keep to the file limit can
            // still exceed the total. The file just read is included in the test.
            tilesetBytes_ += text.size();
            if (tilesetBytes_ > limits::kTilesetBytesPerMap)
                fail(where, "the map's tilesets are larger than the limit of " +
                                std::to_string(limits::kTilesetBytesPerMap) + " bytes in all");
            // Content that looks like XML is read as XML whatever its extension; the two listed
            // extensions force it.
            if (ext == ".tsx" || ext == ".xml" || looksLikeXml(text)) {
                external = tiledXmlToJson(text, where);
                if (external.value("type", "") != "tileset") fail(where, "not a Tiled tileset");
            } else {
                std::size_t deep = 0;
                if (!jsonDepthWithin(text, limits::kJsonDepth, deep))
                    fail(where, "not a JSON tileset: arrays and objects nest deeper than the limit of " +
                                    std::to_string(limits::kJsonDepth) + " levels");
                try {
                    external = json::parse(text);
                } catch (const json::parse_error& e) {
                    fail(where, "not a JSON tileset: " + withoutContent(e));
                }
                if (!external.is_object()) fail(where, "not a JSON tileset");
            }
            body = &external;
        }
        std::string name = Node(*body, where).text("name");
        // An embedded tileset is called by its name, or by its position if it has none, while an
        // external one is called by its source. The label is stored because later messages about
        // tiles and shared firstgids use it.
        if (source.empty()) {
            set.label = name.empty() ? "tileset #" + std::to_string(index + 1) : "tileset " + inQuotes(name);
            where = path_ + ": " + set.label;
        } else {
            set.label = "tileset " + inQuotes(source);
        }
        Node body_(*body, where);
        set.tilecount = body_.integer("tilecount", -1);
        // Tile sizes missing from the tileset default to the map's own. readObject falls back on
        // them for tile objects that give no size.
        set.tileWidth = body_.number("tilewidth", static_cast<double>(tileW_));
        set.tileHeight = body_.number("tileheight", static_cast<double>(tileH_));
        set.alignment = body_.text("objectalignment");
        if (const json* tiles = body_.get("tiles")) {
            if (!tiles->is_array()) body_.fail("\"tiles\" must be an array, not " + describe(*tiles));
            for (std::size_t i = 0; i < tiles->size(); ++i) {
                const json& t = (*tiles)[i];
                if (!t.is_object()) body_.fail("tile #" + std::to_string(i + 1) + " is not a JSON object");
                // The id is read under the tile's position in the list; once it is known, messages
                // use the id, which is what Tiled shows.
                std::int64_t id = Node(t, where + ": tile #" + std::to_string(i + 1)).integer("id");
                if (id < 0) body_.fail("tile #" + std::to_string(i + 1) + " has a negative id");
                Node tile(t, where + ": tile " + std::to_string(id));
                TileDef def;
                def.kind = tileKind(tile);
                def.properties = readProperties(tile);
                def.imageWidth = tile.number("imagewidth", 0);
                def.imageHeight = tile.number("imageheight", 0);
                readOrigin(tile, def);
                // emplace leaves an existing entry in place and reports false, which is how a tile
                // listed twice is noticed.
                if (!set.tiles.emplace(id, std::move(def)).second) tile.fail("is listed twice");
            }
        }
        tilesets_.push_back(std::move(set));
    }

    // The point named "origin" in a tile's collision layer: where in its picture a tile object
    // of it stands.
    static void readOrigin(const Node& tile, TileDef& def) {
        // Origins are optional, so a missing or oddly shaped collision layer is passed over
        // quietly. Once an object is named "origin", though, its x and y must be valid numbers.
        // The first such object is used and the rest are not looked at.
        const json* group = tile.get("objectgroup");
        if (!group || !group->is_object()) return;
        const json* objects = Node(*group, tile.where() + ": collision layer").get("objects");
        if (!objects || !objects->is_array()) return;
        for (const json& o : *objects) {
            if (!o.is_object()) continue;
            Node point(o, tile.where() + ": collision layer object");
            if (point.text("name") != "origin") continue;
            def.hasOrigin = true;
            def.originX = point.number("x");
            def.originY = point.number("y");
            return;
        }
    }

    // Where the tileset `source` of the map is: a relative path that stays inside the map's
    // folder, or inside the game's levels folder. Symlinks are followed before the check, so
    // none can lead out either.
    std::filesystem::path tilesetFile(const std::string& source, const std::string& where) const {
        namespace fs = std::filesystem;
        // Absolute paths and paths with a drive or root are refused outright. The rest is joined
        // to the map's folder and tidied by text, so "a/../b.tsj" becomes "b.tsj" before the
        // folder check.
        const fs::path src(source);
        if (src.is_absolute() || src.has_root_name() || src.has_root_directory())
            fail(where, "the tileset source must be a path relative to the map's folder");
        const fs::path mapDir = fs::path(path_).parent_path();
        const fs::path file = (mapDir / src).lexically_normal();
        // Both paths are resolved through symlinks and then compared. With the folder /g/maps,
        // /g/maps/sets/a.tsj gives "sets/a.tsj" and passes, while /g/other/a.tsj gives
        // "../other/a.tsj" and fails on its first part. The folder itself gives "." and is refused
        // too. If either path can't be resolved, the answer is no.
        auto inside = [](const fs::path& p, const fs::path& folder) {
            std::error_code ec;
            const fs::path real = fs::weakly_canonical(p, ec);
            if (ec) return false;
            // A map opened by its bare file name has an empty parent path, which means the current
            // folder.
            const fs::path base = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
            if (ec) return false;
            const fs::path rel = real.lexically_relative(base);
            return !rel.empty() && *rel.begin() != ".." && rel != ".";
        };
        // The levels folder is consulted only when one was given, and the path is still relative
        // to the map's folder in that case.
        if (!inside(file, mapDir) && (levelsDir_.empty() || !inside(file, levelsDir_)))
            fail(where, "the tileset source leads out of the map's folder" +
                            std::string(levelsDir_.empty() ? "" : " and the game's levels folder"));
        return file;
    }

    std::optional<TileRef> lookup(std::uint32_t gid) const {
        // Finds the first tileset that starts after the gid and steps one back. With firstgids 1
        // and 101, gid 105 belongs to the second as local tile 4, and gid 100 to the first as
        // local tile 99. A gid below the first firstgid belongs to none. The caller must have
        // removed the flag bits.
        auto it = std::upper_bound(tilesets_.begin(), tilesets_.end(), static_cast<std::int64_t>(gid),
                                   [](std::int64_t g, const Tileset& s) { return g < s.firstgid; });
        if (it == tilesets_.begin()) return std::nullopt;
        const Tileset& set = *std::prev(it);
        TileRef ref;
        ref.set = &set;
        ref.local = static_cast<std::int64_t>(gid) - set.firstgid;
        auto t = set.tiles.find(ref.local);
        // A tile that the tileset lists is accepted even if its id is beyond tilecount, since ids
        // may have gaps. The count limits only unlisted tiles, and only when it was given. Such a
        // tile is returned with def left null.
        if (t != set.tiles.end()) ref.def = &t->second;
        else if (set.tilecount >= 0 && ref.local >= set.tilecount) return std::nullopt;
        return ref;
    }

    static std::string tileLabel(const TileRef& ref) { return "tile " + std::to_string(ref.local) + " of " + ref.set->label; }

    // ---- layers --------------------------------------------------------------------------

    void readLayers(const json& layers, double offsetX, double offsetY) {
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const json& l = layers[i];
            if (!l.is_object()) fail(path_, "layer #" + std::to_string(i + 1) + " is not a JSON object");
            // The position serves for messages until id and name have been read; from then on the
            // layer's label is used.
            Node first(l, path_ + ": layer #" + std::to_string(i + 1));
            std::optional<std::int64_t> id = first.optionalInteger("id");
            std::string name = first.text("name");
            std::string layerLabel = label("layer", id, name);
            Node layer(l, path_ + ": " + layerLabel);
            // Offsets add up through nested groups: a layer shifted by 8 inside a group shifted by
            // 16 places its content at 24.
            double ox = offsetX + layer.number("offsetx", 0), oy = offsetY + layer.number("offsety", 0);
            std::string type = layer.text("type");
            if (type == "tilelayer") readTileLayer(layer, name, ox, oy);
            else if (type == "objectgroup") readObjectLayer(layer, layerLabel, ox, oy);
            else if (type == "group") readLayers(layer.array("layers"), ox, oy);
            else if (type == "imagelayer") continue;  // pictures for the editor only
            else if (type.empty()) layer.fail("has no \"type\"");
            else layer.fail("unknown layer type " + inQuotes(type));
        }
    }

    // A filled cell, counted in tiles. In maps with chunks col and row may be negative, and gid
    // still carries its flip bits.
    struct Cell {
        std::int64_t col = 0, row = 0;
        std::uint32_t gid = 0;
    };

    // The gids of a layer's or a chunk's data: a JSON array (Tiled's CSV format), or base64
    // text, uncompressed or compressed with zlib, gzip or zstd, as the layer says.
    void collectCells(const Node& owner, const Node& layer, const json& data, std::int64_t x0, std::int64_t y0,
                      std::int64_t w, std::int64_t h, const std::string& layerName, std::vector<Cell>& out) const {
        // Appends the filled cells of one block to out. owner is the part that holds the data, a
        // layer or one of its chunks, and is named in messages; encoding and compression are read
        // from layer in both cases.
        if (w < 0 || h < 0) owner.fail("negative size " + sizeText(w, h));
        // Each side is tested before the product is formed, so w * h can't overflow. The expected
        // size is settled before the data is decoded.
        if (w > limits::kMapSideTiles || h > limits::kMapSideTiles || w * h > limits::kLayerCells)
            owner.fail("is " + sizeText(w, h) + " tiles; the limit is " + std::to_string(limits::kMapSideTiles) +
                       " tiles a side and " + std::to_string(limits::kLayerCells) + " tiles in all");
        // Chunks may start left of or above the origin, but not so far that turning the cell into
        // pixels could overflow.
        if (x0 < -limits::kMapSideTiles || x0 > limits::kMapSideTiles || y0 < -limits::kMapSideTiles ||
            y0 > limits::kMapSideTiles)
            owner.fail("starts at tile " + sizeText(x0, y0) + ", beyond the limit of +-" +
                       std::to_string(limits::kMapSideTiles) + " tiles");
        const std::string encoding = layer.text("encoding", "csv"), compression = layer.text("compression");
        std::vector<std::uint32_t> gids;
        if (encoding == "base64") {
            if (!data.is_string()) owner.fail("base64 tile data must be a string, not " + describe(data));
            std::string why;
            if (!decodeTileData(data.get_ref<const std::string&>(), compression, static_cast<std::size_t>(w * h), gids, why))
                owner.fail(why);
        } else if (encoding == "csv") {
            if (!compression.empty()) owner.fail("CSV tile data cannot be compressed (compression " + inQuotes(compression) + ")");
            if (!data.is_array()) owner.fail("\"data\" must be an array, not " + describe(data));
            // The count must match exactly; with a cell too few or too many, all rows after the
            // error would be shifted.
            if (static_cast<std::int64_t>(data.size()) != w * h)
                owner.fail("holds " + std::to_string(data.size()) + " cells, not " + sizeText(w, h) + " = " +
                           std::to_string(w * h));
            gids.resize(data.size());
            for (std::size_t i = 0; i < data.size(); ++i) {
                std::int64_t gid = 0;
                // Turns the index back into a cell for the message: in a block 10 wide that starts
                // at 0,0, index 25 is column 5, row 2.
                if (!wholeNumber(data[i], gid) || gid < 0 || gid > kMaxGid)
                    fail(cellWhere(layerName, x0 + static_cast<std::int64_t>(i) % w, y0 + static_cast<std::int64_t>(i) / w),
                         "holds " + describe(data[i]) + ", not a tile gid");
                gids[i] = static_cast<std::uint32_t>(gid);
            }
        } else {
            layer.fail("unknown tile data encoding " + inQuotes(encoding) + " (Tiled writes csv or base64)");
        }
        for (std::size_t i = 0; i < gids.size(); ++i) {
            // Gid 0 is an empty cell and places nothing.
            if (gids[i] == 0) continue;
            // Counts the cells gathered from this layer together with the instances of earlier
            // layers, so the limit stops a huge map while it is read and not after all cells have
            // been stored.
            if (out.size() + room_->instances.size() >= static_cast<std::size_t>(limits::kPlacedInstances))
                tooManyInstances();
            out.push_back(Cell{x0 + static_cast<std::int64_t>(i) % w, y0 + static_cast<std::int64_t>(i) / w, gids[i]});
        }
    }

    [[noreturn]] void tooManyInstances() const {
        fail(path_, "the map places more instances than the limit of " + std::to_string(limits::kPlacedInstances));
    }

    std::string cellWhere(const std::string& layerName, std::int64_t col, std::int64_t row) const {
        return path_ + ": layer " + quoteForMessage(layerName) + " tile (" + std::to_string(col) + "," + std::to_string(row) + ")";
    }

    void readTileLayer(const Node& layer, const std::string& name, double ox, double oy) {
        // Cells are first gathered from the whole layer and only then turned into instances, so
        // that chunks can be put in row order in between.
        std::vector<Cell> cells;
        if (const json* chunks = layer.get("chunks")) {
            if (!chunks->is_array()) layer.fail("\"chunks\" must be an array, not " + describe(*chunks));
            for (std::size_t i = 0; i < chunks->size(); ++i) {
                const json& c = (*chunks)[i];
                if (!c.is_object()) layer.fail("chunk #" + std::to_string(i + 1) + " is not a JSON object");
                Node chunk(c, layer.where() + ": chunk #" + std::to_string(i + 1));
                collectCells(chunk, layer, chunk.need("data"), chunk.integer("x"), chunk.integer("y"), chunk.integer("width"),
                             chunk.integer("height"), name, cells);
            }
            // Chunks are stored one after another; instances still come row by row.
            std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
                return a.row != b.row ? a.row < b.row : a.col < b.col;
            });
        } else {
            collectCells(layer, layer, layer.need("data"), 0, 0, layer.integer("width"), layer.integer("height"), name, cells);
        }

        for (const Cell& cell : cells) {
            // The template is shared by all cells of the tile, so its creation data is copied into
            // each instance. Position and place text are the instance's own.
            const CellTemplate& t = cellTemplate(cell, name);
            PlacedInstance pi;
            pi.kind = t.kind;
            // The instance stands at the top-left corner of its cell plus the layer's offset. With
            // 32-pixel tiles, column 3 and an offset of 8 give x = 104.
            pi.x = static_cast<double>(cell.col * tileW_) + ox;
            pi.y = static_cast<double>(cell.row * tileH_) + oy;
            pi.creationData = t.creationData;
            pi.where = cellWhere(name, cell.col, cell.row);
            room_->instances.push_back(std::move(pi));
        }
    }

    const CellTemplate& cellTemplate(const Cell& cell, const std::string& layerName) {
        // The flip bits are dropped before the lookup, so turned and plain copies of a tile share
        // one template and the placement carries no flip. Kind and creation data are checked for
        // the first cell only; a mistake in the tile is reported at that cell.
        std::uint32_t gid = cell.gid & ~kGidFlagBits;
        auto cached = cells_.find(gid);
        if (cached != cells_.end()) return cached->second;
        std::string where = cellWhere(layerName, cell.col, cell.row);
        // A cell with flip bits and nothing else passed the test for empty cells, but is 0 once
        // masked, so it is refused here.
        std::optional<TileRef> ref = gid == 0 ? std::nullopt : lookup(gid);
        if (!ref) fail(where, "gid " + std::to_string(gid) + " belongs to no tileset");
        std::string tileWhere = where + ": " + tileLabel(*ref);
        if (!ref->def) fail(tileWhere, "has no class naming its kind");
        CellTemplate t;
        KindId kind = placeableKind(ref->def->kind, tileWhere);
        t.kind = ref->def->kind;
        t.creationData = creationData(ref->def->properties, kind, tileWhere);
        // The reference stays valid while further templates are added, because an unordered_map
        // doesn't move its elements.
        return cells_.emplace(gid, std::move(t)).first->second;
    }

    // The id is read first, then the name, each under the best description known so far.
    // readObject gets two descriptions: one with the layer for its error messages, one without it
    // to be kept with the instance.
    void readObjectLayer(const Node& layer, const std::string& layerLabel, double ox, double oy) {
        const json& objects = layer.array("objects");
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const json& o = objects[i];
            if (!o.is_object()) layer.fail("object #" + std::to_string(i + 1) + " is not a JSON object");
            std::int64_t id = Node(o, layer.where() + ": object #" + std::to_string(i + 1)).integer("id");
            std::string name = Node(o, layer.where() + ": object " + std::to_string(id)).text("name");
            std::string where = path_ + ": " + label("object", id, name);
            readObject(Node(o, where + " in " + layerLabel), where, name, ox, oy);
        }
    }

    // Handles three sorts of object: polylines and polygons become motion paths, objects with a
    // gid take their defaults from the tile, and the others take everything from the object
    // itself.
    void readObject(const Node& obj, const std::string& where, const std::string& name, double ox, double oy) {
        if (obj.get("template"))
            obj.fail("is made from a template, which is not read; detach the template in Tiled");
        double x = obj.number("x"), y = obj.number("y");
        double w = obj.number("width", 0), h = obj.number("height", 0);
        if (w < 0 || h < 0) obj.fail("negative size " + describe(json(w)) + " x " + describe(json(h)));

        const json* polyline = obj.get("polyline");
        const json* polygon = obj.get("polygon");
        // A path object ends here: it makes no instance, and neither its class nor its properties
        // are read.
        if (polyline || polygon) {
            readPath(obj, polyline ? *polyline : *polygon, polygon != nullptr, name, x + ox, y + oy);
            return;
        }

        std::string kindName = tileKind(obj);
        std::vector<Property> props;
        PlacedInstance pi;
        pi.x = x + ox;
        pi.y = y + oy;
        if (const json* gidValue = obj.get("gid")) {
            std::int64_t raw = 0;
            if (!wholeNumber(*gidValue, raw) || raw < 0 || raw > kMaxGid)
                obj.fail("\"gid\" must be a tile gid, not " + describe(*gidValue));
            std::uint32_t gid = static_cast<std::uint32_t>(raw) & ~kGidFlagBits;
            std::optional<TileRef> ref = gid == 0 ? std::nullopt : lookup(gid);
            if (!ref) obj.fail("gid " + std::to_string(gid) + " belongs to no tileset");
            if (ref->def) {
                // The object's own class wins over the tile's. The tile's properties are copied
                // first, as defaults for the object's own below.
                if (kindName.empty()) kindName = ref->def->kind;
                props = ref->def->properties;
            }
            // A size written in the file, even 0, is kept; only a missing one is taken from the
            // tileset.
            if (!obj.get("width")) w = ref->set->tileWidth;
            if (!obj.get("height")) h = ref->set->tileHeight;
            // The object's x, y is the point of the tile its tileset aligns it by; by default
            // (and always in Tiled's orthogonal maps before alignment existed) its bottom-left.
            auto [ax, ay] = alignmentFractions(obj, ref->set->alignment);
            // Moves from the alignment point to the picture's top-left corner. A 32 x 32 tile at
            // 100,200 with the default bottom-left alignment has the fractions 0 and 1, so it ends
            // up at 100,168.
            pi.x -= ax * w;
            pi.y -= ay * h;
            // A picture that marks its origin: the instance stands there, as the game draws it.
            if (ref->def && ref->def->hasOrigin) {
                // The origin is given in the picture's own pixels and has to be scaled with the
                // object: an origin at 16 in a picture 64 wide, placed 32 wide, adds 8. When the
                // picture's size is unknown, the scale is 1.
                pi.x += ref->def->originX * (ref->def->imageWidth > 0 ? w / ref->def->imageWidth : 1);
                pi.y += ref->def->originY * (ref->def->imageHeight > 0 ? h / ref->def->imageHeight : 1);
            }
        }
        if (room_->instances.size() >= static_cast<std::size_t>(limits::kPlacedInstances)) tooManyInstances();
        KindId kind = placeableKind(kindName, obj.where());
        // Only the properties that came from the tile can be replaced; the object's own are
        // appended behind them. A tile with speed 2 and hp 1 and an object with speed 5 and angle
        // 0 give speed 5, hp 1, angle 0. The end of the tile's part is worked out afresh each
        // time, because push_back may move the vector.
        const auto fromTile = static_cast<std::ptrdiff_t>(props.size());
        for (Property& own : readProperties(obj)) {
            auto tileEnd = props.begin() + fromTile;
            auto same = std::find_if(props.begin(), tileEnd, [&](const Property& p) { return p.name == own.name; });
            if (same != tileEnd) *same = std::move(own);
            else props.push_back(std::move(own));
        }
        pi.kind = kindName;
        // Checked after the merge, against the final kind: if the object names another class than
        // its tile, the tile's properties must fit that class too.
        pi.creationData = creationData(props, kind, obj.where());
        pi.where = where;
        room_->instances.push_back(std::move(pi));
    }

    // Gives the alignment point as fractions of width and height, measured from the top-left
    // corner: 0.5 and 1 mean the middle of the bottom edge. An unknown word is refused, because a
    // guess would shift the object by up to its full size.
    static std::pair<double, double> alignmentFractions(const Node& obj, const std::string& a) {
        if (a.empty() || a == "unspecified" || a == "bottomleft") return {0, 1};
        if (a == "topleft") return {0, 0};
        if (a == "top") return {0.5, 0};
        if (a == "topright") return {1, 0};
        if (a == "left") return {0, 0.5};
        if (a == "center") return {0.5, 0.5};
        if (a == "right") return {1, 0.5};
        if (a == "bottom") return {0.5, 1};
        if (a == "bottomright") return {1, 1};
        obj.fail("its tileset has an unknown object alignment " + inQuotes(a));
    }

    // The path's points are given relative to the object, so its position, layer offset included,
    // is added to each: an object at 100,50 with a point at 20,-10 yields 120,40. Names must be
    // unique within the map, across all layers. For a polygon the closing side is told by the flag
    // and not by repeating the first point.
    void readPath(const Node& obj, const json& pts, bool closed, const std::string& name, double x, double y) {
        if (name.empty()) obj.fail("is a motion path without a name; give the polyline a name");
        if (!pts.is_array()) obj.fail("the path's points must be an array, not " + describe(pts));
        if (pts.size() < 2) obj.fail("a motion path needs at least two points");
        if (!pathNames_.insert(name).second) obj.fail("a second motion path named " + inQuotes(name));
        std::vector<PathPoint> points;
        points.reserve(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (!pts[i].is_object()) obj.fail("path point #" + std::to_string(i + 1) + " is not a JSON object");
            Node p(pts[i], obj.where() + ": path point #" + std::to_string(i + 1));
            points.push_back(PathPoint{x + p.number("x"), y + p.number("y")});
        }
        room_->paths.emplace_back(name, std::move(points), closed);
    }

    std::string path_;
    std::string levelsDir_;
    // Sum of the sizes of the external tileset files read so far, for the limit over the whole
    // map.
    std::size_t tilesetBytes_ = 0;
    const KindRegistry& kinds_;
    const Manifest& assets_;
    std::int64_t tileW_ = 0, tileH_ = 0;
    // Sorted by firstgid before the first layer is read, and unchanged from then on; TileRef and
    // lookup depend on both.
    std::vector<Tileset> tilesets_;
    // Templates by gid without flip bits, filled when a tile first occurs in a tile layer and
    // shared by all tile layers. Objects don't use it, as their properties may differ from one to
    // the next.
    std::unordered_map<std::uint32_t, CellTemplate> cells_;
    std::unordered_set<std::string> pathNames_;
    // Null except while readMap reads the layers, so the functions that add instances or paths may
    // only be called from there.
    RoomDef* room_ = nullptr;
};

}  // namespace

// Makes a new reader for each map, so nothing carries over from one to the next. The path isn't
// opened here; it names the map in messages, gives the default room name and is the base for
// tileset sources.
RoomDef parseTiledMap(const std::string& jsonText, const std::string& path, const KindRegistry& kinds,
                      const Manifest& assets, const std::string& levelsDir) {
    return MapReader(path, kinds, assets, levelsDir).read(jsonText);
}

// The limit is already applied while the file is read, and parseTiledMap applies it again because
// it can also be called with text from elsewhere.
RoomDef loadTiledMap(const std::string& path, const KindRegistry& kinds, const Manifest& assets,
                     const std::string& levelsDir) {
    std::string text, why;
    if (!readLimitedFile(path, limits::kMapFileBytes, text, why)) fail(path, "cannot read the map file: " + why);
    return parseTiledMap(text, path, kinds, assets, levelsDir);
}

}  // namespace rt
