/*
 * Turns a JSON asset manifest into lists of sprites, sounds and fonts, looked up by name and then
 * held by an index id. load reads the file and hands its text to parse, which checks size, nesting
 * and the fields it uses, resolves paths against the manifest's folder and passes finished entries
 * to the add methods. Those append to a list and record the name's index, which the lookups read
 * back. Bad input ends in an AssetError naming the file.
 */
#include "runtime/assets.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "runtime/limits.hpp"

namespace rt {

namespace {

using nlohmann::json;

// An empty name stays empty, so missingFiles can report it, instead of turning into the folder
// itself. Normalizing works on the text alone, without touching the disk: "../img/a.png" under
// "game/data" becomes "game/img/a.png".
std::string resolve(const std::string& baseDir, const std::string& file) {
    if (file.empty()) return file;
    std::filesystem::path p(file);
    if (p.is_absolute() || baseDir.empty()) return p.lexically_normal().string();
    return (std::filesystem::path(baseDir) / p).lexically_normal().string();
}

// Reads typed fields out of one manifest entry and puts the file and entry in front of each
// complaint. file is a reference, so its string must outlive the reader; parse sets entry anew for
// each asset.
struct Reader {
    const std::string& file;
    std::string entry;

    [[noreturn]] void fail(const std::string& what) const {
        throw AssetError(file + ": " + entry + ": " + what);
    }
    double number(const json& o, const char* key, double def, bool required = false) const {
        auto it = o.find(key);
        if (it == o.end()) {
            if (required) fail(std::string("missing \"") + key + "\"");
            return def;
        }
        // A missing key yields def, but a key that is present with another type, null included, is
        // an error.
        if (!it->is_number()) fail(std::string("\"") + key + "\" must be a number");
        return it->get<double>();
    }
    // A number within [lo, hi], read before any conversion to int can overflow.
    double within(const json& o, const char* key, double def, double lo, double hi, bool required = false) const {
        const double v = number(o, key, def, required);
        // Written as a negated test so that a NaN fails it too. A default goes through the same
        // check, so one in use must itself lie in the range.
        if (!(v >= lo && v <= hi))
            fail(std::string("\"") + key + "\" is " + quoteForMessage(json(v).dump()) + "; it must lie from " +
                 limitText(lo) + " to " + limitText(hi));
        return v;
    }
    static std::string limitText(double v) { return std::to_string(static_cast<long long>(v)); }
    std::string text(const json& o, const char* key, bool required) const {
        auto it = o.find(key);
        if (it == o.end()) {
            if (required) fail(std::string("missing \"") + key + "\"");
            return {};
        }
        if (!it->is_string()) fail(std::string("\"") + key + "\" must be a text");
        if (it->get_ref<const std::string&>().size() > limits::kTextLength)
            fail(std::string("\"") + key + "\" is longer than the limit of " + std::to_string(limits::kTextLength) +
                 " characters");
        return it->get<std::string>();
    }
    // The key must be present, since at throws the JSON library's own exception rather than an
    // AssetError; parse tests contains first. out needs room for n values.
    void numbers(const json& o, const char* key, double* out, std::size_t n) const {
        const json& a = o.at(key);
        if (!a.is_array() || a.size() != n) fail(std::string("\"") + key + "\" must be a list of " + std::to_string(n) + " numbers");
        for (std::size_t i = 0; i < n; ++i) {
            if (!a[i].is_number()) fail(std::string("\"") + key + "\" must hold numbers");
            out[i] = a[i].get<double>();
            if (!(std::fabs(out[i]) <= limits::kSpritePoint))
                fail(std::string("\"") + key + "\" holds " + quoteForMessage(a[i].dump()) + "; its numbers must lie within +-" +
                     limitText(limits::kSpritePoint));
        }
    }
};

}  // namespace

Manifest Manifest::load(const std::string& path) {
    std::string text, why;
    if (!readLimitedFile(path, limits::kManifestFileBytes, text, why))
        throw AssetError(path + ": cannot read the asset manifest: " + why);
    // Relative asset paths count from the manifest's folder. A bare file name gives an empty base,
    // which resolve takes as no prefix.
    std::string base = std::filesystem::path(path).parent_path().string();
    return parse(text, base, path);
}

Manifest Manifest::parse(const std::string& jsonText, const std::string& baseDir, const std::string& nameForErrors) {
    if (jsonText.size() > limits::kManifestFileBytes)
        throw AssetError(nameForErrors + ": the manifest is larger than the limit of " +
                         std::to_string(limits::kManifestFileBytes) + " bytes");
    std::size_t deep = 0;
    // Runs on the raw text, so nesting that is too deep is refused before json::parse builds a
    // tree from it. deep receives the byte position for the message.
    if (!jsonDepthWithin(jsonText, limits::kJsonDepth, deep))
        throw AssetError(nameForErrors + ": arrays and objects nest deeper than the limit of " +
                         std::to_string(limits::kJsonDepth) + " levels (at byte " + std::to_string(deep) + ")");
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::exception& e) {
        throw AssetError(nameForErrors + ": not valid JSON: " + quoteForMessage(e.what(), 200));
    }
    if (!root.is_object()) throw AssetError(nameForErrors + ": the manifest must be a JSON object");
    Manifest m;
    Reader r{nameForErrors, {}};
    // Checks a name and builds the label for r.entry. It throws by itself rather than through
    // r.fail, because r.entry still holds the previous entry at that point.
    auto entryName = [&](const char* what, const std::string& name) {
        if (name.empty() || name.size() > limits::kNameLength)
            throw AssetError(nameForErrors + ": a " + what + " name must have 1 to " + std::to_string(limits::kNameLength) +
                             " characters, not " + std::to_string(name.size()));
        return std::string(what) + " " + quoteForMessage(name);
    };
    auto it0 = root.find("sprites");
    if (it0 == root.end() || !it0->is_object() || it0->empty())
        throw AssetError(nameForErrors + ": the manifest lists no sprites (\"sprites\" must be an object of at least one)");

