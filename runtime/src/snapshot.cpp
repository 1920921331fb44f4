/*
 * Copies a world's whole state into a Snapshot, puts it back, and reduces a world to one number
 * for comparison. take clones each instance by slot and turns the world's pointer lists into slot
 * numbers; restore clones the instances again and turns the numbers back into pointers, so one
 * snapshot can be restored many times. Plain fields pass through copyFields in both directions.
 * Both take and hash first call catchUpAll, so that they read instances as up to date.
 */
#include "runtime/snapshot.hpp"

#include <cstring>
#include <type_traits>

#include "collision.hpp"
#include "world_impl.hpp"
#include "still_index.hpp"

namespace rt {

Snapshot::Snapshot(Snapshot&&) noexcept = default;
Snapshot& Snapshot::operator=(Snapshot&&) noexcept = default;
Snapshot::~Snapshot() = default;

namespace {

// Clones through the function registered for the instance's own kind, so the copy has the full
// class and not just the Instance part. take and restore both go through here, and a kind without
// a clone function raises KindError.
std::unique_ptr<Instance> copyOf(const KindRegistry& kinds, const Instance& inst) {
    const KindInfo& info = kinds.info(inst.kind());
    if (!info.clone)
        throw KindError("kind \"" + info.name + "\" cannot be saved in a snapshot: its class holds a member that cannot be copied");
    return info.clone(inst);
}

}  // namespace

// The fields the world and a snapshot both hold under the same names, either way.
template <class To, class From>
void Snapshot::copyFields(To& to, const From& from) {
    // Called as (snapshot, world) by take and as (world, snapshot) by restore, so one line here
    // covers both directions. Only members that are valid in another set of instances belong here;
    // lists of Instance pointers have to go through slot numbers instead.
    to.nextSerial_ = from.nextSerial_;
    to.frameCount_ = from.frameCount_;
    to.current_ = from.current_;
    to.roomW_ = from.roomW_;
    to.roomH_ = from.roomH_;
    to.background_ = from.background_;
    to.view_ = from.view_;
    to.guiW_ = from.guiW_;
    to.guiH_ = from.guiH_;
    to.pending_ = from.pending_;
    to.paused_ = from.paused_;
    to.ended_ = from.ended_;
    to.input_ = from.input_;
    to.random_ = from.random_;
    to.effectRandom_ = from.effectRandom_;
    to.hovered_ = from.hovered_;
    to.sparks_ = from.sparks_;
    to.alwaysLeft_ = from.alwaysLeft_;
    to.stillReactors_ = from.stillReactors_;
    to.stillReach_ = from.stillReach_;
    to.lineView_ = from.lineView_;
    to.dueStamp_ = from.dueStamp_;
    to.stepPhases_ = from.stepPhases_;
    to.asleepReach_ = from.asleepReach_;
    to.aliveCount_ = from.aliveCount_;
    to.deadListed_ = from.deadListed_;
}

// The two calls at the top change the world's bookkeeping before anything is copied, which is why
// the world is not const.
Snapshot Snapshot::take(World& world) {
    WorldImpl& w = implOf(world);
    // Instances destroyed since the last frame leave the frame's lists now, as the next frame
    // would do first; the dead stay in their slots and the room-long lists until the world
    // frees them, here as there.
    w.reclaim();
    w.catchUpAll();  // what it holds of each instance is what every frame's Steps leave
    Snapshot s;
    s.kinds_ = &w.kinds_;
    s.roomCount_ = w.rooms_.size();
    s.slots_.resize(w.slots_.size());
    // An empty slot still records its generation, so slot numbers and generations in the restored
    // world match the saved ones exactly.
    for (std::size_t i = 0; i < w.slots_.size(); ++i) {
        s.slots_[i].generation = w.slots_[i].generation;
        if (const Instance* inst = w.slots_[i].inst.get()) s.slots_[i].copy = copyOf(w.kinds_, *inst);
    }
    s.freeSlots_ = w.freeSlots_;
    // Pointers would dangle after a restore, which builds new instances, so each list is stored as
    // slot numbers in the same order. For a list of instances in slots 4, 0, 7 the snapshot keeps
    // 4, 0, 7.
    auto slots = [](const auto& list, std::vector<std::uint32_t>& out) {
        out.clear();
        out.reserve(list.size());
        for (const Instance* i : list) out.push_back(i->handle_.slot);
    };
    // Keeps the depth stored in the draw entry instead of rereading it from the instance, so the
    // entry comes back just as it was filed.
    auto drawn = [](const auto& list, std::vector<Drawn>& out) {
        out.clear();
        out.reserve(list.size());
        for (const auto& e : list) out.push_back({e.inst->handle_.slot, e.depth});
    };
    slots(w.order_, s.order_);
    slots(w.active_, s.active_);
    slots(w.touched_, s.touched_);
    slots(w.alwaysJoining_, s.alwaysJoining_);
    slots(w.guiJoining_, s.guiJoining_);
    slots(w.standingReactors_, s.standingReactors_);
    drawn(w.always_, s.always_);
    drawn(w.guiList_, s.guiList_);
    s.reactorColumns_.resize(w.reactorColumns_.size());
    for (std::size_t c = 0; c < w.reactorColumns_.size(); ++c) slots(w.reactorColumns_[c], s.reactorColumns_[c]);
    copyFields(s, w);
    s.follow_ = w.camera_.follow_;
    s.leftEdge_ = w.camera_.leftEdge_;
    s.held_ = w.camera_.held_;
    s.stop_ = w.camera_.stop_;
    if (w.game_) s.game_ = w.game_->saveState();
    return s;
}

// The checks for the same kinds and the same number of rooms come before any change, so a refused
// snapshot leaves the world as it was. After that the world is emptied, the slots are refilled and
// the lists are rebuilt from them.
void Snapshot::restore(World& world) const {
    WorldImpl& w = implOf(world);
    if (kinds_ != &w.kinds_) throw KindError("a snapshot can only be restored into a world of the same kinds");
    if (roomCount_ != w.rooms_.size()) throw KindError("a snapshot can only be restored into a world of the same rooms");
    // A room read from its file is read again where the world does not hold it (its paths).
    if (current_ >= 0 && current_ < static_cast<int>(w.rooms_.size())) w.holdContentsOf(current_);

    // The world's own instances go without their Destroy handlers, as when a room is left.
    w.order_.clear();
    for (auto& list : w.byKind_) list.clear();
    w.freezable_.clear();
    w.inputReaders_.clear();
    for (auto& list : w.phased_) list.clear();
    w.dirty_.clear();
    w.active_.clear();
    w.touched_.clear();
    w.always_.clear();
    w.alwaysJoining_.clear();
    w.guiList_.clear();
    w.guiJoining_.clear();
    w.standingReactors_.clear();
    w.due_.clear();
    w.overlapVisits_.clear();
    w.overlapExtra_.clear();
    w.stillScratch_.clear();
    w.contacts_.clear();
    w.scratch_.clear();
    w.band_.clear();
    w.bandVersions_.clear();
    // Starts at 0 and ends at -1, an empty range of columns, to go with the emptied band_.
    w.bandC0_ = 0;
    w.bandC1_ = -1;
    // The slots own the instances, so they are cleared after the lists that point into them.
    w.slots_.clear();

    w.roomW_ = roomW_;
    w.roomH_ = roomH_;
    // The grid and both still indexes are set up for the restored room's size before the loop
    // below files instances in them.
    w.grid_ = std::make_unique<SpatialGrid>(roomW_, roomH_);
    w.stillIndex_->reset(roomW_);
    w.asleep_->reset(roomW_);
    w.dueAsleep_.clear();
    w.dozedSinceWake_ = true;
    // All slots are filled before the first lookup: the lists refer to slots in any order, and
    // at() needs the instance to be there.
    w.slots_.resize(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        w.slots_[i].generation = slots_[i].generation;
        if (slots_[i].copy) w.slots_[i].inst = copyOf(w.kinds_, *slots_[i].copy);
    }
    w.freeSlots_ = freeSlots_;
    auto at = [&w](std::uint32_t slot) { return w.slots_[slot].inst.get(); };
    // The room-long lists, rebuilt in creation order as instances are created; the still
    // pictures and the kinds stepped where the view passes filed by column again.
    for (std::uint32_t slot : order_) {
        Instance* inst = at(slot);
        // A clone must point to the world it now lives in.
        inst->world_ = &w.self_;
        const KindId kind = inst->kind_;
        w.order_.push_back(inst);
        if (w.freezes_[kind]) w.freezable_.push_back(inst);
        if (w.readsInput_[kind]) w.inputReaders_.push_back(inst);
        if (w.phase_[kind] != Phase::Step && w.steps_[kind])
            w.phased_[static_cast<std::size_t>(w.phase_[kind])].push_back(inst);
        // An instance is listed under its own kind and under each ancestor, so a search by a
        // parent kind finds it too.
        for (KindId k = kind; k != kNoKind; k = w.kinds_.info(k).parent) w.byKind_[k].push_back(inst);
        w.markDirty(*inst);
        // In the copy, chunk_ still tells whether the instance was filed when the snapshot was
        // taken. add works out the column anew and overwrites it. Dozing instances go to asleep_,
        // the others to stillIndex_.
        if (hot(inst).alive_ && hot(inst).still_ && cold(inst).chunk_ >= 0) (hot(inst).dozing_ ? w.asleep_ : w.stillIndex_)->add(inst);
    }
    // The frame's lists, each in its own order.
    auto list = [&at](const std::vector<std::uint32_t>& from, std::vector<Instance*>& to) {
        to.reserve(from.size());
        for (std::uint32_t slot : from) to.push_back(at(slot));
    };
    auto drawn = [&at](const std::vector<Drawn>& from, std::vector<WorldImpl::DrawEntry>& to) {
        to.reserve(from.size());
        for (const Drawn& d : from) to.push_back({at(d.slot), d.depth});
    };
    list(active_, w.active_);
    list(touched_, w.touched_);
    list(alwaysJoining_, w.alwaysJoining_);
    list(guiJoining_, w.guiJoining_);
    list(standingReactors_, w.standingReactors_);
    drawn(always_, w.always_);
    drawn(guiList_, w.guiList_);
    w.reactorColumns_.assign(reactorColumns_.size(), {});
    for (std::size_t c = 0; c < reactorColumns_.size(); ++c) list(reactorColumns_[c], w.reactorColumns_[c]);
    w.anyDead_ = false;
    w.queryStamp_ = 0;

    // Copied after the rebuilding, so that the saved values stand whatever the steps above did to
    // these fields.
    copyFields(w, *this);
    w.camera_.follow_ = follow_;
    w.camera_.leftEdge_ = leftEdge_;
    w.camera_.held_ = held_;
    w.camera_.stop_ = stop_;
    if (w.game_) w.game_->restoreState(game_);
}

namespace {

// Feeds values into one running number, so the order of the add calls is part of the result.
// Doubles go in by their bits, without tolerance: the smallest difference in a position changes
// the input.
class Hasher {
public:
    void add(std::uint64_t v) {
        // FNV-1a over the eight bytes, then a final mix keeps nearby values apart.
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (i * 8)) & 0xFF;
            h_ *= 1099511628211ULL;
        }
    }
    void add(double d) {
        if (d == 0) d = 0;  // -0 and 0 are the same place
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        add(bits);
    }
    void add(bool b) { add(static_cast<std::uint64_t>(b ? 1 : 0)); }
    // Sign-extended to 64 bits, so that negative values such as the -1 of an unset index have one
    // fixed form.
    void add(int i) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(i))); }
    void add(const std::string& s) {
        for (unsigned char c : s) {
            h_ ^= c;
            h_ *= 1099511628211ULL;
        }
        // The length closes each text, so "ab" then "c" and "a" then "bc" feed different
        // sequences.
        add(static_cast<std::uint64_t>(s.size()));
    }
    std::uint64_t value() const {
        std::uint64_t z = h_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t h_ = 1469598103934665603ULL;
};

}  // namespace

