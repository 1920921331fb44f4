#include "world_impl.hpp"

#include <algorithm>
#include <memory>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "collision.hpp"
#include "still_index.hpp"

namespace rt {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kSparkLife = 18;  // frames a spark lives
constexpr int kSparksPerBurst = 10;
// A still picture reaching farther than this from its origin is drawn from the always-drawn
// list: filing it by position would widen every view's search.
constexpr double kMaxIndexedReach = 4 * StillIndex::kChunkWidth;
// What drawReachOf says of an instance whose Draw draws nothing, and of one that may draw
// anywhere.
constexpr double kDrawsNothing = -2, kDrawsAnywhere = -1;
// Dead instances stay listed in the room-long lists until there are this many, and an
// eighth of the live ones.
constexpr std::size_t kDeadBeforeCompaction = 64;

// While the world runs the game's code, pointers handed out go to the game; otherwise to
// the host program (a test, a tool), which may keep them.
struct Running {
    explicit Running(int& n) : n_(n) { ++n_; }
    ~Running() { --n_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    int& n_;
};

bool drawsBefore(int depthA, const Instance* a, int depthB, const Instance* b) {
    return depthA != depthB ? depthA > depthB : a->serial() < b->serial();
}
}  // namespace

WorldImpl::WorldImpl(Context& self, const KindRegistry& kinds, const Manifest& assets, Services services,
                     std::uint64_t seed)
    : self_(self), kinds_(kinds), assets_(assets), services_(services), game_(self.game_), random_(seed),
      effectRandom_(seed ^ 0x5eed5eedULL) {
    byKind_.resize(kinds_.size());
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        const KindInfo& info = kinds_.info(static_cast<KindId>(k));
        reacts_.push_back(info.partners.any());
        steps_.push_back(info.hasStep);
        draws_.push_back(info.hasDraw);
        drawsGui_.push_back(info.hasDrawGui);
        freezes_.push_back(info.freezes);
        readsInput_.push_back(info.readsInput);
        phase_.push_back(info.phase);
        // A kind keeps the view-line promise only for its Step of the Step phase.
        int set = -1;
        if (!info.viewLines.empty() && info.viewStepClass == info.stepClass && info.phase == Phase::Step) {
            auto same = [&info](const std::vector<ViewLine>& lines) {
                if (lines.size() != info.viewLines.size()) return false;
                for (std::size_t i = 0; i < lines.size(); ++i)
                    if (lines[i].side != info.viewLines[i].side || lines[i].offset != info.viewLines[i].offset ||
                        lines[i].span != info.viewLines[i].span)
                        return false;
                return true;
            };
            auto it = std::find_if(lineSets_.begin(), lineSets_.end(), same);
            set = static_cast<int>(it - lineSets_.begin());
            if (it == lineSets_.end()) lineSets_.push_back(info.viewLines);
        }
        lineSet_.push_back(set);
        drawExtra_.push_back(info.drawExtra >= 0 && info.reachDrawClass == info.drawClass ? info.drawExtra : -1);
        // A kind whose instances may sleep: a clock for its Step of the Step phase, nothing
        // that reads it every frame (the keys, a screen-space Draw) and a picture of known
        // reach.
        const bool clock = info.clockScale >= 0 && info.clockStepClass == info.stepClass && info.hasStep &&
                           info.phase == Phase::Step && set < 0 && !info.hasDrawGui && !info.readsInput &&
                           (!info.hasDraw || drawExtra_.back() >= 0);
        clockScale_.push_back(clock ? info.clockScale : -1);
    }
    partnerOfReactor_.assign(kinds_.size(), 0);
    kindCount_ = kinds_.size();
    partnerTable_.assign(kindCount_ * kindCount_, 0);
    partnerFamilies_.resize(kindCount_);
    for (std::size_t k = 0; k < kinds_.size(); ++k)
        for (std::size_t r = 0; r < kinds_.size(); ++r)
            if ((kinds_.info(static_cast<KindId>(k)).ancestry & kinds_.info(static_cast<KindId>(r)).partners).any()) {
                partnerOfReactor_[k] = 1;
                partnerTable_[r * kindCount_ + k] = 1;
            }
    // A sleeping instance only ever meets moving ones: no kind that can be still may be its
    // partner, either way.
    const std::vector<double> clocks = clockScale_;
    for (std::size_t c = 0; c < kindCount_; ++c)
        for (std::size_t k = 0; c < kindCount_ && clocks[c] >= 0 && k < kindCount_; ++k)
            if ((partnerTable_[c * kindCount_ + k] || partnerTable_[k * kindCount_ + c]) &&
                (!steps_[k] || lineSet_[k] >= 0 || clocks[k] >= 0))
                clockScale_[c] = -1;
    for (std::size_t r = 0; r < kinds_.size(); ++r)
        for (std::size_t f = 0; f < kinds_.size(); ++f)
            if (kinds_.info(static_cast<KindId>(r)).partners.test(f)) partnerFamilies_[r].push_back(static_cast<KindId>(f));
    grid_ = std::make_unique<SpatialGrid>(1, 1);
    stillIndex_ = std::make_unique<StillIndex>();
    stillIndex_->reset(1);
    asleep_ = std::make_unique<StillIndex>();
    asleep_->reset(1);
    reactorColumns_.assign(1, {});
}

WorldImpl::~WorldImpl() {
    // Handlers are not run when the world goes away; instances are simply freed.
    for (auto& s : slots_) s.inst.reset();
}


// ---- rooms ------------------------------------------------------------------------------

void WorldImpl::setRooms(std::vector<RoomDef> rooms) {
    rooms_ = std::move(rooms);
    loadedRoom_ = -1;
}

int WorldImpl::roomIndex(const std::string& name) const {
    for (std::size_t i = 0; i < rooms_.size(); ++i)
        if (rooms_[i].name == name) return static_cast<int>(i);
    return -1;
}

void WorldImpl::start() {
    if (rooms_.empty()) throw KindError("the game has no rooms");
    Running running(running_);
    enterRoom(0, false);
}

void WorldImpl::startIn(const std::string& roomName) {
    int i = roomIndex(roomName);
    if (i < 0) throw KindError("unknown room \"" + roomName + "\"");
    Running running(running_);
    enterRoom(i, false);
}

void WorldImpl::setRoomSize(int w, int h) {
    roomW_ = std::max(1, w);
    roomH_ = std::max(1, h);
    // Re-file everything in a grid of the new size; what stays from the last room joins the
    // frame again until it shows itself still in this one.
    wakeAll();
    grid_ = std::make_unique<SpatialGrid>(roomW_, roomH_);
    for (Instance* i : order_) {
        hot(i).inGrid_ = false;
        markDirty(*i);
    }
    stillIndex_->reset(roomW_);
    asleep_->reset(roomW_);
    asleepReach_ = 0;
    dozedSinceWake_ = true;
    dueAsleep_.clear();
    reactorColumns_.assign(static_cast<std::size_t>(stillIndex_->chunks()), {});
    stillReactors_ = 0;
    for (Instance* r : standingReactors_) cold(r).standingListed_ = false;
    standingReactors_.clear();
    stillReach_ = 0;
    band_.clear();
    bandC0_ = 0;
    bandC1_ = -1;
    lineView_ = view_;
}

void WorldImpl::gotoNextRoom() {
    if (current_ + 1 >= static_cast<int>(rooms_.size())) {
        pending_ = {Pending::End, -1};
        return;
    }
    pending_ = {Pending::Goto, current_ + 1};
}

void WorldImpl::gotoRoom(const std::string& name) {
    int i = roomIndex(name);
    if (i < 0) throw KindError("unknown room \"" + name + "\"");
    pending_ = {Pending::Goto, i};
}

void WorldImpl::restartRoom() { pending_ = {Pending::Restart, current_}; }
void WorldImpl::restartGame() { pending_ = {Pending::RestartGame, 0}; }
void WorldImpl::endGame() { pending_ = {Pending::End, -1}; }

void WorldImpl::clearInstances(bool keepPersistent) {
    for (Instance* i : order_) {
        if (!hot(i).alive_) continue;
        if (keepPersistent && i->persistent) continue;
        // Leaving a room ends its instances without their Destroy handler.
        hot(i).alive_ = false;
        if (hot(i).inGrid_) grid_->remove(i, cold(i).cellX0_, cold(i).cellY0_, cold(i).cellX1_, cold(i).cellY1_);
        hot(i).inGrid_ = false;
        anyDead_ = true;
        --aliveCount_;
        ++deadListed_;
    }
    // The still index is filed anew for the next room (setRoomSize); nothing reads it before.
    reclaim();
    compact();
}

