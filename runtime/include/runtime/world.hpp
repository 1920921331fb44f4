// The world: rooms, instances, the frame, the queries, the camera, drawing and services.
//
// One frame, in this order (World::frame):
//   1. input: this frame's keys; pointer pressed / released / left on instances
//   2. Step of every instance that was alive when the phase began
//   3. automatic motion: vspeed += gravity, then x += hspeed, y += vspeed; animation advances
//   4. overlap handlers of every overlapping pair found at the start of the phase; both
//      partners' handlers run for the same contact, whatever the first one did to itself
//   5. Draw of the room through the camera in depth order, sparks, then the screen-space layer
//   6. a room change asked for during the frame takes effect
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/input.hpp"
#include "runtime/instance.hpp"
#include "runtime/kind.hpp"
#include "runtime/random.hpp"
#include "runtime/renderer.hpp"
#include "runtime/room.hpp"
#include "runtime/services.hpp"

namespace rt {

class SpatialGrid;

// A value of the game's own state, for traces: number, text or array of numbers.
using TraceValue = std::variant<double, std::string, std::vector<double>>;

// What the game adds to the runtime: room set-ups and its global state.
class GameHooks {
public:
    virtual ~GameHooks() = default;
    // Runs after every placed instance of the room has run Create and its creation data.
    virtual void roomSetup(World& /*world*/) {}
    // A field of the game state by name, for --trace global.NAME; empty when unknown.
    virtual std::optional<TraceValue> globalField(const std::string& /*name*/) const { return std::nullopt; }
    // A restart of the game from boot is about to enter the first room: reset the state.
    virtual void gameRestarted(World& /*world*/) {}
    // The simulator's --room / --map: boot has run; the game sets up what the player would
    // have when arriving from the main menu, before the named room is entered.
    virtual void prepareDirectStart(World& /*world*/) {}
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

class World {
public:
    World(const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void setGame(GameHooks* game) { game_ = game; }
    GameHooks* game() const { return game_; }

    // ---- rooms ---------------------------------------------------------------------------
    // The fixed room order; the first room is where the game (and a restart from boot) starts.
    void setRooms(std::vector<RoomDef> rooms);
    const std::vector<RoomDef>& rooms() const { return rooms_; }
    int roomIndex(const std::string& name) const;  // -1 when unknown
    // Enters the first room (or the named one) at once. Throws KindError for unknown kinds.
    void start();
    void startIn(const std::string& roomName);

    const RoomDef& room() const { return rooms_.at(static_cast<std::size_t>(current_)); }
    const std::string& roomName() const { return room().name; }
    int roomWidth() const { return roomW_; }
    int roomHeight() const { return roomH_; }
    void setRoomSize(int w, int h);
    Colour background() const { return background_; }
    void setBackground(Colour c) { background_ = c; }

    // Room changes take effect at the end of the frame.
    void gotoNextRoom();
    void gotoRoom(const std::string& name);  // unknown names are an error at once
    void restartRoom();
    void restartGame();
    void endGame();
    bool ended() const { return ended_; }
    bool roomChangePending() const { return pending_.type != Pending::None; }

    // ---- the frame -----------------------------------------------------------------------
    void frame(Renderer& renderer);  // update, draw, then a pending room change
    void update();  // phases 1 to 4
    void draw(Renderer& renderer);  // phase 5
    void finishFrame();  // phase 6 and reclaiming destroyed instances
    std::uint64_t frameCount() const { return frameCount_; }
    static constexpr int kFramesPerSecond = 60;

    // ---- instances -----------------------------------------------------------------------
    // Creates an instance: it joins the room and its Create runs at once.
    Instance* create(KindId kind, double x, double y);
    template <class T>
    T* create(double x, double y) {
        return static_cast<T*>(create(kinds_.of<T>(), x, y));
    }
    Instance* createByName(const std::string& kind, double x, double y) { return create(kinds_.id(kind), x, y); }
    // Destroy runs at once; the instance leaves every query at once; memory goes later.
    void destroy(Instance& inst);
    Instance* get(Handle h) const;
    template <class T>
    T* get(Handle h) const {
        Instance* i = get(h);
        return i && i->is<T>() ? static_cast<T*>(i) : nullptr;
    }

    // The first live instance of the kind (or a descendant), in creation order.
    Instance* first(KindId kind) const;
    template <class T>
    T* first() const {
        return static_cast<T*>(first(kinds_.of<T>()));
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
    std::size_t instanceCount() const;  // live instances

    // ---- queries -------------------------------------------------------------------------
    // The instances of the kind (kNoKind: any) overlapping the shape, never counting self.
    bool anyOverlap(const Shape& s, KindId kind, const Instance* self) const;
    Instance* firstOverlap(const Shape& s, KindId kind, const Instance* self) const;
    void allOverlaps(const Shape& s, KindId kind, const Instance* self, std::vector<Instance*>& out) const;
    // An instance of the kind whose mask contains the point, or nullptr (first created wins).
    Instance* instanceAt(KindId kind, double px, double py) const;
    template <class T>
    T* instanceAt(double px, double py) const {
        return static_cast<T*>(instanceAt(kinds_.of<T>(), px, py));
    }
    bool solidAt(const Shape& s, const Instance* self) const;

    // ---- camera and screen-space layer ---------------------------------------------------
    View& view() { return view_; }
    const View& view() const { return view_; }
    void setGuiSize(double w, double h);
    double guiWidth() const { return guiW_; }
    double guiHeight() const { return guiH_; }

    // ---- drawing (from Draw and screen-space Draw handlers) ------------------------------
    void setColour(Colour c) { drawColour_ = c; }
    Colour colour() const { return drawColour_; }
    void setAlpha(double a) { drawAlpha_ = a; }
    double drawAlpha() const { return drawAlpha_; }
    void setFont(FontId f) { font_ = f; }
    FontId font() const { return font_; }
    void setHAlign(HAlign a) { halign_ = a; }
    void setVAlign(VAlign a) { valign_ = a; }
    HAlign halign() const { return halign_; }
    VAlign valign() const { return valign_; }
    // Positions are room coordinates in Draw and screen-space coordinates in screen-space Draw.
    void drawSprite(SpriteId s, double frame, double x, double y, double xscale = 1, double yscale = 1,
                    double angle = 0, Colour colour = colours::white, double alpha = 1);
    void drawSelf(const Instance& inst);
    void drawRect(double x1, double y1, double x2, double y2, bool outline = false);  // colour, alpha
    void drawText(double x, double y, const std::string& text, double xscale = 1, double yscale = 1,
                  double angle = 0);  // font, alignment, colour, alpha
    bool drawingGui() const { return inGui_; }

    // Spark burst: a short-lived ring of sparks, drawn above (or below) the instances.
    void sparkBurst(double x, double y, double size, Colour colour, bool above = true);
    std::size_t sparkCount() const { return sparks_.size(); }

    // ---- services ------------------------------------------------------------------------
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Audio& audio() const { return *services_.audio; }
    IniStore& ini() const { return *services_.ini; }
    AdService& ads() const { return *services_.ads; }
    Connectivity& connectivity() const { return *services_.connectivity; }
    UrlOpener& urls() const { return *services_.url; }
    Device& device() const { return *services_.device; }
    Random& random() { return random_; }
    const KindRegistry& kinds() const { return kinds_; }
    const Manifest& assets() const { return assets_; }
    const Path* path(const std::string& name) const;  // a path of the current room

    // Build and command-line settings the game reads (the advert unit, the store page).
    void setConfig(const std::string& key, const std::string& value) { config_[key] = value; }
    std::string config(const std::string& key) const {
        auto it = config_.find(key);
        return it == config_.end() ? std::string() : it->second;
    }

    // Instance storage hooks used by Instance itself.
    void markDirty(Instance& inst);

private:
    struct Pending {
        enum Type { None, Goto, Restart, RestartGame, End } type = None;
        int room = -1;
    };
    struct Spark {
        double x, y, vx, vy;
        int life, maxLife;
        double size;
        Colour colour;
        bool above;
    };

    void enterRoom(int index, bool restartingGame);
    void clearInstances(bool keepPersistent);
    Instance* adopt(std::unique_ptr<Instance> inst, KindId kind, double x, double y);
    void applyCreationData(Instance& inst, const PlacedInstance& p);
    void flushDirty() const;
    void reclaim();
    void dispatchPointer();
    void automaticMotion();
    void overlapPhase();
    void stepSparks();
    void drawSparks(Renderer& r, bool above);
    void toView(double px, double py, double xs, double ys, double& vx, double& vy, double& vxs, double& vys) const;
    double guiScaleX() const { return guiW_ > 0 ? view_.w / guiW_ : 1; }
    double guiScaleY() const { return guiH_ > 0 ? view_.h / guiH_ : 1; }
    template <class F>
    void forCandidates(const Box& box, F&& f) const;

    const KindRegistry& kinds_;
    const Manifest& assets_;
    Services services_;
    GameHooks* game_ = nullptr;
    Input input_;
    Random random_;
    Random effectRandom_;  // sparks draw from their own stream so they never shift the game's

    std::vector<RoomDef> rooms_;
    int current_ = -1;
    int roomW_ = 0, roomH_ = 0;
    Colour background_ = colours::black;
    View view_;
    double guiW_ = 854, guiH_ = 480;
    Pending pending_;
    bool ended_ = false;
    std::uint64_t frameCount_ = 0;
    std::uint64_t nextSerial_ = 1;

    struct Slot {
        std::unique_ptr<Instance> inst;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Instance*> order_;  // creation order, dead ones until reclaimed
    std::vector<std::vector<Instance*>> byKind_;  // per kind and family, creation order
    bool anyDead_ = false;

    std::unique_ptr<SpatialGrid> grid_;
    mutable std::vector<Instance*> dirty_;
    mutable std::uint32_t queryStamp_ = 0;

    // drawing state
    Renderer* renderer_ = nullptr;
    bool inGui_ = false;
    Colour drawColour_ = colours::white;
    double drawAlpha_ = 1;
    FontId font_;
    HAlign halign_ = HAlign::Left;
    VAlign valign_ = VAlign::Top;
    std::vector<Spark> sparks_;
    std::vector<Instance*> scratch_;
    // Per kind: has overlap partners; defines Step / Draw / screen-space Draw.
    std::vector<std::uint8_t> reacts_, steps_, draws_, drawsGui_;
    std::vector<Handle> hovered_;  // under the pointer last frame
    // Drawing order, kept between frames: re-sorted only when an instance came or went or a
    // depth changed since the last sort.
    struct DrawEntry {
        Instance* inst;
        int depth;  // as sorted
    };
    std::vector<DrawEntry> drawList_;
    std::vector<Instance*> guiList_;  // the same order, only kinds with a screen-space Draw
    std::vector<Instance*> reactors_;  // instances whose kind has overlap partners, creation order
    struct Contact {
        Handle self;
        Instance* other;
    };
    std::vector<Contact> contacts_;
    bool drawListStale_ = true;
    std::map<std::string, std::string> config_;
};

template <class T>
bool Instance::is() const {
    return world_ && is(world_->kinds().of<T>());
}

}  // namespace rt
