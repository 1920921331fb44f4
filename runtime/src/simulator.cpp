/*
 * Plays a script of input events against a World frame by frame and writes chosen values as JSON
 * lines, with screenshots where asked. loadInputScript reads a file and hands its text to
 * parseInputScript, which returns events sorted by frame; run depends on that order because it
 * walks them with one forward cursor. run checks the trace items and picture targets before the
 * first frame, then for each frame applies the events, advances the world, saves pictures, prints
 * the trace line and calls afterFrame. Bad input and failed writes leave as ScriptError
 * exceptions, not as return codes.
 */
#include "runtime/simulator.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "runtime/limits.hpp"
#include "runtime/world.hpp"

namespace rt {

namespace {

using nlohmann::json;

// Accepts the text only if std::stoll consumed all of it: "12x" stops at position 2 of 3 and is
// refused. The catch covers both text without digits and a value too large for long long. out may
// already be overwritten when the result is false.
bool parseInteger(const std::string& s, long long& out) {
    if (s.empty()) return false;
    std::size_t pos = 0;
    try {
        out = std::stoll(s, &pos, 10);
    } catch (...) {
        return false;
    }
    return pos == s.size();
}

// Same whole-text rule as parseInteger. std::stod also understands "nan" and "inf", so the finite
// check is what keeps those out of event coordinates.
bool parseReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::size_t pos = 0;
    try {
        out = std::stod(s, &pos);
    } catch (...) {
        return false;
    }
    return pos == s.size() && std::isfinite(out);
}

json valueToJson(const Value& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    return std::get<std::string>(v);
}

}  // namespace

std::vector<ScriptEvent> parseInputScript(const std::string& text, const std::string& name) {
    std::vector<ScriptEvent> out;
    // Counts events by frame number, not by line, since the lines of one frame may be scattered
    // over the script.
    std::unordered_map<long long, std::size_t> perFrame;
    // An editor may start the file with a UTF-8 byte order mark.
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            throw ScriptError(name + ":" + std::to_string(lineNo) + ": " + what);
        };
        auto quoted = [](const std::string& word) { return "\"" + quoteForMessage(word) + "\""; };
        // Value-initialised, so the members an event type doesn't fill, such as x and y of a key
        // event, are zero.
        ScriptEvent e{};
        e.line = lineNo;
        if (!parseInteger(w[0], e.frame) || e.frame < 0) fail(quoted(w[0]) + " is not a frame number");
        if (w.size() < 2) fail("missing the event after the frame number");
        const std::string& ev = w[1];
        // n counts all words of the line, including the frame and the event name, which is why the
        // message subtracts two: need(5) for touch-down reports that it takes 3 values. It must
        // run before integer and real, which index w without a check.
        auto need = [&](std::size_t n) {
            if (w.size() != n) fail(quoted(ev) + " takes " + std::to_string(n - 2) + " value(s)");
        };
        auto integer = [&](std::size_t i, long long& dst) {
            if (!parseInteger(w[i], dst)) fail(quoted(w[i]) + " is not a whole number");
        };
        auto real = [&](std::size_t i, double& dst) {
            if (!parseReal(w[i], dst)) fail(quoted(w[i]) + " is not a number");
        };
        if (ev == "key-down" || ev == "key-up") {
            need(3);
            e.type = ev == "key-down" ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
            integer(2, e.id);
            // The range is checked here because applyScriptEvent later narrows the id to int.
            // Touch ids get no such check and stay long long all the way.
            if (e.id < 0 || e.id >= Input::kKeyCount) fail("key code out of range 0..255");
        } else if (ev == "touch-down" || ev == "touch-move") {
            need(5);
            e.type = ev == "touch-down" ? ScriptEvent::TouchDown : ScriptEvent::TouchMove;
            integer(2, e.id);
            real(3, e.x);
            real(4, e.y);
        } else if (ev == "touch-up") {
            need(3);
            e.type = ScriptEvent::TouchUp;
            integer(2, e.id);
        } else if (ev == "mouse-down" || ev == "mouse-up") {
            need(4);
            e.type = ev == "mouse-down" ? ScriptEvent::MouseDown : ScriptEvent::MouseUp;
            real(2, e.x);
            real(3, e.y);
        } else if (ev == "focus-lost" || ev == "focus-gained") {
            need(2);
            e.type = ev == "focus-lost" ? ScriptEvent::FocusLost : ScriptEvent::FocusGained;
        } else {
            fail("unknown event " + quoted(ev));
        }
        // The count is raised before the comparison, so the event that reaches the limit is still
        // accepted and the next one on that frame is refused.
        if (++perFrame[e.frame] > limits::kEventsPerFrame)
            fail("more than " + std::to_string(limits::kEventsPerFrame) + " events at frame " + std::to_string(e.frame) +
                 " (the limit)");
        out.push_back(e);
    }
    // Stability matters: a key-down and a key-up on the same frame must be applied in the order
    // they were written.
    std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    // No more fingers on the screen at once than a hand or two.
    std::set<long long> down;
    // Fingers can only be counted after the sort, because a touch-up written earlier in the file
    // may belong to a later frame. The set holds ids, so a repeated touch-down of one id counts
    // once, and a touch-up of an id that isn't down changes nothing.
    for (const ScriptEvent& e : out) {
        if (e.type == ScriptEvent::TouchDown) down.insert(e.id);
        else if (e.type == ScriptEvent::TouchUp) down.erase(e.id);
        if (down.size() > limits::kFingers)
            throw ScriptError(name + ":" + std::to_string(e.line) + ": more than " + std::to_string(limits::kFingers) +
                              " fingers down at once (the limit)");
    }
    return out;
}