void WorldImpl::enterRoom(int index, bool restartingGame) {
    clearInstances(!restartingGame);
    if (restartingGame && game_) game_->gameRestarted(self_);
    holdContentsOf(index);
    current_ = index;
    const RoomDef& r = rooms_.at(static_cast<std::size_t>(index));
    background_ = r.background;
    view_ = View{r.viewX, r.viewY, static_cast<double>(r.viewWidth), static_cast<double>(r.viewHeight)};
    camera_.reset();
    paused_ = false;
    if (game_) game_->roomEntered(self_);
    guiW_ = r.viewWidth;
    guiH_ = r.viewHeight;
    setRoomSize(r.width, r.height);
    for (const PlacedInstance& p : r.instances) {
        KindId k = kinds_.find(p.kind);
        if (k == kNoKind) throw KindError(p.where + ": unknown kind \"" + p.kind + "\"");
        place(k, p);
    }
    if (game_) game_->roomSetup(self_);
}

void WorldImpl::holdContentsOf(int index) {
    // A room read from its file: the last one's contents go, this one's come (a room that
    // holds them already keeps what it has).
    if (loadedRoom_ == index) return;
    RoomDef& entering = rooms_.at(static_cast<std::size_t>(index));
    if (loadedRoom_ >= 0 && loadedRoom_ < static_cast<int>(rooms_.size())) {
        RoomDef& left = rooms_[static_cast<std::size_t>(loadedRoom_)];
        std::vector<PlacedInstance>().swap(left.instances);
        std::vector<Path>().swap(left.paths);
    }
    loadedRoom_ = -1;
    if (entering.loadContents) {
        auto load = entering.loadContents;
        load(entering);
        if (!entering.loadContents) entering.loadContents = std::move(load);
        loadedRoom_ = index;
    }
}

void WorldImpl::place(KindId kind, const PlacedInstance& p) {
    Instance* inst = made(kind, p.x, p.y);
    if (!hot(inst).alive_) return;
    applyCreationData(*inst, p);
    if (hot(inst).alive_) inst->setUp();
}

void WorldImpl::applyCreationData(Instance& inst, const PlacedInstance& p) {
    for (const auto& [name, value] : p.creationData) {
        const FieldAccess* fa = kinds_.field(inst.kind_, name);
        if (!fa) throw KindError(p.where + ": kind \"" + p.kind + "\" has no field \"" + name + "\"");
        std::string err = fa->set(inst, value, self_);
        if (!err.empty()) throw KindError(p.where + ": field \"" + name + "\": " + err);
    }
}

// ---- instances --------------------------------------------------------------------------

Instance* WorldImpl::adopt(std::unique_ptr<Instance> owned, KindId kind, double px, double py) {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Instance* inst = owned.get();
    slots_[slot].inst = std::move(owned);
    inst->world_ = &self_;
    inst->kind_ = kind;
    inst->handle_ = Handle{slot, slots_[slot].generation};
    inst->serial_ = nextSerial_++;
    hot(inst).alive_ = true;
    inst->persistent = kinds_.info(kind).persistent;
    inst->x = px;
    inst->y = py;
    inst->xstart = inst->xprevious = px;
    inst->ystart = inst->yprevious = py;
    InstanceBook::refreshMask(*inst);
    if (inst->sprite_.valid()) {  // set before the instance joined the world
        SpriteId early = inst->sprite_;
        inst->sprite_ = SpriteId{};
        inst->setSprite(early);
    }
    const std::string& spr = kinds_.info(kind).defaultSprite;
    if (!spr.empty()) inst->setSprite(assets_.sprite(spr));
    order_.push_back(inst);
    ++aliveCount_;
    if (freezes_[kind]) freezable_.push_back(inst);
    if (readsInput_[kind]) inputReaders_.push_back(inst);
    if (phase_[kind] != Phase::Step && steps_[kind]) phased_[static_cast<std::size_t>(phase_[kind])].push_back(inst);
    if (byKind_.size() < kinds_.size()) byKind_.resize(kinds_.size());
    for (KindId k = kind; k != kNoKind; k = kinds_.info(k).parent) byKind_[k].push_back(inst);
    markDirty(*inst);
    // A new instance is active: its first Step phase looks at it.
    cold(inst).handedOut_ = frameCount_;
    insertActive(*inst);
    addAlways(*inst);
    if (drawsGui_[kind]) guiJoining_.push_back(inst);
    return inst;
}

Instance* WorldImpl::create(KindId kind, double px, double py) {
    if (kind == kNoKind || kind >= kinds_.size()) throw KindError("create: unknown kind");
    Instance* inst = made(kind, px, py);
    if (hot(inst).alive_) inst->setUp();
    return inst;
}

Instance* WorldImpl::made(KindId kind, double px, double py) {
    Instance* inst = adopt(kinds_.create(kind), kind, px, py);
    inst->create();
    return handOut(inst);
}

void WorldImpl::destroy(Instance& inst) {
    if (!hot(inst).alive_ || inst.world_ != &self_) return;
    hot(inst).alive_ = false;
    anyDead_ = true;
    --aliveCount_;
    ++deadListed_;
    if (hot(inst).inGrid_) grid_->remove(std::addressof(inst), cold(inst).cellX0_, cold(inst).cellY0_, cold(inst).cellX1_, cold(inst).cellY1_);
    hot(inst).inGrid_ = false;
    if (hot(inst).still_) {
        (hot(inst).dozing_ ? asleep_ : stillIndex_)->remove(std::addressof(inst));
        unfileStillReactor(inst);
        hot(inst).still_ = false;
        hot(inst).dozing_ = false;
        cold(inst).drawnFromIndex_ = false;
    }
    inst.destroy();
}

Instance* WorldImpl::get(Handle h) const {
    if (h.slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.slot];
    if (s.generation != h.generation || !s.inst || !hot(*s.inst).alive_) return nullptr;
    return handOut(s.inst.get());
}

Instance* WorldImpl::first(KindId kind) const {
    if (kind == kNoKind || kind >= byKind_.size()) return nullptr;
    for (Instance* i : byKind_[kind])
        if (hot(i).alive_) return handOut(i);
    return nullptr;
}

std::size_t WorldImpl::count(KindId kind) const {
    if (kind == kNoKind || kind >= byKind_.size()) return 0;
    std::size_t n = 0;
    for (Instance* i : byKind_[kind]) n += hot(i).alive_ ? 1 : 0;
    return n;
}

void WorldImpl::each(KindId kind, const std::function<void(Instance&)>& f) {
    if (kind == kNoKind || kind >= byKind_.size()) return;
    // Index-based: the list may grow while we walk it, and new instances are not visited.
    std::size_t n = byKind_[kind].size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = byKind_[kind][idx];
        if (hot(i).alive_) f(*handOut(i));
    }
}

void WorldImpl::eachInstance(const std::function<void(Instance&)>& f) {
    std::size_t n = order_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = order_[idx];
        if (hot(i).alive_) f(*handOut(i));
    }
}

// ---- the pause and the freezes ----------------------------------------------------------

void WorldImpl::freezeAll(Freeze why) {
    std::size_t n = freezable_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = freezable_[idx];
        if (hot(i).alive_) handOut(i)->freeze(why);
    }
}

void WorldImpl::pause() {
    if (paused_) return;
    freezeAll(Freeze::Pause);
    paused_ = true;
}

void WorldImpl::resume() {
    if (!paused_) return;
    std::size_t n = freezable_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = freezable_[idx];
        if (hot(i).alive_) handOut(i)->unfreeze();
    }
    paused_ = false;
}

void WorldImpl::freezeForDeath() { freezeAll(Freeze::Death); }

std::size_t WorldImpl::instanceCount() const { return aliveCount_; }

void WorldImpl::inspect(const std::function<void(const Instance&)>& f) const {
    catchUpAll();
    for (const Instance* i : order_)
        if (hot(i).alive_) f(*i);
}

void WorldImpl::setStillInstances(bool on) {
    stillAllowed_ = on;
    if (!on) wakeAll();
}

std::size_t WorldImpl::activeCount() const {
    std::size_t n = 0;
    for (const Instance* i : active_) n += hot(i).alive_ && !hot(i).still_ ? 1 : 0;
    return n;
}

// ---- still instances ---------------------------------------------------------------------
//
// An instance whose kind has no Step that must run every frame, with no speed, no gravity and
// no animation, that stood still through its last Step, is still: it leaves the list the
// frame walks (active_) and is filed in the still index when it has a picture to draw near
// the view or a kind that steps where the view passes. What can change it brings it back:
// moving it, turning or scaling it, a new sprite (all through its own setters), and any
// change made through a pointer the world handed out, which is looked at before Step, before
// motion and before drawing. A pointer handed to the host program keeps it in the frame for
// good, since the host may hold it across frames.

void WorldImpl::handedOutStill(Instance& i) const {
    if (running_ == 0) {
        cold(i).pinned_ = true;
        wake(i);
        return;
    }
    if (!hot(i).still_) return;
    if (hot(i).dozing_) {
        // In the Step phase, its Step may still be to come: it joins the frame. Otherwise it
        // is caught up now; before the Step phase, it is stepped in its place in it, so that
        // what is read through the pointer later in this frame is what every frame's Steps
        // would leave.
        if (stepping_) {
            wake(i);
            return;
        }
        catchUp(i);
        if (stepPhases_ != frameCount_) dueAsleep_.push_back(std::addressof(i));
    } else if (stepping_ && lineSet_[i.kind_] >= 0) {
        // Its Step reads what the game may now change: let the Step phase reach it.
        wake(i);
        return;
    }
    if (!cold(i).touchPending_) {
        cold(i).touchPending_ = true;
        touched_.push_back(std::addressof(i));
    }
}

