// The world as the host program drives it: the room list, the game's hooks, the frames and
// the rendering. Kinds never see this face; they get the Context (runtime/context.hpp).
//
// One frame, in this order (World::frame):
//   input: this frame's keys; pointer pressed / released / left on instances, then the
//     kinds that read the keys at that same moment (Instance::onInput)
//   the BeforeStep phase, then Step of every instance that was alive when the phase began
//   automatic motion: vspeed += gravity, then x += hspeed, y += vspeed; animation advances
//   the AfterMotion phase
//   overlap handlers of every overlapping pair found at the start of the phase; both
//     partners' handlers run for the same contact, whatever the first one did to itself
//   the camera moves, then the BeforeDraw phase
//   Draw of the room through the camera (shifted by the game's view shake) in depth order,
//     sparks, then the screen-space layer, the game's drawOver, then the host's overlay
//     (runtime/overlay.hpp)
//   a room change asked for during the frame takes effect
#pragma once

#include "runtime/context.hpp"
#include "runtime/overlay.hpp"

namespace rt {

class World final : public Context {
public:
    World(const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed = 1);
    ~World();

    void setGame(GameHooks* game) { game_ = game; }
    GameHooks* hooks() const { return game_; }

    // The fixed room order; the first room is where the game (and a restart from boot) starts.
    void setRooms(std::vector<RoomDef> rooms);
    // Enters the first room (or the named one) at once. Throws KindError for unknown kinds.
    void start();
    void startIn(const std::string& roomName);
    bool ended() const { return ended_; }

    void frame(Renderer& renderer);  // update, draw, then a pending room change
    void update();  // everything up to drawing
    void draw(Renderer& renderer);
    void finishFrame();  // a pending room change, and reclaiming destroyed instances

    void setConfig(const std::string& key, const std::string& value) { config_[key] = value; }

    // Every live instance in creation order, to look at only: unlike the Context's walks,
    // this hands out nothing that could change an instance, so still ones stay still.
    void inspect(const std::function<void(const Instance&)>& f) const;

    // On by default. Off, nothing is ever still and every frame visits every instance: the
    // game must play and draw exactly as it does with them on (tests compare the two).
    void setStillInstances(bool on);

    // The window or the app went behind others (false) or came back to the front (true):
    // behind, every key and touch is let go, the sound holds at once, and the game's next
    // frame sees Input::lostFocus(); in front again, the sound goes on.
    void setFocus(bool focused);

    // What the host shows in front of the game (none by default). While it covers the game,
    // the game is out of focus whatever the window's focus, and the frame's input is its own.
    void setOverlay(Overlay* overlay) { overlay_ = overlay; }

    // The host (a test, a tool) may place the view itself; kinds move it through the camera.
    View& view() { return view_; }
    const View& view() const { return view_; }

private:
    void dispatchPointer();
    void readInput();
    void stepPhase();
    void collectDue();  // the still instances whose kinds' view lines the view moved across
    void prepareDrawing();  // the always-drawn list, the screen-space list and the band
    void runPhase(Phase p);
    void automaticMotion();
    void overlapPhase();
    void stepSparks();
    void drawSparks(Renderer& r, bool above);
    void applyFocus();

    Overlay* overlay_ = nullptr;
    bool windowFocused_ = true;
    bool covered_ = false;  // by the overlay, as of the start of this frame
};

}  // namespace rt