    if (auto it = root.find("sprites"); it != root.end()) {
        if (!it->is_object()) throw AssetError(nameForErrors + ": \"sprites\" must be an object");
        // The library keeps object keys sorted, so ids follow the order of the names and not that
        // of the file; adding a sprite can change the ids of others on the next load.
        for (auto& [name, o] : it->items()) {
            r.entry = entryName("sprite", name);
            if (!o.is_object()) r.fail("must be an object");
            SpriteInfo s;
            s.name = name;
            s.sheet = resolve(baseDir, r.text(o, "sheet", true));
            const double x = r.within(o, "x", 0, 0, limits::kSheetSide);
            const double y = r.within(o, "y", 0, 0, limits::kSheetSide);
            const double w = r.number(o, "width", 0, true), h = r.number(o, "height", 0, true);
            if (!(w >= 1 && h >= 1)) r.fail("width and height must be positive");
            r.within(o, "width", 0, 1, limits::kSpriteSide, true);
            r.within(o, "height", 0, 1, limits::kSpriteSide, true);
            const double frames = r.number(o, "frames", 1);
            if (!(frames >= 1)) r.fail("\"frames\" must be at least 1");
            r.within(o, "frames", 1, 1, limits::kSpriteFrames);
            // Frames lie side by side to the right of x: x 100 with 4 frames of width 32 ends at
            // 228. Both factors are floored because the casts below drop fractions too, so the
            // test uses the size that is kept.
            if (x + std::floor(frames) * std::floor(w) > limits::kSheetSide)
                r.fail("its frames reach past " + Reader::limitText(limits::kSheetSide) + " pixels of the sheet");
            s.sheetX = static_cast<int>(x);
            s.sheetY = static_cast<int>(y);
            s.width = static_cast<int>(w);
            s.height = static_cast<int>(h);
            s.frames = static_cast<int>(frames);
            if (o.contains("origin")) {
                double org[2];
                r.numbers(o, "origin", org, 2);
                s.originX = org[0];
                s.originY = org[1];
            }
            if (o.contains("mask")) {
                double mk[4];
                r.numbers(o, "mask", mk, 4);
                // Equal edges are allowed since both edge pixels belong to the mask: [3, 5, 3, 5]
                // becomes 3 to 4 by 5 to 6, a single pixel.
                if (mk[2] < mk[0] || mk[3] < mk[1]) r.fail("the mask's right/bottom lie before its left/top");
                // Written inclusive (last pixel), kept half-open.
                s.maskLeft = mk[0];
                s.maskTop = mk[1];
                s.maskRight = mk[2] + 1;
                s.maskBottom = mk[3] + 1;
            } else {
                // No + 1 here: a width of 16 is already the half-open end after the last pixel,
                // 15.
                s.maskRight = s.width;
                s.maskBottom = s.height;
            }
            m.addSprite(std::move(s));
        }
    }
    if (auto it = root.find("sounds"); it != root.end()) {
        if (!it->is_object()) throw AssetError(nameForErrors + ": \"sounds\" must be an object");
        for (auto& [name, o] : it->items()) {
            r.entry = entryName("sound", name);
            if (!o.is_object()) r.fail("must be an object");
            SoundInfo s;
            s.name = name;
            s.file = resolve(baseDir, r.text(o, "file", true));
            s.seconds = r.within(o, "seconds", 0, 0, limits::kSoundSeconds);
            if (auto mu = o.find("music"); mu != o.end()) {
                if (!mu->is_boolean()) r.fail("\"music\" must be true or false");
                s.music = mu->get<bool>();
            }
            m.addSound(std::move(s));
        }
    }
    if (auto it = root.find("fonts"); it != root.end()) {
        if (!it->is_object()) throw AssetError(nameForErrors + ": \"fonts\" must be an object");
        for (auto& [name, o] : it->items()) {
            r.entry = entryName("font", name);
            if (!o.is_object()) r.fail("must be an object");
            FontInfo f;
            f.name = name;
            f.file = resolve(baseDir, r.text(o, "file", true));
            const double size = r.number(o, "size", 16);
            if (!(size >= 1)) r.fail("\"size\" must be positive");
            f.size = static_cast<int>(r.within(o, "size", 16, 1, limits::kFontSize));
            m.addFont(std::move(f));
        }
    }
    return m;
}

