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

class SpatialGrid;
class StillIndex;
class Context;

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

public:
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // ---- the game ------------------------------------------------------------------------
    // The game's hooks, as the class the game registered; anything else is a logic error.
    template <class T>
    T& game() const {
        if (!game_ || game_->gameType() != detail::typeIndex<T>())
            throw std::logic_error("the world runs no game of the class asked for");
        return static_cast<T&>(*game_);
    }

    // ---- rooms ---------------------------------------------------------------------------
    const std::vector<RoomDef>& rooms() const { return rooms_; }
    int roomIndex(const std::string& name) const;  // -1 when unknown
    const RoomDef& room() const { return rooms_.at(static_cast<std::size_t>(current_)); }
    const std::string& roomName() const { return room().name; }
    int roomWidth() const { return roomW_; }
    int roomHeight() const { return roomH_; }
    Colour background() const { return background_; }
    void setBackground(Colour c) { background_ = c; }

    // Room changes take effect at the end of the frame.
    void gotoNextRoom();
    void gotoRoom(const std::string& name);  // unknown names are an error at once
    void restartRoom();
    void restartGame();
    void endGame();
    bool roomChangePending() const { return pending_.type != Pending::None; }
    std::uint64_t frameCount() const { return frameCount_; }
    static constexpr int kFramesPerSecond = 60;

    // ---- instances -----------------------------------------------------------------------
    // A pointer the world hands out (here and from the queries) is good for the frame it is
    // handed out in: what is done through it is seen, even to a still instance. To reach an
    // instance in a later frame, keep its Handle and get() it again.
    // Creates an instance: it joins the room and its Create and setUp run at once.
    Instance* create(KindId kind, double x, double y);
    template <class T>
    T* create(double x, double y) {
        return static_cast<T*>(create(kinds_.of<T>(), x, y));
    }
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
    // Every live instance of the room, in creation order.
    void eachInstance(const std::function<void(Instance&)>& f);
    std::size_t instanceCount() const;  // live instances
    // Live instances the frame's passes visit: all but the still ones (no Step that must run
    // every frame, no speed, no gravity, no animation), which cost a frame nothing.
    std::size_t activeCount() const;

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
    const View& view() const { return view_; }
    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }
    void setGuiSize(double w, double h);
    double guiWidth() const { return guiW_; }
    double guiHeight() const { return guiH_; }

    // ---- the level-wide pause and the freezes --------------------------------------------
    // Kinds registered with freezes() are told (Instance::freeze / unfreeze) in creation
    // order. The pause flag belongs to one room visit: every room is entered unpaused.
    bool paused() const { return paused_; }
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
    std::string config(const std::string& key) const {
        auto it = config_.find(key);
        return it == config_.end() ? std::string() : it->second;
    }