bool WorldImpl::movesOrAnimates(const Instance& i) {
    return i.hspeed != 0 || i.vspeed != 0 || i.gravity != 0 || (i.animSpeed != 0 && hot(i).spriteFrames_ > 1);
}

bool WorldImpl::stillChanged(const Instance& i) const {
    return movesOrAnimates(i) || i.depth != cold(i).stillDepth_ || !(i.alpha == cold(i).stillAlpha_);
}

bool WorldImpl::canBeStill(const Instance& i) const {
    const KindId k = i.kind_;
    return stillAllowed_ && hot(i).alive_ && !cold(i).pinned_ && (!steps_[k] || lineSet_[k] >= 0) && cold(i).handedOut_ != frameCount_ &&
           !movesOrAnimates(i) && i.x == i.xprevious && i.y == i.yprevious;
}

double WorldImpl::drawReachOf(const Instance& i) const {
    const KindId k = i.kind_;
    if (!draws_[k]) return hot(i).spriteFrames_ == 0 ? kDrawsNothing : reach(i).drawReach_;
    if (drawExtra_[k] >= 0) return reach(i).drawReach_ + drawExtra_[k];
    return kDrawsAnywhere;
}

void WorldImpl::makeStill(Instance& i) {
    hot(i).still_ = true;
    cold(i).stillDepth_ = i.depth;
    cold(i).stillAlpha_ = i.alpha;
    const double reach = drawReachOf(i);
    cold(i).drawnFromIndex_ = reach >= 0 && reach <= kMaxIndexedReach;
    if (cold(i).drawnFromIndex_) stillReach_ = std::max(stillReach_, reach);
    if (cold(i).drawnFromIndex_ || reach == kDrawsNothing) removeAlways(i);
    if (cold(i).drawnFromIndex_ || lineSet_[i.kind_] >= 0) stillIndex_->add(std::addressof(i));
    // Its entry in active_ goes when the Step phase tidies the list.
    const KindId k = i.kind_;
    if (!i.hasMask() || (!reacts_[k] && (!partnerOfReactor_[k] || stillReactors_ == 0))) return;
    if (reacts_[k]) fileStillReactor(i);
    // Still partners overlapping each other meet in every frame: the reactors among them
    // stand, and the overlap phase visits them while they do.
    findAllOverlapsOf(
        i.shape(), [&](KindId other) { return partnerOf(k, other) || partnerOf(other, k); }, std::addressof(i), stillScratch_);
    for (Instance* o : stillScratch_) {
        if (!hot(o).still_) continue;
        if (reacts_[k] && reactsTo(i, *o)) stand(i);
        if (cold(o).reactorFiled_ && reactsTo(*o, i)) stand(*o);
    }
}

void WorldImpl::stand(Instance& reactor) {
    cold(reactor).standing_ = true;
    if (cold(reactor).standingListed_) return;
    cold(reactor).standingListed_ = true;
    standingReactors_.push_back(std::addressof(reactor));
}

bool WorldImpl::reactsTo(const Instance& reactor, const Instance& other) const {
    return (kinds_.info(other.kind_).ancestry & kinds_.info(reactor.kind_).partners).any();
}

void WorldImpl::fileStillReactor(Instance& i) {
    const Box& b = hot(i).dozing_ ? cold(i).dozeBox_ : i.bounds();
    stillIndex_->range(b.left, b.right, cold(i).reactorC0_, cold(i).reactorC1_);
    for (int c = cold(i).reactorC0_; c <= cold(i).reactorC1_; ++c) reactorColumns_[static_cast<std::size_t>(c)].push_back(std::addressof(i));
    cold(i).reactorFiled_ = true;
    ++stillReactors_;
}

void WorldImpl::unfileStillReactor(Instance& i) const {
    if (!cold(i).reactorFiled_) return;
    for (int c = cold(i).reactorC0_; c <= cold(i).reactorC1_; ++c) {
        auto& column = reactorColumns_[static_cast<std::size_t>(c)];
        column.erase(std::remove(column.begin(), column.end(), std::addressof(i)), column.end());
    }
    cold(i).reactorFiled_ = false;
    cold(i).standing_ = false;  // its entry in standingReactors_ goes when the list is next walked
    --stillReactors_;
}

// ---- sleeping instances ------------------------------------------------------------------
//
// A kind whose Step is a clock (KindBuilder::stepsLikeAClock) changes only its own fields and
// its look, so its instances far from the view need not be stepped: such an instance, once it
// stands still beyond the view's band, sleeps. It is still (out of the frame's passes and of
// the always-drawn list), filed by column in asleep_ and in the grid by a box that holds its
// mask and its picture at any scale its Step may give, so that whatever may meet it finds it
// there. The Steps it missed are run at once (Instance::catchUp) before anything reads it: a
// query that comes across it, the overlap phase, a pointer handed out, a walk of every
// instance, a snapshot or a hash; and it wakes when the view's band reaches its box.

double WorldImpl::dozeReach(const Instance& i) const {
    const double s = clockScale_[i.kind_];
    double mask = 0;
    if (i.hasMask()) {
        const SpriteInfo& m = assets_.info(i.mask());
        const double dx = std::max(std::fabs(m.maskLeft - m.originX), std::fabs(m.maskRight - m.originX));
        const double dy = std::max(std::fabs(m.maskTop - m.originY), std::fabs(m.maskBottom - m.originY));
        mask = std::hypot(dx, dy) * s;  // turned any way, scaled up to s either way
    }
    const double extra = draws_[i.kind_] ? drawExtra_[i.kind_] : 0;
    return std::max(mask, cold(i).spriteReach_ * s + extra) + 1;
}

bool WorldImpl::canDoze(const Instance& i) const {
    const double s = clockScale_[i.kind_];
    // Beyond the band the view wakes sleepers in, by a column, so that one at its edge does
    // not wake and sleep by turns (the Step phase leaves out the near ones at once).
    constexpr double kMargin = StillIndex::kChunkWidth;
    if (s < 0 || !stillAllowed_ || !hot(i).alive_ || cold(i).pinned_ || cold(i).handedOut_ == frameCount_ || movesOrAnimates(i) ||
        i.x != i.xprevious || i.y != i.yprevious || std::fabs(i.xscale_) > s || std::fabs(i.yscale_) > s)
        return false;
    const double r = dozeReach(i) + kMargin;
    return i.x + r < view_.x || i.x - r > view_.x + view_.w;
}

void WorldImpl::doze(Instance& i) {
    const double r = dozeReach(i);
    hot(i).still_ = true;
    hot(i).dozing_ = true;
    cold(i).steppedAt_ = stepPhases_;
    cold(i).stillDepth_ = i.depth;
    cold(i).stillAlpha_ = i.alpha;
    cold(i).drawnFromIndex_ = false;
    cold(i).dozeBox_ = Box{i.x - r, i.y - r, i.x + r, i.y + r};
    asleepReach_ = std::max(asleepReach_, r);
    dozedSinceWake_ = true;
    removeAlways(i);
    asleep_->add(std::addressof(i));
    markDirty(i);  // filed in the grid by its doze box
    if (i.hasMask() && reacts_[i.kind_]) fileStillReactor(i);
}

void WorldImpl::catchUp(Instance& i) const {
    // In the Step phase, those it has not reached yet are stepped up to the last frame.
    catchUpTo(i, stepPhases_ - (stepping_ && i.serial_ > stepSerial_ ? 1 : 0));
}

void WorldImpl::catchUpTo(Instance& i, std::uint64_t phase) const {
    if (!hot(i).dozing_ || !hot(i).alive_ || phase <= cold(i).steppedAt_) return;
    const std::uint64_t steps = phase - cold(i).steppedAt_;
    cold(i).steppedAt_ = phase;
    const double x = i.x.value(), y = i.y.value();
    const SpriteId sprite = i.sprite_, mask = i.mask_;
    struct Catching {
        Instance*& slot;
        ~Catching() { slot = nullptr; }
    } catching{catchingUp_};
    catchingUp_ = std::addressof(i);
    i.catchUp(steps);
    const double s = clockScale_[i.kind_] * (1 + 1e-9);
    if (!hot(i).alive_ || i.x.value() != x || i.y.value() != y || i.sprite_ != sprite || i.mask_ != mask ||
        movesOrAnimates(i) || i.depth != cold(i).stillDepth_ || std::fabs(i.xscale_) > s || std::fabs(i.yscale_) > s)
        throw std::logic_error("kind \"" + kinds_.info(i.kind_).name +
                               "\" steps like a clock, but its Step changed more than its own fields, scale and angle");
}

void WorldImpl::catchUpAll() const {
    for (Instance* i : order_)
        if (hot(i).dozing_) catchUp(*i);
}