// An unknown name returns a default-made id instead of throwing, so the caller has to test for it.
// sound and font work the same way.
SpriteId Manifest::sprite(const std::string& name) const {
    auto it = spriteIndex_.find(name);
    return it == spriteIndex_.end() ? SpriteId{} : SpriteId{it->second};
}

SoundId Manifest::sound(const std::string& name) const {
    auto it = soundIndex_.find(name);
    return it == soundIndex_.end() ? SoundId{} : SoundId{it->second};
}

FontId Manifest::font(const std::string& name) const {
    auto it = fontIndex_.find(name);
    return it == fontIndex_.end() ? FontId{} : FontId{it->second};
}

// The id is the entry's position in sprites_. A repeated name points the index at the newest
// entry, while the older one keeps its place and its id.
SpriteId Manifest::addSprite(SpriteInfo info) {
    if (info.maskRight <= info.maskLeft && info.maskBottom <= info.maskTop) {
        info.maskRight = info.width;
        info.maskBottom = info.height;
    }
    // Distance from the origin to the farthest corner of the unscaled frame. Taking the larger
    // side per axis also covers an origin outside the frame. A 32 by 32 sprite with origin (16,
    // 16) gets hypot(16, 16), about 22.6.
    info.reach = std::hypot(std::max(std::fabs(info.originX), std::fabs(info.width - info.originX)),
                            std::max(std::fabs(info.originY), std::fabs(info.height - info.originY)));
    int idx = static_cast<int>(sprites_.size());
    // The name is recorded before the move below, which may leave info.name empty.
    spriteIndex_[info.name] = idx;
    sprites_.push_back(std::move(info));
    return SpriteId{idx};
}

SoundId Manifest::addSound(SoundInfo info) {
    int idx = static_cast<int>(sounds_.size());
    soundIndex_[info.name] = idx;
    sounds_.push_back(std::move(info));
    return SoundId{idx};
}

FontId Manifest::addFont(FontInfo info) {
    int idx = static_cast<int>(fonts_.size());
    fontIndex_[info.name] = idx;
    fonts_.push_back(std::move(info));
    return FontId{idx};
}

std::vector<std::string> Manifest::missingFiles() const {
    std::vector<std::string> out;
    auto check = [&](const std::string& what, const std::string& file) {
        std::error_code ec;
        // A folder, or a path that cannot be examined, counts as missing; the error goes into ec
        // instead of being thrown. Two sprites on one missing sheet give two lines.
        if (file.empty() || !std::filesystem::is_regular_file(file, ec)) out.push_back(what + ": " + file);
    };
    for (const auto& s : sprites_) check("sprite " + s.name, s.sheet);
    for (const auto& s : sounds_) check("sound " + s.name, s.file);
    for (const auto& f : fonts_) check("font " + f.name, f.file);
    return out;
}

}  // namespace rt
