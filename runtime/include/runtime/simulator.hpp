// The headless simulator: runs a world for a number of frames from a scripted input and
// prints what was asked for, one JSON object per line. Same map, seed and script give
// byte-identical output.
//
// Input script, one event per line, applied at the start of its frame (frames count from 0):
//     FRAME key-down CODE
//     FRAME key-up CODE
//     FRAME touch-down ID X Y      (screen-space coordinates of the view)
//     FRAME touch-move ID X Y
//     FRAME touch-up ID
//     FRAME mouse-down X Y / FRAME mouse-up X Y
//     FRAME focus-lost / FRAME focus-gained   (the window went behind others, and came back)
// "#" starts a comment; blank lines are ignored. A script is a regular file of at most
// limits::kScriptFileBytes, with at most limits::kEventsPerFrame events at one frame and at
// most limits::kFingers fingers down at once.
//
// Trace items: KIND.FIELD (first instance of the kind, null when there is none), KIND.count,
// global.FIELD (game state), camera.x, camera.y, sounds (names of the sounds started in the
// frame), instances (number of live instances), and the items the host adds
// (SimulatorOptions::hostTrace: the advert service's "ads.status", ...).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "runtime/renderer.hpp"

namespace rt {

class World;

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptEvent {
    enum Type { KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, MouseDown, MouseUp, FocusLost, FocusGained } type;
    long long frame = 0;
    long long id = 0;  // key code or finger id
    double x = 0, y = 0;
    int line = 0;  // in the script, for messages
};

// Hands one script event to the world's input (or its focus), as a device would.
void applyScriptEvent(World& world, const ScriptEvent& e);

// Parses a script; throws ScriptError("FILE:LINE: what") on a bad line.
std::vector<ScriptEvent> parseInputScript(const std::string& text, const std::string& nameForErrors);
std::vector<ScriptEvent> loadInputScript(const std::string& path);

// A picture that can be drawn into and saved (the SDL side supplies a software one).
class ScreenshotTarget : public Renderer {
public:
    virtual void save(const std::string& path) = 0;  // throws std::runtime_error on failure
};
using ScreenshotFactory = std::function<std::unique_ptr<ScreenshotTarget>(int w, int h)>;

// A trace item the host answers: its value now, or nothing when the item is not the host's.
using HostTrace = std::function<std::optional<std::variant<double, std::string>>(const std::string& item)>;

struct SimulatorOptions {
    long long frames = 60;
    std::vector<ScriptEvent> script;
    std::vector<std::string> trace;  // items as above
    long long traceEvery = 1;
    std::vector<std::pair<long long, std::string>> screenshots;  // frame, file
    // Called after each frame (its room change included) with the frame's number: a host's
    // look at the world, such as the route the --overview picture traces.
    std::function<void(long long frame)> afterFrame;
    HostTrace hostTrace;
};

// A picture (a screenshot, the room's overview) goes to a new or regular file in a folder
// that exists; anything else (a device, a folder, a FIFO) is refused before it is drawn.
// `what` names the output in the message ("--screenshot"). Throws ScriptError.
void checkPictureTarget(const std::string& path, const std::string& what);
// After the picture was written: the file must be a whole PNG file (a full disk leaves it cut
// short), else it is removed and ScriptError says so.
void checkPictureWritten(const std::string& path, const std::string& what);

// Names of the sounds started during the last frame, for the "sounds" trace item.
using SoundsThisFrame = std::function<std::vector<std::string>()>;

class Simulator {
public:
    Simulator(World& world, SimulatorOptions options, Renderer& nullRenderer, ScreenshotFactory screenshots,
              SoundsThisFrame sounds);
    // Runs the frames; returns 0, or throws (unknown trace item, a screenshot or trace that
    // cannot be written, ...).
    int run(std::ostream& out);
    // One trace line for the world's current state (exposed for tests).
    std::string traceLine(long long frame) const;

private:
    void validateTrace() const;
    World& world_;
    SimulatorOptions opt_;
    Renderer& null_;
    ScreenshotFactory shots_;
    SoundsThisFrame sounds_;
};

}  // namespace rt