// Key, touch and mouse events go to the world's Input, while focus changes go to the World itself.
void applyScriptEvent(World& world, const ScriptEvent& e) {
    Input& in = world.input();
    switch (e.type) {
        case ScriptEvent::KeyDown: in.keyDown(static_cast<int>(e.id)); break;
        case ScriptEvent::KeyUp: in.keyUp(static_cast<int>(e.id)); break;
        case ScriptEvent::TouchDown: in.touchDown(e.id, e.x, e.y); break;
        case ScriptEvent::TouchMove: in.touchMove(e.id, e.x, e.y); break;
        case ScriptEvent::TouchUp: in.touchUp(e.id); break;
        case ScriptEvent::MouseDown: in.mouseDown(e.x, e.y); break;
        case ScriptEvent::MouseUp: in.mouseUp(e.x, e.y); break;
        case ScriptEvent::FocusLost: world.setFocus(false); break;
        case ScriptEvent::FocusGained: world.setFocus(true); break;
    }
}

// The path doubles as the script's name, so parse errors read as path, line number and reason.
std::vector<ScriptEvent> loadInputScript(const std::string& path) {
    std::string text, why;
    if (!readLimitedFile(path, limits::kScriptFileBytes, text, why))
        throw ScriptError(path + ": cannot read the input script: " + why);
    return parseInputScript(text, path);
}

// The screenshot and sound callbacks may be empty; run and traceLine test them before calling.
Simulator::Simulator(World& world, SimulatorOptions options, Renderer& nullRenderer, ScreenshotFactory screenshots,
                     SoundsThisFrame sounds)
    : world_(world), opt_(std::move(options)), null_(nullRenderer), shots_(std::move(screenshots)),
      sounds_(std::move(sounds)) {}

