// What a kind's handlers reach through their instance: the room and its instances, the
// queries, input, sound and the other services, the camera, the level-wide pause, drawing
// and the game's own state. The host program drives the frames through rt::World
// (runtime/world.hpp), which is a Context with the calls only the host makes.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/camera.hpp"
#include "runtime/input.hpp"
#include "runtime/instance.hpp"
#include "runtime/kind.hpp"
#include "runtime/random.hpp"
#include "runtime/renderer.hpp"
#include "runtime/room.hpp"
#include "runtime/services.hpp"

namespace rt {

class Context;
class WorldImpl;

// A value of the game's own state, for traces: number, text or array of numbers.
using TraceValue = std::variant<double, std::string, std::vector<double>>;

struct DrawOffset {
    double x = 0, y = 0;
};

// What the game adds to the runtime: room set-ups and its global state. A game derives
// from GameHooksOf<itsOwnClass>, so that Context::game<T>() can check what it hands out.
class GameHooks {
public:
    virtual ~GameHooks() = default;
    // A room is being entered: the current room is set, its instances are not created yet.
    virtual void roomEntered(Context& /*world*/) {}
    // Runs after every placed instance of the room has run Create, its creation data and setUp.
    virtual void roomSetup(Context& /*world*/) {}
    // A field of the game state by name, for --trace global.NAME; empty when unknown.
    virtual std::optional<TraceValue> globalField(const std::string& /*name*/) const { return std::nullopt; }
    // A restart of the game from boot is about to enter the first room: reset the state.
    virtual void gameRestarted(Context& /*world*/) {}
    // The simulator's --room / --map: boot has run; the game sets up what the player would
    // have when arriving from the main menu, before the named room is entered.
    virtual void prepareDirectStart(Context& /*world*/) {}
    // Snapshots (runtime/snapshot.hpp): the game's own state, saved with the world and put
    // back when the world is restored.
    virtual std::any saveState() const { return {}; }
    virtual void restoreState(const std::any& /*saved*/) {}
    // Presentation, drawn only and never part of a frame's logic. The offset every room-space
    // draw of this frame is shifted by, in view pixels (a shake of the view: the camera stays
    // where it is, and the screen-space layer does not move).
    virtual DrawOffset viewShake(const Context& /*world*/) const { return {}; }
    // Drawn over the screen-space layer, in its coordinates, under the host's overlay: the
    // game's fades and cards.
    virtual void drawOver(Context& /*world*/) {}
    std::size_t gameType() const { return type_; }

protected:
    explicit GameHooks(std::size_t type) : type_(type) {}

private:
    std::size_t type_;
};

template <class Derived>
class GameHooksOf : public GameHooks {
protected:
    GameHooksOf() : GameHooks(detail::typeIndex<Derived>()) {}
};

struct View {
    double x = 0, y = 0, w = 854, h = 480;
};

struct Services {
    Audio* audio = nullptr;
    IniStore* ini = nullptr;
    AdService* ads = nullptr;
    Connectivity* connectivity = nullptr;
    UrlOpener* url = nullptr;
    Device* device = nullptr;
};

// How text is drawn: passed with each call, never left behind as drawing state.
struct TextStyle {
    FontId font;  // none: the manifest's first font
    Colour colour = colours::white;
    double alpha = 1;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    double xscale = 1, yscale = 1;
    double angle = 0;
};

class Context {
    friend class Instance;
    friend class Camera;
    friend class Snapshot;
    friend class World;
    friend class WorldImpl;

public:
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // ---- the game ------------------------------------------------------------------------
    // The game's hooks, as the class the game registered; anything else is a logic error.
    template <class T>
    T& game() const {
        GameHooks* hooks = gameHooks();
        if (!hooks || hooks->gameType() != detail::typeIndex<T>())
            throw std::logic_error("the world runs no game of the class asked for");
        return static_cast<T&>(*hooks);
    }

    // ---- rooms ---------------------------------------------------------------------------
    const std::vector<RoomDef>& rooms() const;
    int roomIndex(const std::string& name) const;  // -1 when unknown
    const RoomDef& room() const;
    const std::string& roomName() const { return room().name; }
    int roomWidth() const;
    int roomHeight() const;
    Colour background() const;
    void setBackground(Colour c);

    // Room changes take effect at the end of the frame.
    void gotoNextRoom();
    void gotoRoom(const std::string& name);  // unknown names are an error at once
    void restartRoom();
    void restartGame();
    void endGame();
    bool roomChangePending() const;
    std::uint64_t frameCount() const;
    static constexpr int kFramesPerSecond = 60;

    // ---- instances -----------------------------------------------------------------------
    // What the world hands out (here and from the queries) is a Ref: good for the handler it
    // is handed out in, and impossible to keep (it can be neither copied, moved nor
    // assigned). What is done through it is seen, even by a still instance. To reach an
    // instance in a later frame, keep its Handle and get() it again.
    // Creates an instance: it joins the room and its Create and setUp run at once.
    Ref<Instance> create(KindId kind, double x, double y);
    template <class T>
    Ref<T> create(double x, double y) {
        return Ref<T>(static_cast<T*>(createRaw(kinds_.of<T>(), x, y)));
    }
    // Destroy runs at once; the instance leaves every query at once; memory goes later.
    void destroy(Instance& inst);
    Ref<Instance> get(Handle h) const;
    template <class T>
    Ref<T> get(Handle h) const {
        Instance* i = getRaw(h);
        return Ref<T>(i && i->is<T>() ? static_cast<T*>(i) : nullptr);
    }

