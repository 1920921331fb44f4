// Fuzzing the input-script reader: any text is a list of events or a ScriptError naming the
// line, and the events it gives can be applied to the input state frame by frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/input.hpp"
#include "runtime/simulator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<rt::ScriptEvent> events;
    try {
        events = rt::parseInputScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    } catch (const rt::ScriptError&) {
        return 0;
    }
    // The touch controls' layout: walk regions at the bottom left, jump and fire at the right.
    rt::Input in;
    in.setLayerSize(854, 480);
    in.addTouchRegion({rt::keys::left, 0, 380, 100, 100});
    in.addTouchRegion({rt::keys::right, 100, 380, 100, 100});
    in.addTouchRegion({rt::keys::up, 754, 380, 100, 100});
    in.addTouchRegion({rt::keys::space, 754, 280, 100, 100});
    long long frame = events.empty() ? 0 : events.front().frame;
    for (const rt::ScriptEvent& e : events) {
        if (e.frame != frame) {
            in.beginFrame();
            frame = e.frame;
        }
        switch (e.type) {
            case rt::ScriptEvent::KeyDown: in.keyDown(static_cast<int>(e.id)); break;
            case rt::ScriptEvent::KeyUp: in.keyUp(static_cast<int>(e.id)); break;
            case rt::ScriptEvent::TouchDown: in.touchDown(e.id, e.x, e.y); break;
            case rt::ScriptEvent::TouchMove: in.touchMove(e.id, e.x, e.y); break;
            case rt::ScriptEvent::TouchUp: in.touchUp(e.id); break;
            case rt::ScriptEvent::MouseDown: in.mouseDown(e.x, e.y); break;
            case rt::ScriptEvent::MouseUp: in.mouseUp(e.x, e.y); break;
            case rt::ScriptEvent::FocusLost: in.loseFocus(); break;
            case rt::ScriptEvent::FocusGained: in.regainFocus(); break;
        }
    }
    in.beginFrame();
    return 0;
}