// Tests items in the order traceLine resolves them: built-in names, then the host's own, then
// KIND.FIELD split at the first dot. A new item form has to be added to both methods. The host is
// asked before the dot is looked for, so its items may have any shape.
void Simulator::validateTrace() const {
    for (const std::string& item : opt_.trace) {
        if (item == "sounds" || item == "camera.x" || item == "camera.y" || item == "instances") continue;
        if (opt_.hostTrace && opt_.hostTrace(item)) continue;
        auto dot = item.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == item.size())
            throw ScriptError("--trace: \"" + quoteForMessage(item) +
                              "\" is not KIND.FIELD, KIND.count, global.FIELD, camera.x, camera.y or sounds");
        std::string kind = item.substr(0, dot), field = item.substr(dot + 1);
        if (kind == "global") {
            if (!world_.hooks() || !world_.hooks()->globalField(field))
                throw ScriptError("--trace: the game state has no field \"" + field + "\"");
            continue;
        }
        KindId k = world_.kinds().find(kind);
        if (k == kNoKind) throw ScriptError("--trace: unknown kind \"" + kind + "\"");
        // "count" is accepted for each known kind without a field lookup, and traceLine likewise
        // treats it as the number of instances.
        if (field != "count" && !world_.kinds().field(k, field))
            throw ScriptError("--trace: kind \"" + kind + "\" has no field \"" + field + "\"");
    }
}

// Builds one JSON object for the frame. The ordered type keeps the keys in insertion order: frame,
// room, then the items as they were requested. It relies on validateTrace having passed, since it
// splits at the dot without checking that there is one.
std::string Simulator::traceLine(long long frame) const {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["frame"] = frame;
    line["room"] = world_.roomName();
    for (const std::string& item : opt_.trace) {
        if (item == "sounds") {
            line[item] = sounds_ ? sounds_() : std::vector<std::string>{};
        } else if (item == "camera.x") {
            line[item] = world_.view().x;
        } else if (item == "camera.y") {
            line[item] = world_.view().y;
        } else if (item == "instances") {
            line[item] = world_.instanceCount();
        } else if (auto host = opt_.hostTrace ? opt_.hostTrace(item) : std::nullopt) {
            if (auto* d = std::get_if<double>(&*host))
                line[item] = *d;
            else
                line[item] = std::get<std::string>(*host);
        } else {
            auto dot = item.find('.');
            std::string kind = item.substr(0, dot), field = item.substr(dot + 1);
            if (kind == "global") {
                // A global that has no value at this frame is written as null, so the key is
                // present on every line. Otherwise the value is a number, a text or a list of
                // numbers, tried in that order.
                auto v = world_.hooks() ? world_.hooks()->globalField(field) : std::nullopt;
                if (!v) {
                    line[item] = nullptr;
                } else if (auto* d = std::get_if<double>(&*v)) {
                    line[item] = *d;
                } else if (auto* s = std::get_if<std::string>(&*v)) {
                    line[item] = *s;
                } else {
                    line[item] = std::get<std::vector<double>>(*v);
                }
                continue;
            }
            KindId k = world_.kinds().find(kind);
            if (field == "count") {
                line[item] = world_.count(k);
                continue;
            }
            Instance* inst = world_.first(k);
            // The field is looked up through the kind of the instance actually found, which need
            // not be k itself. With no instance of the kind, the item becomes null instead of an
            // error, as instances come and go during a run.
            const FieldAccess* fa = world_.kinds().field(inst ? inst->kind() : k, field);
            if (!inst || !fa) {
                line[item] = nullptr;
            } else if (fa->type == FieldType::Array) {
                line[item] = fa->getArray(*inst);
            } else {
                line[item] = valueToJson(fa->get(*inst));
            }
        }
    }
    // dump() without an indent emits no line breaks, which keeps one frame to one line of output.
    return line.dump();
}

// A path that doesn't exist yet is fine and a regular file may be overwritten; a directory or a
// device is refused. An empty parent path means the current folder and needs no check. The
// error_code overloads keep a missing file from raising a filesystem exception.
void checkPictureTarget(const std::string& path, const std::string& what) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st))
        throw ScriptError(what + ": " + path + " is not a regular file");
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec))
        throw ScriptError(what + ": the folder of " + path + " does not exist");
}

