// The world's implementation: the instances' slots and lists, the broad phase, the still
// instances and the drawing order, with the frame that runs over them. Kinds see none of
// this: they reach the world through rt::Context (runtime/context.hpp), whose calls come
// here (world.cpp); the host drives it through rt::World.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "instance_book.hpp"
#include "runtime/snapshot.hpp"
#include "runtime/world.hpp"

namespace rt {

class SpatialGrid;
class StillIndex;

class WorldImpl {
public:
    WorldImpl(Context& self, const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    Context& self_;  // the world as its kinds see it
    static WorldImpl& of(const Context& world) { return *world.impl_; }

    // ---- what Context and World call (world.cpp) -------------------------------------------
    int roomIndex(const std::string& name) const;
    const RoomDef& room() const { return rooms_.at(static_cast<std::size_t>(current_)); }
    void gotoNextRoom();
    void gotoRoom(const std::string& name);
    void restartRoom();
    void restartGame();
    void endGame();
    Instance* create(KindId kind, double x, double y);
    void destroy(Instance& inst);
    Instance* get(Handle h) const;
    Instance* first(KindId kind) const;
    std::size_t count(KindId kind) const;
    void each(KindId kind, const std::function<void(Instance&)>& f);
    void eachInstance(const std::function<void(Instance&)>& f);
    std::size_t instanceCount() const;
    std::size_t activeCount() const;
    bool anyOverlap(const Shape& s, KindId kind, const Instance* self) const;
    Instance* firstOverlap(const Shape& s, KindId kind, const Instance* self) const;
    void allOverlaps(const Shape& s, KindId kind, const Instance* self, std::vector<Instance*>& out) const;
    Instance* instanceAt(KindId kind, double px, double py) const;
    bool solidAt(const Shape& s, const Instance* self) const;
    void setGuiSize(double w, double h);
    void pause();
    void resume();
    void freezeForDeath();
    void drawSprite(SpriteId s, double frame, double x, double y, double xscale, double yscale, double angle,
                    Colour colour, double alpha);
    void drawSelf(const Instance& inst);
    void drawRect(double x1, double y1, double x2, double y2, Colour colour, double alpha, bool outline);
    void drawText(double x, double y, const std::string& text, const TextStyle& style);
    void sparkBurst(double x, double y, double size, Colour colour, bool above);
    const Path* path(const std::string& name) const;

    void setRooms(std::vector<RoomDef> rooms);
    void start();
    void startIn(const std::string& roomName);
    void frame(Renderer& renderer);
    void update();
    void draw(Renderer& renderer);
    void finishFrame();
    const RoomDef* heldRoom() const;
    bool enterHeldRoom();
    void inspect(const std::function<void(const Instance&)>& f) const;
    void setStillInstances(bool on);
    void setFocus(bool focused);

    // ---- the world's bookkeeping ------------------------------------------------------------
    using Pending = detail::PendingChange;
    using Spark = detail::Spark;

    void setRoomSize(int w, int h);
    void enterRoom(int index, bool restartingGame);
    // The room's contents in memory (RoomDef::loadContents), and no other room's.
    void holdContentsOf(int index);
    // ---- keeping still instances out of the frame (world.cpp) ---------------------------
    // A pointer to the instance goes to the game's code (a query, a walk, a handler):
    // whatever it changes is looked at again. Handed to the host, it is never still again.
    Instance* handOut(Instance* i) const {
        if (i) {
            cold(i).handedOut_ = frameCount_;
            if (running_ == 0 || hot(i).still_) handedOutStill(*i);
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
    GameHooks*& game_;  // Context::game_
    Input input_;
    Random random_;
    Random effectRandom_;  // sparks draw from their own stream so they never shift the game's

    std::vector<RoomDef> rooms_;
    int current_ = -1;
    int loadedRoom_ = -1;  // the room read from its file (RoomDef::loadContents) that is in memory
    int roomW_ = 0, roomH_ = 0;
    Colour background_ = colours::black;
    View view_;
    Camera camera_{self_};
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
    // Context::eachOverlap's lists, one for each depth of walks inside walks.
    mutable std::deque<std::vector<Instance*>> overlapLists_;
    mutable std::size_t overlapDepth_ = 0;
    std::map<std::string, std::string> config_;

    // ---- the frame (World's side) -------------------------------------------------------------
    void dispatchPointer();
    void readInput();
    void stepPhase();
    void collectDue();  // the still instances whose kinds' view lines the view moved across
    void prepareDrawing();  // the always-drawn list, the screen-space list and the band
    void wakeNearView();  // the sleeping instances whose box the view reaches
    void runPhase(Phase p);
    void automaticMotion();
    void overlapPhase();
    // The boxes of a reactor kind's partners this frame, or null when there are more than a few.
    static constexpr std::size_t kFewPartners = 8;
    // Counts the overlap phases run: a restored snapshot sets the frame count back, never this.
    std::uint64_t overlapPass_ = 0;
    struct FewPartners {
        std::uint64_t pass = 0;  // the overlap phase they were gathered in
        bool many = false;
        std::vector<Box> boxes;
    };
    std::vector<FewPartners> fewPartners_;
    const std::vector<Box>* fewPartnerBoxes(KindId reactor);
    void stepSparks();
    void drawSparks(Renderer& r, bool above);
    void applyFocus();

    std::vector<Instance*> waking_;
    Overlay* overlay_ = nullptr;
    std::function<bool(const RoomDef&)> roomGate_;
    bool roomHeld_ = false;
    bool windowFocused_ = true;
    bool covered_ = false;  // by the overlay, as of the start of this frame
};

// The implementation behind a world.
inline WorldImpl& implOf(const Context& world) { return WorldImpl::of(world); }

}  // namespace rt