void WorldImpl::wake(Instance& i) const {
    if (!hot(i).still_) return;
    if (std::addressof(i) == catchingUp_)
        throw std::logic_error("kind \"" + kinds_.info(i.kind_).name +
                               "\" steps like a clock, but its Step changed more than its own fields, scale and angle");
    if (hot(i).dozing_) {
        catchUp(i);
        hot(i).dozing_ = false;
        asleep_->remove(std::addressof(i));
        markDirty(i);  // filed in the grid by its own mask again
    } else {
        stillIndex_->remove(std::addressof(i));
    }
    hot(i).still_ = false;
    cold(i).drawnFromIndex_ = false;
    unfileStillReactor(i);
    if (!cold(i).listedActive_) insertActive(i);
    addAlways(i);
}

void WorldImpl::wakeAll() {
    for (Instance* i : order_)
        if (hot(i).alive_ && hot(i).still_) wake(*i);
}

void WorldImpl::lookAtTouched() {
    for (std::size_t n = 0; n < touched_.size(); ++n) {
        Instance* i = touched_[n];
        cold(i).touchPending_ = false;
        if (hot(i).alive_ && hot(i).still_ && stillChanged(*i)) wake(*i);
    }
    touched_.clear();
}

void WorldImpl::insertActive(Instance& i) const {
    auto pos = std::upper_bound(active_.begin(), active_.end(), std::addressof(i),
                                [](const Instance* a, const Instance* b) { return a->serial_ < b->serial_; });
    const auto at = static_cast<std::size_t>(pos - active_.begin());
    active_.insert(pos, std::addressof(i));
    cold(i).listedActive_ = true;
    // In the Step phase: one that it has passed already is not stepped again.
    if (stepping_ && (at < stepCursor_ || (at == stepCursor_ && i.serial_ <= stepSerial_))) ++stepCursor_;
}

void WorldImpl::tidyActive() {
    for (Instance* i : active_)
        if (hot(i).still_ || !hot(i).alive_) cold(i).listedActive_ = false;
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](const Instance* i) { return !cold(i).listedActive_; }),
                  active_.end());
}

void WorldImpl::addAlways(Instance& i) const {
    cold(i).inAlways_ = true;
    if (cold(i).listedAlways_) return;
    cold(i).listedAlways_ = true;
    alwaysJoining_.push_back(std::addressof(i));
}

void WorldImpl::removeAlways(Instance& i) const {
    if (!cold(i).inAlways_) return;
    cold(i).inAlways_ = false;
    alwaysLeft_ = true;
}

void WorldImpl::markDirty(Instance& inst) const {
    hot(inst).shapeValid_ = false;
    if (!hot(inst).alive_ || hot(inst).dirty_) return;
    hot(inst).dirty_ = true;
    dirty_.push_back(std::addressof(inst));
}

void WorldImpl::reclaim() {
    if (!anyDead_) return;
    anyDead_ = false;
    // The lists the frame walks are as long as what is active or on show: tidied now. The
    // room-long ones, with the memory of the dead, wait until the dead are a fair share.
    auto dead = [](Instance* i) { return !hot(i).alive_; };
    for (Instance* i : active_)
        if (!hot(i).alive_) cold(i).listedActive_ = false;
    active_.erase(std::remove_if(active_.begin(), active_.end(), dead), active_.end());
    for (const DrawEntry& e : always_)
        if (!hot(e.inst).alive_) cold(e.inst).listedAlways_ = false;
    always_.erase(std::remove_if(always_.begin(), always_.end(), [](const DrawEntry& e) { return !hot(e.inst).alive_; }),
                  always_.end());
    for (Instance* i : alwaysJoining_)
        if (!hot(i).alive_) cold(i).listedAlways_ = false;
    alwaysJoining_.erase(std::remove_if(alwaysJoining_.begin(), alwaysJoining_.end(), dead), alwaysJoining_.end());
    guiList_.erase(std::remove_if(guiList_.begin(), guiList_.end(), [](const DrawEntry& e) { return !hot(e.inst).alive_; }),
                   guiList_.end());
    guiJoining_.erase(std::remove_if(guiJoining_.begin(), guiJoining_.end(), dead), guiJoining_.end());
    touched_.erase(std::remove_if(touched_.begin(), touched_.end(), dead), touched_.end());
    dueAsleep_.erase(std::remove_if(dueAsleep_.begin(), dueAsleep_.end(), dead), dueAsleep_.end());
    standingReactors_.erase(std::remove_if(standingReactors_.begin(), standingReactors_.end(), dead),
                            standingReactors_.end());
    due_.clear();
    if (deadListed_ >= kDeadBeforeCompaction && deadListed_ * 8 >= aliveCount_) compact();
}

void WorldImpl::compact() {
    if (deadListed_ == 0) return;
    deadListed_ = 0;
    auto dead = [](Instance* i) { return !hot(i).alive_; };
    for (auto& list : byKind_) list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
    dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(), dead), dirty_.end());
    freezable_.erase(std::remove_if(freezable_.begin(), freezable_.end(), dead), freezable_.end());
    inputReaders_.erase(std::remove_if(inputReaders_.begin(), inputReaders_.end(), dead), inputReaders_.end());
    for (auto& list : phased_) list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
    std::vector<Instance*> keep;
    keep.reserve(aliveCount_);
    for (Instance* i : order_) {
        if (hot(i).alive_) {
            keep.push_back(i);
            continue;
        }
        Slot& s = slots_[i->handle_.slot];
        s.generation++;
        freeSlots_.push_back(i->handle_.slot);
        s.inst.reset();
    }
    order_.swap(keep);
}

// ---- queries ----------------------------------------------------------------------------

void WorldImpl::flushDirty() const {
    if (dirty_.empty()) return;
    // Files every instance whose mask moved since the last query. Cheap: only movers.
    for (Instance* i : dirty_) {
        if (!hot(i).dirty_) continue;
        hot(i).dirty_ = false;
        if (!hot(i).alive_) continue;
        if (!i->hasMask()) {
            if (hot(i).inGrid_) grid_->remove(i, cold(i).cellX0_, cold(i).cellY0_, cold(i).cellX1_, cold(i).cellY1_);
            hot(i).inGrid_ = false;
            continue;
        }
        const Box& box = hot(i).dozing_ ? cold(i).dozeBox_ : i->shape().aabb;
        if (box.empty()) {
            if (hot(i).inGrid_) grid_->remove(i, cold(i).cellX0_, cold(i).cellY0_, cold(i).cellX1_, cold(i).cellY1_);
            hot(i).inGrid_ = false;
            continue;
        }
        grid_->update(i, box, cold(i).cellX0_, cold(i).cellY0_, cold(i).cellX1_, cold(i).cellY1_, hot(i).inGrid_);
    }
    dirty_.clear();
}

namespace {
// The box test reads only the candidate's hot bounding box; rotated masks go on to the
// exact test.
inline bool touches(const Shape& s, const Instance& i) {
    if (!s.aabb.overlaps(i.bounds())) return false;
    return (!s.rotated && !i.rotatedMask()) || shapesOverlap(s, i.shape());
}
}  // namespace

// Inlined into each query, so that its test of a candidate joins the walk.
template <class A, class F>
[[gnu::always_inline]] inline void WorldImpl::forCandidatesOf(const Box& box, A&& accept, F&& f) const {
    flushDirty();
    if (++queryStamp_ == 0) {
        for (Instance* i : order_) hot(i).queryStamp_ = 0;
        queryStamp_ = 1;
    }
    int cx0, cy0, cx1, cy1;
    grid_->cellRange(box, cx0, cy0, cx1, cy1, SpatialGrid::kQueryPad);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
            grid_->forEachOfIn(cx, cy, accept, [&](Instance* i) {
                if (hot(i).queryStamp_ == queryStamp_) return;
                hot(i).queryStamp_ = queryStamp_;
                if (hot(i).dozing_) [[unlikely]]
                    catchUp(*i);
                f(i);
            });
}

template <class F>
void WorldImpl::forCandidates(const Box& box, F&& f) const {
    forCandidatesOf(box, [](KindId) { return true; }, f);
}

template <class A>
void WorldImpl::findAllOverlapsOf(const Shape& s, A&& accept, const Instance* self, std::vector<Instance*>& out) const {
    out.clear();
    if (s.aabb.empty()) return;
    forCandidatesOf(s.aabb, accept, [&](Instance* i) {
        if (i == self || !hot(i).alive_) return;
        if (touches(s, *i)) out.push_back(i);
    });
    std::sort(out.begin(), out.end(), [](Instance* a, Instance* b) { return a->serial_ < b->serial_; });
}

Instance* WorldImpl::firstOverlap(const Shape& s, KindId kind, const Instance* self) const {
    return handOut(findFirstOverlap(s, kind, self));
}

