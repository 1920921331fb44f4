// The system browser and the device settings, on SDL.
#pragma once

#include <string>

#include "runtime/services.hpp"

namespace rt {

// Hands http and https addresses to the system browser; refuses everything else.
class SdlUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override;
};

// Power saving is the screen saver / display sleep (off while the game runs).
// Double-tap emulation is SDL's habit of turning touches into mouse clicks and clicks into
// touches: with it off every finger and every click arrives exactly once. The desktop
// shell ignores such synthetic events in any case.
//
// Either setting may be made before the window exists: both go through SDL hints, which
// SDL reads when its video starts.
class SdlDevice : public Device {
public:
    void setPowerSaving(bool on) override;
    void setDoubleTapEmulation(bool on) override;
    bool powerSaving() const { return powerSaving_; }
    bool doubleTapEmulation() const { return doubleTap_; }

private:
    bool powerSaving_ = true;
    bool doubleTap_ = true;
};

}  // namespace rt
