/*
 * Translates SDL keys, pad buttons and stick positions into the runtime's key codes, and tracks
 * which sources hold each key. One input can yield two codes, such as a letter's own and the arrow
 * it stands for. KeySources tells the sink about a key only when its first source presses it or
 * its last one lets go, so a pad and a keyboard can hold the same key together.
 */
#include "runtime/sdl/input_map.hpp"

#include "runtime/input.hpp"

namespace rt {

int keyFromKeycode(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LEFT: return keys::left;
        case SDLK_UP: return keys::up;
        case SDLK_RIGHT: return keys::right;
        case SDLK_DOWN: return keys::down;
        case SDLK_SPACE: return keys::space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return keys::enter;
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return keys::back;
        default: break;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + static_cast<int>(sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + static_cast<int>(sym - SDLK_0);
    return -1;
}

PadKeys keysFromKeycode(SDL_Keycode sym) {
    PadKeys k;
    int own = keyFromKeycode(sym);
    if (own < 0) return k;
    k.keys[0] = own;
    k.count = 1;
    int stands = -1;
    switch (sym) {
        case SDLK_w:
        case SDLK_z:
        case SDLK_k: stands = keys::up; break;
        case SDLK_a: stands = keys::left; break;
        case SDLK_d: stands = keys::right; break;
        case SDLK_x:
        case SDLK_j: stands = keys::space; break;
        default: break;
    }
    // W gives 'W' and keys::up with a count of 2, Q gives 'Q' alone.
    if (stands >= 0) k.keys[static_cast<std::size_t>(k.count++)] = stands;
    return k;
}

PadKeys keysFromPadButton(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return {{keys::up, keys::enter}, 2};
        case SDL_CONTROLLER_BUTTON_X: return {{keys::space, 0}, 1};
        case SDL_CONTROLLER_BUTTON_B: return {{keys::space, keys::back}, 2};
        case SDL_CONTROLLER_BUTTON_BACK: return {{keys::back, 0}, 1};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return {{keys::left, 0}, 1};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return {{keys::right, 0}, 1};
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return {{keys::up, 0}, 1};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return {{keys::down, 0}, 1};
        default: return {};
    }
}

// No direction is 0 here, not the -1 of keyFromKeycode(); a value exactly at the dead zone's edge
// counts as centred.
int keyFromStickX(int axisValue) {
    if (axisValue < -kStickDeadZone) return keys::left;
    if (axisValue > kStickDeadZone) return keys::right;
    return 0;
}

void KeySources::set(std::uint64_t src, int key, bool down) {
    if (key < 0 || key >= kKeyCount) return;
    auto entry = std::make_pair(src, key);
    int& n = count_[static_cast<std::size_t>(key)];
    if (down) {
        // A repeated press from one source must not raise the count, or a single release would
        // leave the key down.
        if (!held_.insert(entry).second) return;
        if (++n == 1 && sink_) sink_(key, true);
    } else {
        if (held_.erase(entry) == 0) return;
        if (--n == 0 && sink_) sink_(key, false);
    }
}

void KeySources::releasePad(std::int32_t pad) {
    std::uint64_t id = static_cast<std::uint32_t>(pad) & 0xFFFFFFu;
    for (auto it = held_.begin(); it != held_.end();) {
        auto [src, key] = *it;
        ++it;  // set() erases the entry
        if (source::isPad(src) && source::padOf(src) == id) set(src, key, false);
    }
}

// Sends no releases to the sink, even for keys still held.
void KeySources::forget() {
    held_.clear();
    count_.fill(0);
}

}  // namespace rt
