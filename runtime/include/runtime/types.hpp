// Small value types shared by the whole runtime: colours, boxes, ids, number helpers.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

// Two reals closer than this count as equal (alpha stepped down by 0.2 from 1 reaches 0).
inline constexpr double kEpsilon = 1e-5;

inline bool approxEqual(double a, double b) { return (a - b) < kEpsilon && (b - a) < kEpsilon; }

// Whole numbers print without decimals, everything else with two ("3", "2.50", "-0.25").
std::string formatNumber(double v);

struct Colour {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Colour&) const = default;
    static constexpr Colour rgb(int r, int g, int b) {
        return Colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
    }
};

namespace colours {
inline constexpr Colour white = Colour::rgb(255, 255, 255);
inline constexpr Colour black = Colour::rgb(0, 0, 0);
inline constexpr Colour yellow = Colour::rgb(255, 255, 0);
inline constexpr Colour red = Colour::rgb(255, 0, 0);
}  // namespace colours

// Parses "#rrggbb", "#aarrggbb" (Tiled's order) or "r,g,b". Returns false on anything else.
bool parseColour(const std::string& text, Colour& out);

// Axis-aligned box, half-open: [left, right) x [top, bottom).
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return !(left < right && top < bottom); }
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool contains(double px, double py) const { return px >= left && px < right && py >= top && py < bottom; }
};

// Typed indices into the asset manifest. Negative means "none".
template <class Tag>
struct Id {
    int index = -1;
    constexpr Id() = default;
    constexpr explicit Id(int i) : index(i) {}
    constexpr bool valid() const { return index >= 0; }
    constexpr bool operator==(const Id&) const = default;
};
struct SpriteTag {};
struct SoundTag {};
struct FontTag {};
using SpriteId = Id<SpriteTag>;
using SoundId = Id<SoundTag>;
using FontId = Id<FontTag>;

using KindId = std::uint16_t;
inline constexpr KindId kNoKind = 0xFFFF;

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

// When in the frame a kind's Step runs. Most kinds step in Step; a kind that must see where
// everything moved to asks for AfterMotion (after automatic motion, before the overlap
// handlers) or BeforeDraw (after the overlap handlers and the camera, before drawing).
enum class Phase : std::uint8_t { BeforeStep, Step, AfterMotion, BeforeDraw };
inline constexpr std::size_t kPhaseCount = 4;

// Why an instance is frozen: the level-wide pause (undone by resume), or the death freeze
// (lasts until the room ends).
enum class Freeze { Pause, Death };

namespace detail {
// A small number per C++ class, so finding what belongs to a class is one array read.
std::size_t nextTypeIndex();
template <class T>
std::size_t typeIndex() {
    static const std::size_t index = nextTypeIndex();
    return index;
}
}  // namespace detail

}  // namespace rt