Instance* WorldImpl::findFirstOverlap(const Shape& s, KindId kind, const Instance* self) const {
    if (s.aabb.empty()) return nullptr;
    Instance* best = nullptr;
    auto accept = [&](KindId k) { return kind == kNoKind || kinds_.isA(k, kind); };
    forCandidatesOf(s.aabb, accept, [&](Instance* i) {
        if (i == self || !hot(i).alive_) return;
        if (best && i->serial_ > best->serial_) return;
        if (touches(s, *i)) best = i;
    });
    return best;
}

bool WorldImpl::anyOverlap(const Shape& s, KindId kind, const Instance* self) const {
    return findFirstOverlap(s, kind, self) != nullptr;
}

void WorldImpl::allOverlaps(const Shape& s, KindId kind, const Instance* self, std::vector<Instance*>& out) const {
    findAllOverlaps(s, kind, self, out);
    for (Instance* i : out) handOut(i);
}

void WorldImpl::findAllOverlaps(const Shape& s, KindId kind, const Instance* self, std::vector<Instance*>& out) const {
    findAllOverlapsOf(s, [&](KindId k) { return kind == kNoKind || kinds_.isA(k, kind); }, self, out);
}

Instance* WorldImpl::instanceAt(KindId kind, double px, double py) const {
    Instance* best = nullptr;
    auto accept = [&](KindId k) { return kind == kNoKind || kinds_.isA(k, kind); };
    forCandidatesOf(Box{px, py, px + 1e-9, py + 1e-9}, accept, [&](Instance* i) {
        if (!hot(i).alive_) return;
        if (best && i->serial_ > best->serial_) return;
        if (shapeContains(i->shape(), px, py)) best = i;
    });
    return handOut(best);
}

bool WorldImpl::solidAt(const Shape& s, const Instance* self) const {
    if (s.aabb.empty()) return false;
    bool found = false;
    forCandidates(s.aabb, [&](Instance* i) {
        if (found || i == self || !hot(i).alive_ || !i->solid) return;
        if (touches(s, *i)) found = true;
    });
    return found;
}

const Path* WorldImpl::path(const std::string& name) const {
    if (current_ < 0) return nullptr;
    for (const Path& p : room().paths)
        if (p.name() == name) return &p;
    return nullptr;
}

void WorldImpl::setGuiSize(double w, double h) {
    guiW_ = w > 0 ? w : view_.w;
    guiH_ = h > 0 ? h : view_.h;
    input_.setLayerSize(guiW_, guiH_);
}

void WorldImpl::setFocus(bool focused) {
    windowFocused_ = focused;
    applyFocus();
}

void WorldImpl::applyFocus() {
    const bool focused = windowFocused_ && !covered_;
    if (focused == input_.focused()) return;
    if (focused)
        input_.regainFocus();
    else
        input_.loseFocus();
    if (services_.audio) services_.audio->suspend(!focused);
}

// ---- the frame --------------------------------------------------------------------------

void WorldImpl::frame(Renderer& renderer) {
    if (roomHeld_ && !enterHeldRoom()) return;
    update();
    draw(renderer);
    finishFrame();
}

void WorldImpl::dispatchPointer() {
    // Pointer coordinates arrive in the screen-space layer; instances live in the room.
    auto toRoom = [this](double gx, double gy, double& rx, double& ry) {
        rx = view_.x + gx * (guiW_ > 0 ? view_.w / guiW_ : 1);
        ry = view_.y + gy * (guiH_ > 0 ? view_.h / guiH_ : 1);
    };
    auto under = [this](double rx, double ry, std::vector<Instance*>& out) {
        out.clear();
        forCandidates(Box{rx, ry, rx + 1e-9, ry + 1e-9}, [&](Instance* i) {
            if (hot(i).alive_ && shapeContains(i->shape(), rx, ry)) out.push_back(i);
        });
        std::sort(out.begin(), out.end(), [](Instance* a, Instance* b) { return a->serial_ < b->serial_; });
    };
    std::vector<Instance*> hits;
    std::vector<Handle> handles;
    auto call = [&](void (Instance::*handler)()) {
        handles.clear();
        for (Instance* i : hits) handles.push_back(i->handle_);
        for (Handle h : handles)
            if (Instance* i = get(h)) (i->*handler)();
    };
    for (const Input::PointerEvent& e : input_.pointerEvents()) {
        if (e.type == Input::PointerEvent::Moved) continue;
        double rx, ry;
        toRoom(e.x, e.y, rx, ry);
        under(rx, ry, hits);
        call(e.type == Input::PointerEvent::Pressed ? &Instance::onPointerPressed : &Instance::onPointerReleased);
    }
    // Pointer left: instances that were under the pointer and are not any more.
    if (input_.pointerEvents().empty() && hovered_.empty()) return;
    double rx, ry;
    toRoom(input_.pointerX(), input_.pointerY(), rx, ry);
    under(rx, ry, hits);
    std::vector<Handle> left;
    for (Handle h : hovered_) {
        Instance* i = get(h);
        if (i && std::find(hits.begin(), hits.end(), i) == hits.end()) left.push_back(h);
    }
    hovered_.clear();
    for (Instance* i : hits) hovered_.push_back(i->handle_);
    for (Handle h : left)
        if (Instance* i = get(h)) i->onPointerLeft();
}

void WorldImpl::update() {
    Running running(running_);
    ++frameCount_;
    reclaim();
    // Something the host shows in front of the game takes it out of focus, and the input.
    if (const bool covered = overlay_ && overlay_->covers(); covered != covered_) {
        covered_ = covered;
        applyFocus();
    }
    input_.beginFrame();
    if (covered_) {
        overlay_->input(input_, OverlayView{view_.w, view_.h, guiW_, guiH_});
        input_.withholdFrame();
    }
    if (services_.audio) services_.audio->tick();
    if (services_.ads) services_.ads->tick();
    dispatchPointer();
    readInput();

    runPhase(Phase::BeforeStep);
    stepPhase();
    automaticMotion();
    runPhase(Phase::AfterMotion);
    overlapPhase();
    camera_.update();
    runPhase(Phase::BeforeDraw);
    stepSparks();
}

// Step: every instance alive at the start of the phase, in creation order, except still
// ones, which have nothing to do; of those, the kinds whose Step only has work where the
// view passes are stepped in the frames the view's lines passed them.
// xprevious / yprevious: where the instance stood when the Step phase reached it (a still
// instance stands where it stood).
void WorldImpl::stepPhase() {
    ++stepPhases_;
    lookAtTouched();
    collectDue();
    if (!dueAsleep_.empty()) {
        // Sleepers handed out before this phase: stepped in their place in it.
        for (Instance* i : dueAsleep_)
            if (hot(i).alive_ && hot(i).dozing_) due_.push_back(i);
        dueAsleep_.clear();
        auto bySerial = [](const Instance* a, const Instance* b) { return a->serial_ < b->serial_; };
        std::sort(due_.begin(), due_.end(), bySerial);
        due_.erase(std::unique(due_.begin(), due_.end()), due_.end());
    }
    const std::uint64_t firstNew = nextSerial_;
    stepping_ = true;
    stepCursor_ = 0;
    std::size_t d = 0;
    for (;;) {
        Instance* a = stepCursor_ < active_.size() ? active_[stepCursor_] : nullptr;
        if (a && a->serial_ >= firstNew) a = nullptr;
        while (d < due_.size() && !hot(due_[d]).still_) ++d;  // woken since: the active list has it
        Instance* b = d < due_.size() ? due_[d] : nullptr;
        Instance* i;
        if (a && (!b || a->serial_ < b->serial_)) {
            i = a;
            ++stepCursor_;
        } else if (b) {
            i = b;
            ++d;
        } else {
            break;
        }
        stepSerial_ = i->serial_;
        if (!hot(i).alive_) continue;
        i->xprevious = i->x;
        i->yprevious = i->y;
        const KindId k = i->kind_;
        if (hot(i).dozing_) {
            catchUpTo(*i, stepPhases_);
            continue;
        }
        if (hot(i).still_) {
            i->step();
            // A new look (its alpha) keeps it still; a motion or a new depth does not.
            if (hot(i).alive_ && hot(i).still_) {
                if (movesOrAnimates(*i) || i->depth != cold(i).stillDepth_)
                    wake(*i);
                else
                    cold(i).stillAlpha_ = i->alpha;
            }
            continue;
        }
        if (steps_[k] && phase_[k] == Phase::Step) i->step();
        if (canBeStill(*i))
            makeStill(*i);
        else if (clockScale_[k] >= 0 && (i->x + StillIndex::kChunkWidth < view_.x ||
                                          i->x - StillIndex::kChunkWidth > view_.x + view_.w) && canDoze(*i))
            doze(*i);
    }
    stepping_ = false;
    due_.clear();
    tidyActive();
}