protected:
    Context(const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed);
    ~Context();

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

    void setRoomSize(int w, int h);
    void enterRoom(int index, bool restartingGame);
    // The room's contents in memory (RoomDef::loadContents), and no other room's.
    void holdContentsOf(int index);
    // ---- keeping still instances out of the frame (world.cpp) ---------------------------
    // A pointer to the instance goes to the game's code (a query, a walk, a handler):
    // whatever it changes is looked at again. Handed to the host, it is never still again.
    Instance* handOut(Instance* i) const {
        if (i) {
            i->handedOut_ = frameCount_;
            if (running_ == 0 || i->still_) handedOutStill(*i);
        }
        return i;
    }
    void handedOutStill(Instance& i) const;
    void wake(Instance& i) const;  // back into the frame's passes
    void makeStill(Instance& i);
    bool canBeStill(const Instance& i) const;
    bool stillChanged(const Instance& i) const;
    static bool movesOrAnimates(const Instance& i);
    void lookAtTouched();  // wakes the still instances that the game changed
    void insertActive(Instance& i) const;
    void tidyActive();
    void addAlways(Instance& i) const;
    void removeAlways(Instance& i) const;
    void wakeAll();
    void fileStillReactor(Instance& i);
    void unfileStillReactor(Instance& i) const;
    bool reactsTo(const Instance& reactor, const Instance& other) const;
    void stand(Instance& reactor);  // a still partner may overlap it
    // ---- sleeping instances: still ones whose Step is a clock (KindBuilder::stepsLikeAClock)
    bool canDoze(const Instance& i) const;
    void doze(Instance& i);
    // Runs the Steps it missed up to now (this frame's too once the Step phase passed it).
    [[gnu::cold]] void catchUp(Instance& i) const;
    void catchUpTo(Instance& i, std::uint64_t phase) const;
    void catchUpAll() const;  // every sleeping instance, for what reads them all
    void compact();  // frees the dead and drops them from the room-long lists
    void clearInstances(bool keepPersistent);
    Instance* adopt(std::unique_ptr<Instance> inst, KindId kind, double x, double y);
    // A new instance after its Create, handed out.
    Instance* made(KindId kind, double x, double y);
    // A room's placed instance: Create, its creation data, then setUp.
    void place(KindId kind, const PlacedInstance& p);
    void applyCreationData(Instance& inst, const PlacedInstance& p);
    void markDirty(Instance& inst) const;
    void flushDirty() const;
    void reclaim();
    void freezeAll(Freeze why);
    void toView(double px, double py, double xs, double ys, double& vx, double& vy, double& vxs, double& vys) const;
    double drawReachOf(const Instance& i) const;  // negative: its Draw may draw anywhere
    double guiScaleX() const { return guiW_ > 0 ? view_.w / guiW_ : 1; }
    double guiScaleY() const { return guiH_ > 0 ? view_.h / guiH_ : 1; }
    template <class F>
    void forCandidates(const Box& box, F&& f) const;
    // Only the candidates whose kind passes accept(KindId).
    template <class A, class F>
    void forCandidatesOf(const Box& box, A&& accept, F&& f) const;
    // The queries without handing out what they find, for the runtime's own use.
    Instance* findFirstOverlap(const Shape& s, KindId kind, const Instance* self) const;
    void findAllOverlaps(const Shape& s, KindId kind, const Instance* self, std::vector<Instance*>& out) const;
    // Every instance overlapping s whose kind passes accept(KindId), in creation order.
    template <class A>
    void findAllOverlapsOf(const Shape& s, A&& accept, const Instance* self, std::vector<Instance*>& out) const;

    const KindRegistry& kinds_;
    const Manifest& assets_;
    Services services_;
    GameHooks* game_ = nullptr;
    Input input_;
    Random random_;
    Random effectRandom_;  // sparks draw from their own stream so they never shift the game's

    std::vector<RoomDef> rooms_;
    int current_ = -1;
    int loadedRoom_ = -1;  // the room read from its file (RoomDef::loadContents) that is in memory
    int roomW_ = 0, roomH_ = 0;
    Colour background_ = colours::black;
    View view_;
    Camera camera_{*this};
    double guiW_ = 854, guiH_ = 480;
    Pending pending_;
    bool paused_ = false;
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
    // Dead instances stay in the room-long lists (order_, byKind_) until they are a fair part
    // of them, so that destroying one costs nothing in proportion to the room.
    std::size_t aliveCount_ = 0, deadListed_ = 0;

    // The frame's passes visit the active instances only, in creation order; still ones are
    // filed in still_ (see still_index.hpp). mutable: handing out a pointer from a const
    // query may wake an instance.
    mutable std::vector<Instance*> active_;
    mutable std::size_t stepCursor_ = 0;  // next entry of active_ in the Step phase
    std::uint64_t stepSerial_ = 0;  // creation serial of the instance the Step phase is at
    bool stepping_ = false;
    int running_ = 0;  // > 0 while the world runs the game's code: a frame, a room entry
    bool stillAllowed_ = true;  // World::setStillInstances
    std::unique_ptr<StillIndex> stillIndex_;
    mutable std::vector<Instance*> touched_;  // still instances handed out since last looked at
    // Kinds whose Step only has work where the view passes: per kind, its set of lines.
    std::vector<int> lineSet_;
    std::vector<std::vector<ViewLine>> lineSets_;
    std::vector<double> drawExtra_;  // per kind: KindInfo::drawExtra where it holds, else -1
    View lineView_;  // the view the last Step phase saw
    std::vector<Instance*> due_;
    std::uint32_t dueStamp_ = 0;
    // Still instances with overlap partners, by column of the still index (see
    // World::overlapPhase), and those among them a still partner may overlap.
    mutable std::vector<std::vector<Instance*>> reactorColumns_;
    mutable std::size_t stillReactors_ = 0;
    std::vector<Instance*> standingReactors_;
    std::vector<std::uint8_t> partnerOfReactor_;  // per kind: a partner of some kind's overlap handler
    // Per reactor kind r and kind k: whether k is among r's partners (a kind or a family).
    std::size_t kindCount_ = 0;
    std::vector<std::uint8_t> partnerTable_;
    bool partnerOf(KindId reactor, KindId k) const { return partnerTable_[reactor * kindCount_ + k] != 0; }
    std::vector<std::vector<KindId>> partnerFamilies_;  // per reactor kind: the partners it names
    std::vector<Instance*> overlapVisits_, overlapExtra_, stillScratch_;
    // Sleeping instances, by column; per kind the largest scale its clock Step gives, or -1
    // when its instances never sleep. stepPhases_ counts the Step phases begun.
    std::unique_ptr<StillIndex> asleep_;
    std::vector<double> clockScale_;
    std::uint64_t stepPhases_ = 0;
    mutable Instance* catchingUp_ = nullptr;
    // Handed out before this frame's Step phase while asleep: stepped in place in it.
    mutable std::vector<Instance*> dueAsleep_;
    bool dozedSinceWake_ = false;  // since the view's band last woke the sleepers near it
    View wakeView_;
    double asleepReach_ = 0;  // the farthest a sleeping instance's doze box reaches from its x
    double dozeReach(const Instance& i) const;

    std::unique_ptr<SpatialGrid> grid_;
    mutable std::vector<Instance*> dirty_;
    mutable std::uint32_t queryStamp_ = 0;

    // drawing state
    Renderer* renderer_ = nullptr;
    bool inGui_ = false;
    DrawOffset shake_;  // this picture's shake of the room-space draws
    std::vector<Spark> sparks_;
    std::vector<Instance*> scratch_;
    // Per kind: has overlap partners; defines Step / Draw / screen-space Draw; its phase;
    // is frozen by the pause.
    std::vector<std::uint8_t> reacts_, steps_, draws_, drawsGui_, freezes_, readsInput_;
    std::vector<Phase> phase_;
    std::vector<Handle> hovered_;  // under the pointer last frame
    // Drawing order, kept between frames. The always-drawn list holds every instance that is
    // not drawn through the still index: re-sorted only when a depth changed since the last
    // sort; instances join it in batches and leave it by a flag.
    struct DrawEntry {
        Instance* inst;
        int depth;  // as sorted
    };
    mutable std::vector<DrawEntry> always_;
    mutable std::vector<Instance*> alwaysJoining_;
    mutable bool alwaysLeft_ = false;
    // The still pictures of the columns around the view, in drawing order; rebuilt when the
    // columns change or one of them gains or loses an instance.
    std::vector<Instance*> band_;
    int bandC0_ = 0, bandC1_ = -1;
    std::vector<std::uint64_t> bandVersions_;
    double stillReach_ = 0;  // the farthest reach of a picture filed in still_
    std::vector<DrawEntry> guiList_;  // kinds with a screen-space Draw, in drawing order
    std::vector<Instance*> guiJoining_;
    // Instances whose kind steps in a phase other than Step, per phase, creation order.
    std::vector<Instance*> phased_[kPhaseCount];
    std::vector<Instance*> freezable_;  // instances of kinds the pause freezes, creation order
    std::vector<Instance*> inputReaders_;  // instances of kinds that read input, creation order
    struct Contact {
        Handle self;
        Instance* other;
    };
    std::vector<Contact> contacts_;
    std::map<std::string, std::string> config_;
};

template <class T>
bool Instance::is() const {
    return world_ && is(world_->kinds().of<T>());
}

}  // namespace rt