// Covers the room, camera, pause state, pending change, random_, held keys and the living
// instances in creation order. effectRandom_ and sparks_ are not fed in, so worlds that differ
// only there hash alike.
std::uint64_t Snapshot::hash(const Context& world) {
    const WorldImpl& w = implOf(world);
    static_assert(std::is_trivially_copyable_v<Random>);
    w.catchUpAll();
    Hasher h;
    h.add(w.current_);
    h.add(w.view_.x);
    h.add(w.view_.y);
    h.add(w.camera_.leftEdge_);
    h.add(static_cast<int>(w.camera_.follow_));
    h.add(w.camera_.held_);
    // An absent stop is fed in as -1e300, which keeps it apart from a stop at 0.
    h.add(w.camera_.stop_.value_or(-1e300));
    h.add(w.paused_);
    h.add(static_cast<int>(w.pending_.type));
    h.add(w.pending_.room);
    // The generator is read as raw 64-bit words, which is why it has to be trivially copyable.
    std::uint64_t rnd[sizeof(Random) / sizeof(std::uint64_t)];
    std::memcpy(rnd, &w.random_, sizeof rnd);
    for (std::uint64_t r : rnd) h.add(r);
    for (int k = 0; k < Input::kKeyCount; ++k) h.add(w.input_.held(k));
    for (const Instance* i : w.order_) {
        if (!hot(i).alive_) continue;
        h.add(static_cast<int>(i->kind_));
        h.add(i->x.value());
        h.add(i->y.value());
        h.add(i->hspeed);
        h.add(i->vspeed);
        h.add(i->gravity);
        h.add(i->frame);
        h.add(i->animSpeed);
        h.add(i->alpha);
        h.add(i->visible);
        h.add(i->solid);
        h.add(i->depth);
        h.add(i->sprite_.index);
        h.add(i->mask_.index);
        h.add(i->xscale_);
        h.add(i->yscale_);
        h.add(i->imageAngle_);
        // Registered fields are taken from the instance's own kind first and then from each
        // ancestor, so inherited fields count as well.
        for (KindId k = i->kind_; k != kNoKind; k = w.kinds_.info(k).parent)
            for (const auto& [name, field] : w.kinds_.info(k).fields) {
                if (field.type == FieldType::Array) {
                    for (double d : field.getArray(*i)) h.add(d);
                    continue;
                }
                const Value v = field.get(*i);
                if (const double* d = std::get_if<double>(&v)) h.add(*d);
                else h.add(std::get<std::string>(v));
            }
    }
    return h.value();
}

}  // namespace rt