// A PNG file written whole ends with its IEND chunk. The image writer does not report a
// write that failed on close (a full disk), so the file itself is checked.
void checkPictureWritten(const std::string& path, const std::string& what) {
    static const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::string text, why;
    bool whole = readLimitedFile(path, std::size_t{1} << 30, text, why);
    // The size test comes first: with fewer than 8 + 12 = 20 bytes the later subtraction could
    // wrap around. The lengths are passed explicitly because kEnd contains zero bytes, at which a
    // C string comparison would stop.
    if (whole && (text.size() < 8 + sizeof kEnd || text.compare(0, 4, "\x89PNG") != 0 ||
                  text.compare(text.size() - sizeof kEnd, sizeof kEnd, reinterpret_cast<const char*>(kEnd), sizeof kEnd) != 0)) {
        whole = false;
        why = "the file is incomplete (is the disk full?)";
    }
    if (!whole) {
        // The broken file is removed before the throw, so a later step can't mistake it for a
        // finished picture.
        std::remove(path.c_str());
        throw ScriptError("cannot write the " + what + " " + path + ": " + why);
    }
}

// Runs at most opt_.frames frames and stops earlier if the world ends. Trace items and picture
// folders are checked up front, so a typing mistake fails at once and not after a long run.
int Simulator::run(std::ostream& out) {
    validateTrace();
    for (const auto& shot : opt_.screenshots) checkPictureTarget(shot.second, "--screenshot");
    auto checkOutput = [&out]() {
        if (!out) throw ScriptError("cannot write the trace to standard output");
    };
    std::size_t next = 0;
    long long ran = 0;
    // ran is set to f after each increment, so it holds the number of completed frames. If the
    // world ends during frame 9, the loop leaves with ran = 10: a picture of frame 9 was possible,
    // one of frame 10 was not.
    for (long long f = 0; f < opt_.frames && !world_.ended(); ++f, ran = f) {
        // next only moves forward, so the script must be sorted by frame. Events take effect
        // before the world advances, and an event whose frame has already passed is skipped, not
        // applied late.
        for (; next < opt_.script.size() && opt_.script[next].frame <= f; ++next) {
            const ScriptEvent& e = opt_.script[next];
            if (e.frame < f) continue;
            applyScriptEvent(world_, e);
        }
        std::vector<std::string> files;
        // Several files may ask for the same frame; they are all saved from one drawn target.
        for (const auto& [sf, file] : opt_.screenshots)
            if (sf == f) files.push_back(file);
        if (files.empty() || !shots_) {
            world_.frame(null_);
        } else {
            // The frame is split into update, draw and finishFrame here, because the target is
            // sized from the view as it stands after the update. Sizes are rounded to the nearest
            // pixel, so a width of 426.6 gives 427.
            world_.update();
            auto target = shots_(static_cast<int>(std::lround(world_.view().w)), static_cast<int>(std::lround(world_.view().h)));
            world_.draw(*target);
            for (const std::string& file : files) {
                target->save(file);
                checkPictureWritten(file, "screenshot");
            }
            world_.finishFrame();
        }
        // The test for a positive traceEvery also guards the remainder against division by zero.
        // With traceEvery = 10, frames 0, 10, 20 and so on are printed.
        if (!opt_.trace.empty() && opt_.traceEvery > 0 && f % opt_.traceEvery == 0) {
            out << traceLine(f) << '\n';
            checkOutput();
        }
        if (opt_.afterFrame) opt_.afterFrame(f);
    }
    // Buffered output may fail only when it is flushed, hence one more check after the last line.
    out.flush();
    checkOutput();
    // A picture asked for is never left out without a word: the game ended before its frame.
    for (const auto& [sf, file] : opt_.screenshots)
        if (sf >= ran)
            throw ScriptError("--screenshot " + std::to_string(sf) + ":" + file + ": the run ended after " +
                              std::to_string(ran) + " frames, before frame " + std::to_string(sf));
    return 0;
}

}  // namespace rt
