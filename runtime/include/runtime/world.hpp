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

    void setGame(GameHooks* game);
    GameHooks* hooks() const { return gameHooks(); }

    // The fixed room order; the first room is where the game (and a restart from boot) starts.
    void setRooms(std::vector<RoomDef> rooms);
    // Enters the first room (or the named one) at once. Throws KindError for unknown kinds.
    void start();
    void startIn(const std::string& roomName);
    bool ended() const;

    void frame(Renderer& renderer);  // update, draw, then a pending room change
    void update();  // everything up to drawing
    void draw(Renderer& renderer);
    void finishFrame();  // a pending room change, and reclaiming destroyed instances

    // A host whose files arrive while the game runs (a page in a browser) holds a room change
    // until the room's pictures and sounds are there: ready(room) is asked when a change into
    // the room is due. Refused, the change waits: frame() runs nothing (the old room is left
    // as it was, its instances unchanged) until enterHeldRoom() or a later frame() finds the
    // room ready, enters it and plays on. No gate (the default): changes are never held.
    void setRoomGate(std::function<bool(const RoomDef&)> ready);
    bool waitingForRoom() const;
    const RoomDef* heldRoom() const;  // the room waited for, or nullptr
    // Asks the gate again; true (and the room entered) once it is ready, or when no room waits.
    bool enterHeldRoom();

    void setConfig(const std::string& key, const std::string& value);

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
    void setOverlay(Overlay* overlay);

    // The host (a test, a tool) may place the view itself; kinds move it through the camera.
    View& view();
    const View& view() const { return Context::view(); }

    // ---- the host's face of the instances ----------------------------------------------------
    // The host program (a test, a tool) may keep the pointers it is given: an instance handed
    // to the host is never still again. Kinds get Refs instead (Context).
    Instance* create(KindId kind, double x, double y) { return createRaw(kind, x, y); }
    template <class T>
    T* create(double x, double y) {
        return static_cast<T*>(createRaw(kinds().of<T>(), x, y));
    }
    Instance* get(Handle h) const { return getRaw(h); }
    template <class T>
    T* get(Handle h) const {
        Instance* i = getRaw(h);
        return i && i->is<T>() ? static_cast<T*>(i) : nullptr;
    }
    Instance* first(KindId kind) const { return firstRaw(kind); }
    template <class T>
    T* first() const {
        return static_cast<T*>(firstRaw(kinds().of<T>()));
    }
    Instance* instanceAt(KindId kind, double px, double py) const { return instanceAtRaw(kind, px, py); }
    template <class T>
    T* instanceAt(double px, double py) const {
        return static_cast<T*>(instanceAtRaw(kinds().of<T>(), px, py));
    }
    Instance* firstOverlap(const Shape& s, KindId kind, const Instance* self) const;
    void allOverlaps(const Shape& s, KindId kind, const Instance* self, std::vector<Instance*>& out) const;
};

}  // namespace rt