void WorldImpl::collectDue() {
    due_.clear();
    const View& v = view_;
    const bool moved = v.x != lineView_.x || v.w != lineView_.w;
    const View from = lineView_;
    lineView_ = v;
    if (lineSets_.empty() || !moved) return;
    if (++dueStamp_ == 0) {
        for (Instance* i : order_) cold(i).dueStamp_ = 0;
        dueStamp_ = 1;
    }
    for (std::size_t set = 0; set < lineSets_.size(); ++set)
        for (const ViewLine& line : lineSets_[set]) {
            const bool right = line.side == ViewLine::RightSide;
            const double was = from.x + (right ? from.w : 0) + line.offset;
            const double now = v.x + (right ? v.w : 0) + line.offset;
            const double lo = std::min(was, now) - line.span, hi = std::max(was, now);
            int c0, c1;
            stillIndex_->range(lo, hi, c0, c1);
            for (int c = c0; c <= c1; ++c)
                for (Instance* i : stillIndex_->chunk(c)) {
                    if (lineSet_[i->kind_] != static_cast<int>(set) || cold(i).dueStamp_ == dueStamp_) continue;
                    if (!(i->x >= lo && i->x <= hi)) continue;
                    cold(i).dueStamp_ = dueStamp_;
                    due_.push_back(i);
                }
        }
    std::sort(due_.begin(), due_.end(), [](const Instance* a, const Instance* b) { return a->serial_ < b->serial_; });
}

void WorldImpl::readInput() {
    std::size_t n = inputReaders_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = inputReaders_[idx];
        if (hot(i).alive_) handOut(i)->onInput();
    }
}

void WorldImpl::runPhase(Phase p) {
    std::vector<Instance*>& list = phased_[static_cast<std::size_t>(p)];
    std::size_t n = list.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = list[idx];
        if (hot(i).alive_) i->step();
    }
}

// ---- the camera -------------------------------------------------------------------------

void Camera::reset() {
    follow_ = kNoKind;
    leftEdge_ = 0;
    held_ = false;
    stop_.reset();
}

void Camera::update() {
    if (follow_ == kNoKind || held_) return;
    WorldImpl& w = implOf(world_);
    View& v = w.view_;
    // The edge reached last frame holds the view; a view moved further on raises it.
    if (v.x > leftEdge_)
        leftEdge_ = v.x;
    else
        v.x = leftEdge_;
    if (const Instance* target = w.first(follow_); target && target->x > v.x + v.w / 2) v.x = target->x - v.w / 2;
    if (stop_ && v.x >= *stop_) v.x = *stop_;
    // The camera stops at the room's right end: nothing lies beyond it.
    const double roomW = world_.roomWidth();
    if (roomW > v.w && v.x > roomW - v.w) v.x = roomW - v.w;
}

void WorldImpl::automaticMotion() {
    lookAtTouched();  // a speed given to a still instance moves it in this very frame
    std::size_t n = active_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = active_[idx];
        if (!hot(i).alive_) continue;
        if (i->gravity != 0) i->vspeed += i->gravity;
        if (i->hspeed != 0) i->x += i->hspeed;
        if (i->vspeed != 0) i->y += i->vspeed;
        if (i->animSpeed != 0 && hot(i).spriteFrames_ > 1) {
            int frames = hot(i).spriteFrames_;
            i->frame += i->animSpeed;
            if (frames > 0) {
                if (i->frame >= frames) i->frame -= frames * std::floor(i->frame / frames);
                if (i->frame < 0) i->frame += frames * std::ceil(-i->frame / frames);
            }
        }
    }
}

void WorldImpl::overlapPhase() {
    std::vector<Contact>& contacts = contacts_;
    contacts.clear();
    ++overlapPass_;
    // Only instances with overlap handlers look for partners, in creation order. A still one
    // can meet a partner only if something active overlaps it, or if it stands on a still
    // partner: the others are left out, as they would find nothing.
    std::vector<Instance*>& visits = overlapVisits_;
    visits.clear();
    for (Instance* i : active_)
        if (hot(i).alive_ && reacts_[i->kind_]) visits.push_back(i);
    if (stillReactors_ > 0) {
        std::vector<Instance*>& extra = overlapExtra_;
        extra.clear();
        auto visit = [&](Instance* r) {
            if (cold(r).visitFrame_ == frameCount_ || !hot(r).alive_ || !hot(r).still_) return;
            cold(r).visitFrame_ = frameCount_;
            extra.push_back(r);
        };
        for (Instance* b : active_) {
            if (!hot(b).alive_ || !b->hasMask() || !partnerOfReactor_[b->kind_]) continue;
            const Box& bb = b->bounds();
            int c0, c1;
            stillIndex_->range(bb.left, bb.right, c0, c1);
            for (int c = c0; c <= c1; ++c)
                for (Instance* r : reactorColumns_[static_cast<std::size_t>(c)]) {
                    if (hot(r).dozing_) {
                        if (!bb.overlaps(cold(r).dozeBox_)) continue;
                        catchUp(*r);
                    }
                    if (bb.overlaps(r->bounds()) && reactsTo(*r, *b)) visit(r);
                }
        }
        standingReactors_.erase(std::remove_if(standingReactors_.begin(), standingReactors_.end(),
                                               [](Instance* r) {
                                                   const bool gone = !hot(r).alive_ || !cold(r).standing_;
                                                   if (gone) cold(r).standingListed_ = false;
                                                   return gone;
                                               }),
                                standingReactors_.end());
        for (Instance* r : standingReactors_) visit(r);
        std::sort(extra.begin(), extra.end(), [](const Instance* a, const Instance* b) { return a->serial_ < b->serial_; });
        const std::size_t mid = visits.size();
        visits.insert(visits.end(), extra.begin(), extra.end());
        std::inplace_merge(visits.begin(), visits.begin() + static_cast<std::ptrdiff_t>(mid), visits.end(),
                           [](const Instance* a, const Instance* b) { return a->serial_ < b->serial_; });
    }
    flushDirty();
    for (Instance* a : visits) {
        if (!hot(a).alive_ || !a->hasMask()) continue;
        const KindId kind = a->kind_;
        // Where a kind's partners are few (the hero), a reactor whose box meets none of
        // theirs has no contact, and is not looked up in the grid: a thousand coins away
        // from the hero cost a box test each.
        if (const std::vector<Box>* few = fewPartnerBoxes(kind)) {
            const Box& box = a->shape().aabb;
            if (std::none_of(few->begin(), few->end(), [&](const Box& b) { return box.overlaps(b); })) {
                cold(a).standing_ = false;
                continue;
            }
        }
        // Only the partner kinds are looked at, so a crowd of others costs nothing.
        findAllOverlapsOf(a->shape(), [&](KindId k) { return partnerOf(kind, k); }, a, scratch_);
        bool stillPartner = false;
        for (Instance* b : scratch_) {
            contacts.push_back({a->handle_, b});
            stillPartner = stillPartner || hot(b).still_;
        }
        if (cold(a).standing_ && !stillPartner) cold(a).standing_ = false;  // its still partner went
    }
    // Every contact found above gets its handler, even when the partner has destroyed
    // itself in the meantime (its memory lives until the end of the frame).
    for (const Contact& c : contacts) {
        Instance* self = get(c.self);
        if (self) kinds_.dispatchContact(*self, *handOut(c.other));
    }
}

const std::vector<Box>* WorldImpl::fewPartnerBoxes(KindId reactor) {
    if (fewPartners_.size() < kindCount_) fewPartners_.resize(kindCount_);
    FewPartners& f = fewPartners_[reactor];
    if (f.pass == overlapPass_) return f.many ? nullptr : &f.boxes;
    f.pass = overlapPass_;
    f.boxes.clear();
    f.many = false;
    for (KindId family : partnerFamilies_[reactor])
        for (Instance* b : byKind_[family]) {
            if (!hot(b).alive_ || !b->hasMask()) continue;
            if (hot(b).dozing_) catchUp(*b);
            if (f.boxes.size() >= kFewPartners) {
                f.many = true;
                return nullptr;
            }
            f.boxes.push_back(b->shape().aabb);
        }
    return &f.boxes;
}

// ---- drawing ----------------------------------------------------------------------------

void WorldImpl::wakeNearView() {
    if (!dozedSinceWake_ && view_.x == wakeView_.x && view_.w == wakeView_.w) return;
    dozedSinceWake_ = false;
    wakeView_ = view_;
    int c0, c1;
    asleep_->range(view_.x - asleepReach_, view_.x + view_.w + asleepReach_, c0, c1);
    waking_.clear();
    for (int c = c0; c <= c1; ++c)
        for (Instance* i : asleep_->chunk(c))
            if (hot(i).alive_ && cold(i).dozeBox_.right >= view_.x && cold(i).dozeBox_.left <= view_.x + view_.w) waking_.push_back(i);
    for (Instance* i : waking_) wake(*i);
}

