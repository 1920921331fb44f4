// How keyboard keys and gamepad controls become the game's key codes, and how several
// physical sources of one key (Space and a pad's B and X all fire) are merged so the key
// is released only when the last of them lets go.
#pragma once

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

namespace rt {

// The game's own code for a keyboard key, or -1 for keys the game does not use:
// arrows 37..40, Space 32, Enter 13, Escape / Backspace / the Android back key 8, letters
// and digits as their upper-case ASCII codes.
int keyFromKeycode(SDL_Keycode sym);

// Up to two game keys for one keyboard key or gamepad button.
struct PadKeys {
    std::array<int, 2> keys{};
    int count = 0;
};

// Every game key one keyboard key presses: its own code and, for the keys a PC player
// finds beside the arrows and Space, the key they stand for:
//   W, Z, K   38  jump, beside the up arrow
//   A, D      37 / 39  walk, beside the left and right arrows
//   X, J      32  fire, beside Space
// Enter and Space also count as a tap of the screen, and Escape as the back key (8),
// through their own codes (see Input).
PadKeys keysFromKeycode(SDL_Keycode sym);

// Gamepad buttons:
//   A (south)            38 and 13: jump in a level, "press" on the menus (where a press
//                        in the same frame wins over a move up)
//   X (west)             32  fire
//   B (east)             32 and 8: fire in a level, "back" on the menus (where the back key
//                        in the same frame wins over a press with Space), so one button
//                        serves both without a mode switch, as the back key of a phone does
//   Back / Select        8   back
//   d-pad left/right/up/down  37 / 39 / 38 / 40
// Everything else (Start, shoulders, sticks pressed) is unused.
PadKeys keysFromPadButton(SDL_GameControllerButton button);

// The left stick's horizontal axis acts as the left and right keys outside a dead zone
// (about 30% of the travel, so a worn stick at rest never walks the hero).
inline constexpr int kStickDeadZone = 10000;
int keyFromStickX(int axisValue);  // 37, 39 or 0 (centred)

// Where a key press comes from; the same key held by two sources stays held until both let go.
namespace source {
inline std::uint64_t keyboard(int scancode) { return (1ull << 48) | static_cast<std::uint32_t>(scancode); }
inline std::uint64_t padButton(std::int32_t pad, int button) {
    return (2ull << 48) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pad) & 0xFFFFFFu) << 16) |
           static_cast<std::uint16_t>(button);
}
inline std::uint64_t padStick(std::int32_t pad) {
    return (3ull << 48) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pad) & 0xFFFFFFu) << 16);
}
// The bits shared by every source of one pad.
inline std::uint64_t padOf(std::uint64_t src) { return (src >> 16) & 0xFFFFFFu; }
inline bool isPad(std::uint64_t src) { return (src >> 48) == 2 || (src >> 48) == 3; }
}  // namespace source

class KeySources {
public:
    static constexpr int kKeyCount = 256;
    using Sink = std::function<void(int key, bool down)>;
    explicit KeySources(Sink sink) : sink_(std::move(sink)) {}

    // The source now holds (or no longer holds) the key. Sends key-down when the first
    // source takes the key and key-up when the last one lets go; repeats are ignored.
    void set(std::uint64_t src, int key, bool down);
    // Lets go of every key held by a pad that was unplugged.
    void releasePad(std::int32_t pad);
    // Forgets every held key without sending anything (the input was reset wholesale).
    void forget();
    bool held(int key) const { return key >= 0 && key < kKeyCount && count_[static_cast<std::size_t>(key)] > 0; }

private:
    Sink sink_;
    std::set<std::pair<std::uint64_t, int>> held_;
    std::array<int, kKeyCount> count_{};
};

}  // namespace rt
