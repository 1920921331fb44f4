// The services the game reaches through the world: sound, the INI store, adverts,
// connectivity and the system browser. Each has a real implementation and a small
// recording one for tests and the headless simulator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/types.hpp"

namespace rt {

class Audio {
public:
    virtual ~Audio() = default;
    virtual void play(SoundId id, bool loop) = 0;
    virtual void stop(SoundId id) = 0;
    virtual bool isPlaying(SoundId id) const = 0;
    virtual void setMasterGain(double gain) = 0;  // 0..1
    virtual double masterGain() const = 0;
    // While suspended (the game is in the background) nothing sounds: every sound holds its
    // place, and sounds started meanwhile wait too; all go on when it is resumed.
    virtual void suspend(bool /*on*/) {}
    // Called once per frame by the frame driver (the headless audio counts frames here).
    virtual void tick() {}
};

// Key-value store of INI files. Used as open - read/write - close; close makes the writes
// durable and atomic: the previous file stays whole whatever happens before the rename.
class IniStore {
public:
    virtual ~IniStore() = default;
    // A file that does not exist yet, or cannot be read, opens as empty.
    virtual void open(const std::string& fileName) = 0;
    // The stored number, or def when the key is missing or its value is not a finite number.
    virtual double readNumber(const std::string& section, const std::string& key, double def) = 0;
    virtual void writeNumber(const std::string& section, const std::string& key, double value) = 0;
    // Returns false when the file could not be written; the old file is then untouched.
    virtual bool close() = 0;
};

class AdService {
public:
    virtual ~AdService() = default;
    virtual void initialise(const std::string& unitId) = 0;
    virtual void loadInterstitial() = 0;  // returns at once; loading runs in the background
    virtual std::string interstitialStatus() const = 0;  // "Ready" once an advert can be shown
    virtual void showInterstitial() = 0;
    virtual void enableBanner(double x, double y, int index) = 0;
    virtual void tick() {}  // once per frame
};

class Connectivity {
public:
    virtual ~Connectivity() = default;
    virtual bool online() const = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Only http and https addresses are passed on; anything else is refused (returns false).
    virtual bool open(const std::string& url) = 0;
};

// True for addresses that may be handed to the system browser.
bool isSafeWebUrl(const std::string& url);

// Device settings the game switches at boot (power saving, double-tap emulation).
class Device {
public:
    virtual ~Device() = default;
    virtual void setPowerSaving(bool on) = 0;
    virtual void setDoubleTapEmulation(bool on) = 0;
};

}  // namespace rt