void WorldImpl::prepareDrawing() {
    lookAtTouched();
    wakeNearView();  // what may show in the view is awake before it is drawn
    auto ordered = [](const DrawEntry& a, const DrawEntry& b) { return drawsBefore(a.depth, a.inst, b.depth, b.inst); };
    // The always-drawn list: those that left it go, those that joined merge in, and a depth
    // changed since the last sort sorts it again.
    if (alwaysLeft_) {
        alwaysLeft_ = false;
        for (const DrawEntry& e : always_)
            if (!cold(e.inst).inAlways_ || !hot(e.inst).alive_) cold(e.inst).listedAlways_ = false;
        always_.erase(std::remove_if(always_.begin(), always_.end(),
                                     [](const DrawEntry& e) { return !cold(e.inst).listedAlways_; }),
                      always_.end());
    }
    if (!alwaysJoining_.empty()) {
        const std::size_t mid = always_.size();
        for (Instance* i : alwaysJoining_) {
            if (hot(i).alive_ && cold(i).inAlways_)
                always_.push_back({i, i->depth});
            else
                cold(i).listedAlways_ = false;
        }
        alwaysJoining_.clear();
        std::sort(always_.begin() + static_cast<std::ptrdiff_t>(mid), always_.end(), ordered);
        std::inplace_merge(always_.begin(), always_.begin() + static_cast<std::ptrdiff_t>(mid), always_.end(), ordered);
    }
    auto resortOnNewDepths = [&ordered](std::vector<DrawEntry>& list) {
        bool resort = false;
        for (DrawEntry& e : list)
            if (e.inst->depth != e.depth) {
                e.depth = e.inst->depth;
                resort = true;
            }
        if (resort) std::sort(list.begin(), list.end(), ordered);
    };
    resortOnNewDepths(always_);
    if (!guiJoining_.empty()) {
        for (Instance* i : guiJoining_)
            if (hot(i).alive_) guiList_.push_back({i, i->depth});
        guiJoining_.clear();
        std::sort(guiList_.begin(), guiList_.end(), ordered);
    }
    resortOnNewDepths(guiList_);

    // The band: the still pictures of the columns that a picture reaching into the view may
    // stand in, merged column by column into drawing order.
    int c0, c1;
    stillIndex_->range(view_.x - stillReach_, view_.x + view_.w + stillReach_, c0, c1);
    bool stale = c0 != bandC0_ || c1 != bandC1_;
    for (int c = c0; c <= c1 && !stale; ++c) stale = stillIndex_->version(c) != bandVersions_[static_cast<std::size_t>(c - c0)];
    if (!stale) return;
    band_.clear();
    bandVersions_.clear();
    for (int c = c0; c <= c1; ++c) {
        const std::size_t mid = band_.size();
        for (Instance* i : stillIndex_->chunk(c))
            if (cold(i).drawnFromIndex_) band_.push_back(i);
        std::inplace_merge(band_.begin(), band_.begin() + static_cast<std::ptrdiff_t>(mid), band_.end(), StillIndex::before);
        bandVersions_.push_back(stillIndex_->version(c));
    }
    bandC0_ = c0;
    bandC1_ = c1;
}

void WorldImpl::draw(Renderer& renderer) {
    Running running(running_);
    renderer_ = &renderer;
    renderer.begin(static_cast<int>(std::lround(view_.w)), static_cast<int>(std::lround(view_.h)), background_);
    prepareDrawing();
    shake_ = game_ ? game_->viewShake(self_) : DrawOffset{};
    // Larger depth is further back; equal depths draw in creation order. The always-drawn
    // list and the band of still pictures around the view merge into that one order.
    // Instances destroyed while drawing keep their memory until the frame ends, so the
    // lists can hold plain pointers; the alive check skips them.
    inGui_ = false;
    drawSparks(renderer, false);
    std::size_t a = 0, b = 0;
    const std::size_t na = always_.size(), nb = band_.size();
    while (a < na || b < nb) {
        Instance* i;
        if (b >= nb || (a < na && drawsBefore(always_[a].depth, always_[a].inst, cold(band_[b]).stillDepth_, band_[b]))) {
            i = always_[a++].inst;
        } else {
            i = band_[b++];
        }
        if (!hot(i).alive_ || !i->visible) continue;
        if (draws_[i->kind_]) {
            if (hot(i).still_) handedOutStill(*i);  // its Draw might change it, though it should not
            i->draw();
        } else {
            drawSelf(*i);  // the default draw, without the virtual call
        }
    }
    drawSparks(renderer, true);
    inGui_ = true;
    for (const DrawEntry& e : guiList_) {
        Instance* i = e.inst;
        if (!hot(i).alive_ || !i->visible) continue;
        if (hot(i).still_) handedOutStill(*i);
        i->drawGui();
    }
    if (game_) game_->drawOver(self_);
    inGui_ = false;
    if (overlay_) overlay_->draw(renderer, OverlayView{view_.w, view_.h, guiW_, guiH_});
    renderer.end();
    renderer_ = nullptr;
}

void WorldImpl::finishFrame() {
    Running running(running_);
    switch (pending_.type) {
        case Pending::None:
            break;
        case Pending::Goto:
        case Pending::Restart: {
            int r = pending_.room;
            if (roomGate_ && !roomGate_(rooms_.at(static_cast<std::size_t>(r)))) {
                roomHeld_ = true;  // the change stays pending
                break;
            }
            roomHeld_ = false;
            pending_ = {};
            enterRoom(r, false);
            break;
        }
        case Pending::RestartGame:
            if (roomGate_ && !roomGate_(rooms_.at(0))) {
                roomHeld_ = true;
                break;
            }
            roomHeld_ = false;
            pending_ = {};
            input_.clearTouchRegions();
            enterRoom(0, true);
            break;
        case Pending::End:
            pending_ = {};
            ended_ = true;
            break;
    }
    reclaim();
}

const RoomDef* WorldImpl::heldRoom() const {
    if (!roomHeld_) return nullptr;
    return &rooms_.at(static_cast<std::size_t>(pending_.type == Pending::RestartGame ? 0 : pending_.room));
}

bool WorldImpl::enterHeldRoom() {
    if (!roomHeld_) return true;
    finishFrame();
    return !roomHeld_;
}

void WorldImpl::toView(double px, double py, double xs, double ys, double& vx, double& vy, double& vxs,
                   double& vys) const {
    // Room coordinates go through the camera; the screen-space layer is scaled onto the view.
    if (inGui_) {
        vx = px * guiScaleX();
        vy = py * guiScaleY();
        vxs = xs * guiScaleX();
        vys = ys * guiScaleY();
    } else {
        vx = px - view_.x + shake_.x;
        vy = py - view_.y + shake_.y;
        vxs = xs;
        vys = ys;
    }
}

void WorldImpl::drawSprite(SpriteId s, double frameIndex, double px, double py, double xscale, double yscale,
                       double angle, Colour colour, double alpha) {
    if (!renderer_ || !s.valid()) return;
    const SpriteInfo& info = assets_.info(s);
    SpriteDraw d;
    d.sprite = s;
    int frames = std::max(1, info.frames);
    long long f = static_cast<long long>(std::floor(frameIndex));
    d.frame = static_cast<int>(((f % frames) + frames) % frames);
    toView(px, py, xscale, yscale, d.x, d.y, d.xscale, d.yscale);
    d.angle = angle;
    d.colour = colour;
    d.alpha = alpha;
    renderer_->sprite(d);
}

void WorldImpl::drawSelf(const Instance& inst) {
    if (hot(inst).spriteFrames_ == 0 || !renderer_) return;  // no sprite
    if (!inGui_) {
        // Skip pictures wholly outside the view (a generous circle around the origin).
        const double r = reach(inst).drawReach_;
        if (inst.x + r < view_.x || inst.x - r > view_.x + view_.w || inst.y + r < view_.y ||
            inst.y - r > view_.y + view_.h)
            return;
    }
    drawSprite(inst.sprite(), inst.frame, inst.x, inst.y, inst.xscale(), inst.yscale(), inst.imageAngle(), inst.blend,
               inst.alpha);
}

void WorldImpl::drawRect(double x1, double y1, double x2, double y2, Colour colour, double alpha, bool outline) {
    if (!renderer_) return;
    // A box is its two corners, each mapped like a picture's origin.
    Box b;
    double sx, sy;
    toView(std::min(x1, x2), std::min(y1, y2), 1, 1, b.left, b.top, sx, sy);
    toView(std::max(x1, x2), std::max(y1, y2), 1, 1, b.right, b.bottom, sx, sy);
    renderer_->rect(b, colour, alpha, outline);
}

void WorldImpl::drawText(double px, double py, const std::string& text, const TextStyle& style) {
    if (!renderer_) return;
    TextDraw d;
    d.font = style.font.valid() ? style.font : (assets_.fonts().empty() ? FontId{} : FontId{0});
    d.text = text;
    toView(px, py, style.xscale, style.yscale, d.x, d.y, d.xscale, d.yscale);
    d.halign = style.halign;
    d.valign = style.valign;
    d.colour = style.colour;
    d.alpha = style.alpha;
    d.angle = style.angle;
    renderer_->text(d);
}

