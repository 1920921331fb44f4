/*
 * Passes accepted web links to the system and turns the power and touch settings into SDL hints,
 * keeping each setting's last value.
 */
#include "runtime/sdl/sdl_platform.hpp"

#include <SDL.h>

namespace rt {

bool SdlUrlOpener::open(const std::string& url) {
    if (!isSafeWebUrl(url)) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

void SdlDevice::setPowerSaving(bool on) {
    powerSaving_ = on;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, on ? "1" : "0");
    // SDL reads the hint as video starts; once video is running, the change needs a direct call.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (on)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    }
}

void SdlDevice::setDoubleTapEmulation(bool on) {
    doubleTap_ = on;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, on ? "1" : "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, on ? "1" : "0");
}

}  // namespace rt