    // The first live instance of the kind (or a descendant), in creation order.
    Ref<Instance> first(KindId kind) const;
    template <class T>
    Ref<T> first() const {
        return Ref<T>(static_cast<T*>(firstRaw(kinds_.of<T>())));
    }
    std::size_t count(KindId kind) const;
    template <class T>
    std::size_t count() const {
        return count(kinds_.of<T>());
    }
    // Calls f on every live instance of the kind, in creation order. Instances created
    // during the walk are not visited; instances destroyed during it are skipped.
    void each(KindId kind, const std::function<void(Instance&)>& f);
    template <class T, class F>
    void each(F&& f) {
        each(kinds_.of<T>(), [&](Instance& i) { f(static_cast<T&>(i)); });
    }
    // Every live instance of the room, in creation order.
    void eachInstance(const std::function<void(Instance&)>& f);
    std::size_t instanceCount() const;  // live instances
    // Live instances the frame's passes visit: all but the still ones (no Step that must run
    // every frame, no speed, no gravity, no animation), which cost a frame nothing.
    std::size_t activeCount() const;

    // ---- queries -------------------------------------------------------------------------
    // The instances of the kind (kNoKind: any) overlapping the shape, never counting self.
    bool anyOverlap(const Shape& s, KindId kind, const Instance* self) const;
    Ref<Instance> firstOverlap(const Shape& s, KindId kind, const Instance* self) const;
    // Calls f(Instance&) on each of them, in creation order; all are found before the first call.
    template <class F>
    void eachOverlap(const Shape& s, KindId kind, const Instance* self, F&& f) const {
        const std::vector<Instance*>& found = beginOverlapWalk(s, kind, self);
        struct Walk {
            const Context& world;
            ~Walk() { world.endOverlapWalk(); }
        } walk{*this};
        for (Instance* i : found) f(*i);
    }
    template <class F>
    void eachOverlap(const Shape& s, KindId kind, const Instance& self, F&& f) const {
        eachOverlap(s, kind, std::addressof(self), f);
    }
    // An instance of the kind whose mask contains the point, or nothing (first created wins).
    Ref<Instance> instanceAt(KindId kind, double px, double py) const;
    template <class T>
    Ref<T> instanceAt(double px, double py) const {
        return Ref<T>(static_cast<T*>(instanceAtRaw(kinds_.of<T>(), px, py)));
    }
    bool solidAt(const Shape& s, const Instance* self) const;

    // ---- camera and screen-space layer ---------------------------------------------------
    const View& view() const;
    Camera& camera();
    const Camera& camera() const;
    void setGuiSize(double w, double h);
    double guiWidth() const;
    double guiHeight() const;

    // ---- the level-wide pause and the freezes --------------------------------------------
    // Kinds registered with freezes() are told (Instance::freeze / unfreeze) in creation
    // order. The pause flag belongs to one room visit: every room is entered unpaused.
    bool paused() const;
    void pause();   // nothing when paused already
    void resume();  // nothing when not paused
    // The death freeze: every freezable instance is frozen for good (until the room ends).
    void freezeForDeath();

    // ---- drawing (from Draw and screen-space Draw handlers) ------------------------------
    // Positions are room coordinates in Draw and screen-space coordinates in screen-space Draw.
    void drawSprite(SpriteId s, double frame, double x, double y, double xscale = 1, double yscale = 1,
                    double angle = 0, Colour colour = colours::white, double alpha = 1);
    void drawSelf(const Instance& inst);
    void drawRect(double x1, double y1, double x2, double y2, Colour colour, double alpha = 1, bool outline = false);
    void drawText(double x, double y, const std::string& text, const TextStyle& style);
    bool drawingGui() const;

    // Spark burst: a short-lived ring of sparks, drawn above (or below) the instances.
    void sparkBurst(double x, double y, double size, Colour colour, bool above = true);
    std::size_t sparkCount() const;

    // ---- services ------------------------------------------------------------------------
    Input& input();
    const Input& input() const;
    Audio& audio() const;
    IniStore& ini() const;
    AdService& ads() const;
    Connectivity& connectivity() const;
    UrlOpener& urls() const;
    Device& device() const;
    Random& random();
    const KindRegistry& kinds() const { return kinds_; }
    const Manifest& assets() const { return assets_; }
    const Path* path(const std::string& name) const;  // a path of the current room

    // Build and command-line settings the game reads (the advert unit, the store page).
    std::string config(const std::string& key) const;

protected:
    // The world's bookkeeping (the instances' slots and lists, the broad phase, the still
    // instances, the drawing order) lives in its implementation (runtime/src/world_impl.hpp).
    Context(const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed);
    ~Context();

    // The raw pointers behind the Refs, handed out (world.cpp).
    Instance* createRaw(KindId kind, double x, double y);
    Instance* getRaw(Handle h) const;
    Instance* firstRaw(KindId kind) const;
    Instance* instanceAtRaw(KindId kind, double px, double py) const;
    GameHooks* gameHooks() const { return game_; }
    // Context::eachOverlap's list of what overlaps, one for each walk inside a walk.
    const std::vector<Instance*>& beginOverlapWalk(const Shape& s, KindId kind, const Instance* self) const;
    void endOverlapWalk() const;

    // The registries and the game's hooks, which every kind reads, are held here so that
    // reading them costs no call; the world's implementation refers to them.
    const KindRegistry& kinds_;
    const Manifest& assets_;
    GameHooks* game_ = nullptr;
    std::unique_ptr<WorldImpl> impl_;
};

template <class T>
bool Instance::is() const {
    return world_ && is(world_->kinds().of<T>());
}

}  // namespace rt