void WorldImpl::sparkBurst(double px, double py, double size, Colour colour, bool above) {
    // A ring of sparks flying out and fading; size scales their reach.
    double reach = std::max(1.0, size) * 6.0;
    for (int k = 0; k < kSparksPerBurst; ++k) {
        double a = (k + effectRandom_.real(0, 0.6)) * 2 * kPi / kSparksPerBurst;
        double sp = reach / kSparkLife * effectRandom_.real(0.6, 1.4);
        sparks_.push_back({px, py, std::cos(a) * sp, std::sin(a) * sp, kSparkLife, kSparkLife,
                           std::max(2.0, size * 0.8), colour, above});
    }
}

void WorldImpl::stepSparks() {
    for (Spark& s : sparks_) {
        s.x += s.vx;
        s.y += s.vy;
        s.vx *= 0.92;
        s.vy *= 0.92;
        --s.life;
    }
    sparks_.erase(std::remove_if(sparks_.begin(), sparks_.end(), [](const Spark& s) { return s.life <= 0; }),
                  sparks_.end());
}

void WorldImpl::drawSparks(Renderer& r, bool above) {
    for (const Spark& s : sparks_) {
        if (s.above != above) continue;
        double t = static_cast<double>(s.life) / s.maxLife;
        double half = s.size * (0.4 + 0.6 * t) / 2;
        const double ox = shake_.x - view_.x, oy = shake_.y - view_.y;
        Box b{s.x - half + ox, s.y - half + oy, s.x + half + ox, s.y + half + oy};
        r.rect(b, s.colour, t, false);
    }
}

// ---- the faces: what kinds call (Context) and what the host calls (World) -----------------

Context::Context(const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed)
    : kinds_(kinds), assets_(assets), impl_(std::make_unique<WorldImpl>(*this, kinds, assets, services, seed)) {}

Context::~Context() = default;

const std::vector<RoomDef>& Context::rooms() const { return impl_->rooms_; }
int Context::roomIndex(const std::string& name) const { return impl_->roomIndex(name); }
const RoomDef& Context::room() const { return impl_->room(); }
int Context::roomWidth() const { return impl_->roomW_; }
int Context::roomHeight() const { return impl_->roomH_; }
Colour Context::background() const { return impl_->background_; }
void Context::setBackground(Colour c) { impl_->background_ = c; }
void Context::gotoNextRoom() { impl_->gotoNextRoom(); }
void Context::gotoRoom(const std::string& name) { impl_->gotoRoom(name); }
void Context::restartRoom() { impl_->restartRoom(); }
void Context::restartGame() { impl_->restartGame(); }
void Context::endGame() { impl_->endGame(); }
bool Context::roomChangePending() const { return impl_->pending_.type != WorldImpl::Pending::None; }
std::uint64_t Context::frameCount() const { return impl_->frameCount_; }

Instance* Context::createRaw(KindId kind, double x, double y) { return impl_->create(kind, x, y); }
Instance* Context::getRaw(Handle h) const { return impl_->get(h); }
Instance* Context::firstRaw(KindId kind) const { return impl_->first(kind); }
Instance* Context::instanceAtRaw(KindId kind, double px, double py) const { return impl_->instanceAt(kind, px, py); }
Ref<Instance> Context::create(KindId kind, double x, double y) { return Ref<Instance>(createRaw(kind, x, y)); }
void Context::destroy(Instance& inst) { impl_->destroy(inst); }
Ref<Instance> Context::get(Handle h) const { return Ref<Instance>(getRaw(h)); }
Ref<Instance> Context::first(KindId kind) const { return Ref<Instance>(firstRaw(kind)); }
std::size_t Context::count(KindId kind) const { return impl_->count(kind); }
void Context::each(KindId kind, const std::function<void(Instance&)>& f) { impl_->each(kind, f); }
void Context::eachInstance(const std::function<void(Instance&)>& f) { impl_->eachInstance(f); }
std::size_t Context::instanceCount() const { return impl_->instanceCount(); }
std::size_t Context::activeCount() const { return impl_->activeCount(); }

bool Context::anyOverlap(const Shape& s, KindId kind, const Instance* self) const {
    return impl_->anyOverlap(s, kind, self);
}
Ref<Instance> Context::firstOverlap(const Shape& s, KindId kind, const Instance* self) const {
    return Ref<Instance>(impl_->firstOverlap(s, kind, self));
}
const std::vector<Instance*>& Context::beginOverlapWalk(const Shape& s, KindId kind, const Instance* self) const {
    WorldImpl& w = *impl_;
    // A handler may query again from its walk: each depth of the walk has its own list.
    if (w.overlapDepth_ == w.overlapLists_.size()) w.overlapLists_.emplace_back();
    std::vector<Instance*>& found = w.overlapLists_[w.overlapDepth_];
    w.allOverlaps(s, kind, self, found);
    ++w.overlapDepth_;
    return found;
}
void Context::endOverlapWalk() const { --impl_->overlapDepth_; }
Ref<Instance> Context::instanceAt(KindId kind, double px, double py) const {
    return Ref<Instance>(instanceAtRaw(kind, px, py));
}
bool Context::solidAt(const Shape& s, const Instance* self) const { return impl_->solidAt(s, self); }

const View& Context::view() const { return impl_->view_; }
Camera& Context::camera() { return impl_->camera_; }
const Camera& Context::camera() const { return impl_->camera_; }
void Context::setGuiSize(double w, double h) { impl_->setGuiSize(w, h); }
double Context::guiWidth() const { return impl_->guiW_; }
double Context::guiHeight() const { return impl_->guiH_; }

bool Context::paused() const { return impl_->paused_; }
void Context::pause() { impl_->pause(); }
void Context::resume() { impl_->resume(); }
void Context::freezeForDeath() { impl_->freezeForDeath(); }

void Context::drawSprite(SpriteId s, double frame, double x, double y, double xscale, double yscale, double angle,
                         Colour colour, double alpha) {
    impl_->drawSprite(s, frame, x, y, xscale, yscale, angle, colour, alpha);
}
void Context::drawSelf(const Instance& inst) { impl_->drawSelf(inst); }
void Context::drawRect(double x1, double y1, double x2, double y2, Colour colour, double alpha, bool outline) {
    impl_->drawRect(x1, y1, x2, y2, colour, alpha, outline);
}
void Context::drawText(double x, double y, const std::string& text, const TextStyle& style) {
    impl_->drawText(x, y, text, style);
}
bool Context::drawingGui() const { return impl_->inGui_; }
void Context::sparkBurst(double x, double y, double size, Colour colour, bool above) {
    impl_->sparkBurst(x, y, size, colour, above);
}
std::size_t Context::sparkCount() const { return impl_->sparks_.size(); }

Input& Context::input() { return impl_->input_; }
const Input& Context::input() const { return impl_->input_; }
Audio& Context::audio() const { return *impl_->services_.audio; }
IniStore& Context::ini() const { return *impl_->services_.ini; }
AdService& Context::ads() const { return *impl_->services_.ads; }
Connectivity& Context::connectivity() const { return *impl_->services_.connectivity; }
UrlOpener& Context::urls() const { return *impl_->services_.url; }
Device& Context::device() const { return *impl_->services_.device; }
Random& Context::random() { return impl_->random_; }
const Path* Context::path(const std::string& name) const { return impl_->path(name); }
std::string Context::config(const std::string& key) const {
    auto it = impl_->config_.find(key);
    return it == impl_->config_.end() ? std::string() : it->second;
}

World::World(const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed)
    : Context(kinds, assets, services, seed) {}
World::~World() = default;

void World::setGame(GameHooks* game) { impl_->game_ = game; }
void World::setRooms(std::vector<RoomDef> rooms) { impl_->setRooms(std::move(rooms)); }
void World::start() { impl_->start(); }
void World::startIn(const std::string& roomName) { impl_->startIn(roomName); }
bool World::ended() const { return impl_->ended_; }
void World::frame(Renderer& renderer) { impl_->frame(renderer); }
void World::update() { impl_->update(); }
void World::draw(Renderer& renderer) { impl_->draw(renderer); }
void World::finishFrame() { impl_->finishFrame(); }
void World::setRoomGate(std::function<bool(const RoomDef&)> ready) { impl_->roomGate_ = std::move(ready); }
bool World::waitingForRoom() const { return impl_->roomHeld_; }
const RoomDef* World::heldRoom() const { return impl_->heldRoom(); }
bool World::enterHeldRoom() { return impl_->enterHeldRoom(); }
void World::setConfig(const std::string& key, const std::string& value) { impl_->config_[key] = value; }
void World::inspect(const std::function<void(const Instance&)>& f) const { impl_->inspect(f); }
void World::setStillInstances(bool on) { impl_->setStillInstances(on); }
void World::setFocus(bool focused) { impl_->setFocus(focused); }
void World::setOverlay(Overlay* overlay) { impl_->overlay_ = overlay; }
View& World::view() { return impl_->view_; }
Instance* World::firstOverlap(const Shape& s, KindId kind, const Instance* self) const {
    return impl_->firstOverlap(s, kind, self);
}
void World::allOverlaps(const Shape& s, KindId kind, const Instance* self, std::vector<Instance*>& out) const {
    impl_->allOverlaps(s, kind, self, out);
}

}  // namespace rt
