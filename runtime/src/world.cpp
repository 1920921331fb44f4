#include "runtime/world.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "collision.hpp"

namespace rt {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kSparkLife = 18;  // frames a spark lives
constexpr int kSparksPerBurst = 10;
}  // namespace

Context::Context(const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed)
    : kinds_(kinds), assets_(assets), services_(services), random_(seed), effectRandom_(seed ^ 0x5eed5eedULL) {
    byKind_.resize(kinds_.size());
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        const KindInfo& info = kinds_.info(static_cast<KindId>(k));
        reacts_.push_back(info.partners.any());
        steps_.push_back(info.hasStep);
        draws_.push_back(info.hasDraw);
        drawsGui_.push_back(info.hasDrawGui);
        freezes_.push_back(info.freezes);
        phase_.push_back(info.phase);
    }
    grid_ = std::make_unique<SpatialGrid>(1, 1);
}

Context::~Context() {
    // Handlers are not run when the world goes away; instances are simply freed.
    for (auto& s : slots_) s.inst.reset();
}

World::World(const KindRegistry& kinds, const Manifest& assets, Services services, std::uint64_t seed)
    : Context(kinds, assets, services, seed) {}

World::~World() = default;

// ---- rooms ------------------------------------------------------------------------------

void World::setRooms(std::vector<RoomDef> rooms) { rooms_ = std::move(rooms); }

int Context::roomIndex(const std::string& name) const {
    for (std::size_t i = 0; i < rooms_.size(); ++i)
        if (rooms_[i].name == name) return static_cast<int>(i);
    return -1;
}

void World::start() {
    if (rooms_.empty()) throw KindError("the game has no rooms");
    enterRoom(0, false);
}

void World::startIn(const std::string& roomName) {
    int i = roomIndex(roomName);
    if (i < 0) throw KindError("unknown room \"" + roomName + "\"");
    enterRoom(i, false);
}

void Context::setRoomSize(int w, int h) {
    roomW_ = std::max(1, w);
    roomH_ = std::max(1, h);
    // Re-file everything in a grid of the new size.
    grid_ = std::make_unique<SpatialGrid>(roomW_, roomH_);
    for (Instance* i : order_) {
        i->inGrid_ = false;
        markDirty(*i);
    }
}

void Context::gotoNextRoom() {
    if (current_ + 1 >= static_cast<int>(rooms_.size())) {
        pending_ = {Pending::End, -1};
        return;
    }
    pending_ = {Pending::Goto, current_ + 1};
}

void Context::gotoRoom(const std::string& name) {
    int i = roomIndex(name);
    if (i < 0) throw KindError("unknown room \"" + name + "\"");
    pending_ = {Pending::Goto, i};
}

void Context::restartRoom() { pending_ = {Pending::Restart, current_}; }
void Context::restartGame() { pending_ = {Pending::RestartGame, 0}; }
void Context::endGame() { pending_ = {Pending::End, -1}; }

void Context::clearInstances(bool keepPersistent) {
    for (Instance* i : order_) {
        if (!i->alive_) continue;
        if (keepPersistent && i->persistent) continue;
        // Leaving a room ends its instances without their Destroy handler.
        i->alive_ = false;
        if (i->inGrid_) grid_->remove(i, i->cellX0_, i->cellY0_, i->cellX1_, i->cellY1_);
        i->inGrid_ = false;
        anyDead_ = true;
    }
    reclaim();
}

void Context::enterRoom(int index, bool restartingGame) {
    clearInstances(!restartingGame);
    if (restartingGame && game_) game_->gameRestarted(*this);
    current_ = index;
    const RoomDef& r = rooms_.at(static_cast<std::size_t>(index));
    background_ = r.background;
    view_ = View{r.viewX, r.viewY, static_cast<double>(r.viewWidth), static_cast<double>(r.viewHeight)};
    camera_.reset();
    paused_ = false;
    if (game_) game_->roomEntered(*this);
    guiW_ = r.viewWidth;
    guiH_ = r.viewHeight;
    setRoomSize(r.width, r.height);
    for (const PlacedInstance& p : r.instances) {
        KindId k = kinds_.find(p.kind);
        if (k == kNoKind) throw KindError(p.where + ": unknown kind \"" + p.kind + "\"");
        Instance* inst = create(k, p.x, p.y);
        if (inst && inst->alive_) applyCreationData(*inst, p);
    }
    if (game_) game_->roomSetup(*this);
}

void Context::applyCreationData(Instance& inst, const PlacedInstance& p) {
    for (const auto& [name, value] : p.creationData) {
        const FieldAccess* fa = kinds_.field(inst.kind_, name);
        if (!fa) throw KindError(p.where + ": kind \"" + p.kind + "\" has no field \"" + name + "\"");
        std::string err = fa->set(inst, value, *this);
        if (!err.empty()) throw KindError(p.where + ": field \"" + name + "\": " + err);
    }
}

// ---- instances --------------------------------------------------------------------------

Instance* Context::adopt(std::unique_ptr<Instance> owned, KindId kind, double px, double py) {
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
    inst->world_ = this;
    inst->kind_ = kind;
    inst->handle_ = Handle{slot, slots_[slot].generation};
    inst->serial_ = nextSerial_++;
    inst->alive_ = true;
    inst->persistent = kinds_.info(kind).persistent;
    inst->x = px;
    inst->y = py;
    inst->xstart = inst->xprevious = px;
    inst->ystart = inst->yprevious = py;
    inst->refreshMask();
    if (inst->sprite_.valid()) {  // set before the instance joined the world
        SpriteId early = inst->sprite_;
        inst->sprite_ = SpriteId{};
        inst->setSprite(early);
    }
    const std::string& spr = kinds_.info(kind).defaultSprite;
    if (!spr.empty()) inst->setSprite(assets_.sprite(spr));
    order_.push_back(inst);
    if (reacts_[kind]) reactors_.push_back(inst);
    if (freezes_[kind]) freezable_.push_back(inst);
    if (phase_[kind] != Phase::Step && steps_[kind]) phased_[static_cast<std::size_t>(phase_[kind])].push_back(inst);
    drawListStale_ = true;
    if (byKind_.size() < kinds_.size()) byKind_.resize(kinds_.size());
    for (KindId k = kind; k != kNoKind; k = kinds_.info(k).parent) byKind_[k].push_back(inst);
    markDirty(*inst);
    return inst;
}

Instance* Context::create(KindId kind, double px, double py) {
    if (kind == kNoKind || kind >= kinds_.size()) throw KindError("create: unknown kind");
    Instance* inst = adopt(kinds_.create(kind), kind, px, py);
    inst->create();
    return inst;
}

void Context::destroy(Instance& inst) {
    if (!inst.alive_ || inst.world_ != this) return;
    inst.alive_ = false;
    anyDead_ = true;
    if (inst.inGrid_) grid_->remove(&inst, inst.cellX0_, inst.cellY0_, inst.cellX1_, inst.cellY1_);
    inst.inGrid_ = false;
    inst.destroy();
}

Instance* Context::get(Handle h) const {
    if (h.slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.slot];
    if (s.generation != h.generation || !s.inst || !s.inst->alive_) return nullptr;
    return s.inst.get();
}

Instance* Context::first(KindId kind) const {
    if (kind == kNoKind || kind >= byKind_.size()) return nullptr;
    for (Instance* i : byKind_[kind])
        if (i->alive_) return i;
    return nullptr;
}

std::size_t Context::count(KindId kind) const {
    if (kind == kNoKind || kind >= byKind_.size()) return 0;
    std::size_t n = 0;
    for (Instance* i : byKind_[kind]) n += i->alive_ ? 1 : 0;
    return n;
}

void Context::each(KindId kind, const std::function<void(Instance&)>& f) {
    if (kind == kNoKind || kind >= byKind_.size()) return;
    // Index-based: the list may grow while we walk it, and new instances are not visited.
    std::size_t n = byKind_[kind].size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = byKind_[kind][idx];
        if (i->alive_) f(*i);
    }
}

void Context::eachInstance(const std::function<void(Instance&)>& f) {
    std::size_t n = order_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = order_[idx];
        if (i->alive_) f(*i);
    }
}

// ---- the pause and the freezes ----------------------------------------------------------

void Context::freezeAll(Freeze why) {
    std::size_t n = freezable_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = freezable_[idx];
        if (i->alive_) i->freeze(why);
    }
}

void Context::pause() {
    if (paused_) return;
    freezeAll(Freeze::Pause);
    paused_ = true;
}

void Context::resume() {
    if (!paused_) return;
    std::size_t n = freezable_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = freezable_[idx];
        if (i->alive_) i->unfreeze();
    }
    paused_ = false;
}

void Context::freezeForDeath() { freezeAll(Freeze::Death); }

std::size_t Context::instanceCount() const {
    std::size_t n = 0;
    for (Instance* i : order_) n += i->alive_ ? 1 : 0;
    return n;
}

void Context::markDirty(Instance& inst) {
    inst.shapeValid_ = false;
    if (!inst.alive_ || inst.dirty_) return;
    inst.dirty_ = true;
    dirty_.push_back(&inst);
}

void Context::reclaim() {
    if (!anyDead_) return;
    anyDead_ = false;
    drawListStale_ = true;
    auto dead = [](Instance* i) { return !i->alive_; };
    for (auto& list : byKind_) list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
    dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(), dead), dirty_.end());
    reactors_.erase(std::remove_if(reactors_.begin(), reactors_.end(), dead), reactors_.end());
    freezable_.erase(std::remove_if(freezable_.begin(), freezable_.end(), dead), freezable_.end());
    for (auto& list : phased_) list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
    std::vector<Instance*> keep;
    keep.reserve(order_.size());
    for (Instance* i : order_) {
        if (i->alive_) {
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

void Context::flushDirty() const {
    if (dirty_.empty()) return;
    // Files every instance whose mask moved since the last query. Cheap: only movers.
    for (Instance* i : dirty_) {
        if (!i->dirty_) continue;
        i->dirty_ = false;
        if (!i->alive_) continue;
        if (!i->hasMask()) {
            if (i->inGrid_) grid_->remove(i, i->cellX0_, i->cellY0_, i->cellX1_, i->cellY1_);
            i->inGrid_ = false;
            continue;
        }
        const Shape& s = i->shape();
        if (s.aabb.empty()) {
            if (i->inGrid_) grid_->remove(i, i->cellX0_, i->cellY0_, i->cellX1_, i->cellY1_);
            i->inGrid_ = false;
            continue;
        }
        grid_->update(i, s.aabb, i->cellX0_, i->cellY0_, i->cellX1_, i->cellY1_, i->inGrid_);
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

template <class F>
void Context::forCandidates(const Box& box, F&& f) const {
    flushDirty();
    if (++queryStamp_ == 0) {
        for (Instance* i : order_) i->queryStamp_ = 0;
        queryStamp_ = 1;
    }
    int cx0, cy0, cx1, cy1;
    grid_->cellRange(box, cx0, cy0, cx1, cy1, SpatialGrid::kQueryPad);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
            grid_->forEachIn(cx, cy, [&](Instance* i) {
                if (i->queryStamp_ == queryStamp_) return;
                i->queryStamp_ = queryStamp_;
                f(i);
            });
}

Instance* Context::firstOverlap(const Shape& s, KindId kind, const Instance* self) const {
    if (s.aabb.empty()) return nullptr;
    Instance* best = nullptr;
    forCandidates(s.aabb, [&](Instance* i) {
        if (i == self || !i->alive_) return;
        if (kind != kNoKind && !kinds_.isA(i->kind_, kind)) return;
        if (best && i->serial_ > best->serial_) return;
        if (touches(s, *i)) best = i;
    });
    return best;
}

bool Context::anyOverlap(const Shape& s, KindId kind, const Instance* self) const {
    return firstOverlap(s, kind, self) != nullptr;
}

void Context::allOverlaps(const Shape& s, KindId kind, const Instance* self, std::vector<Instance*>& out) const {
    out.clear();
    if (s.aabb.empty()) return;
    forCandidates(s.aabb, [&](Instance* i) {
        if (i == self || !i->alive_) return;
        if (kind != kNoKind && !kinds_.isA(i->kind_, kind)) return;
        if (touches(s, *i)) out.push_back(i);
    });
    std::sort(out.begin(), out.end(), [](Instance* a, Instance* b) { return a->serial_ < b->serial_; });
}

Instance* Context::instanceAt(KindId kind, double px, double py) const {
    Instance* best = nullptr;
    forCandidates(Box{px, py, px + 1e-9, py + 1e-9}, [&](Instance* i) {
        if (!i->alive_) return;
        if (kind != kNoKind && !kinds_.isA(i->kind_, kind)) return;
        if (best && i->serial_ > best->serial_) return;
        if (shapeContains(i->shape(), px, py)) best = i;
    });
    return best;
}

bool Context::solidAt(const Shape& s, const Instance* self) const {
    if (s.aabb.empty()) return false;
    bool found = false;
    forCandidates(s.aabb, [&](Instance* i) {
        if (found || i == self || !i->alive_ || !i->solid) return;
        if (touches(s, *i)) found = true;
    });
    return found;
}

const Path* Context::path(const std::string& name) const {
    if (current_ < 0) return nullptr;
    for (const Path& p : room().paths)
        if (p.name() == name) return &p;
    return nullptr;
}

void Context::setGuiSize(double w, double h) {
    guiW_ = w > 0 ? w : view_.w;
    guiH_ = h > 0 ? h : view_.h;
    input_.setLayerSize(guiW_, guiH_);
}

void World::setFocus(bool focused) {
    windowFocused_ = focused;
    applyFocus();
}

void World::applyFocus() {
    const bool focused = windowFocused_ && !covered_;
    if (focused == input_.focused()) return;
    if (focused)
        input_.regainFocus();
    else
        input_.loseFocus();
    if (services_.audio) services_.audio->suspend(!focused);
}

// ---- the frame --------------------------------------------------------------------------

void World::frame(Renderer& renderer) {
    update();
    draw(renderer);
    finishFrame();
}

void World::dispatchPointer() {
    // Pointer coordinates arrive in the screen-space layer; instances live in the room.
    auto toRoom = [this](double gx, double gy, double& rx, double& ry) {
        rx = view_.x + gx * (guiW_ > 0 ? view_.w / guiW_ : 1);
        ry = view_.y + gy * (guiH_ > 0 ? view_.h / guiH_ : 1);
    };
    auto under = [this](double rx, double ry, std::vector<Instance*>& out) {
        out.clear();
        forCandidates(Box{rx, ry, rx + 1e-9, ry + 1e-9}, [&](Instance* i) {
            if (i->alive_ && shapeContains(i->shape(), rx, ry)) out.push_back(i);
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

void World::update() {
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

    runPhase(Phase::BeforeStep);
    // Step: every instance alive at the start of the phase, in creation order.
    // xprevious / yprevious: where the instance stood when the Step phase reached it.
    std::size_t n = order_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = order_[idx];
        if (!i->alive_) continue;
        i->xprevious = i->x;
        i->yprevious = i->y;
        if (steps_[i->kind_] && phase_[i->kind_] == Phase::Step) i->step();
    }
    automaticMotion();
    runPhase(Phase::AfterMotion);
    overlapPhase();
    camera_.update();
    runPhase(Phase::BeforeDraw);
    stepSparks();
}

void World::runPhase(Phase p) {
    std::vector<Instance*>& list = phased_[static_cast<std::size_t>(p)];
    std::size_t n = list.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = list[idx];
        if (i->alive_) i->step();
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
    View& v = world_.view_;
    // The edge reached last frame holds the view; a view moved further on raises it.
    if (v.x > leftEdge_)
        leftEdge_ = v.x;
    else
        v.x = leftEdge_;
    if (const Instance* target = world_.first(follow_); target && target->x > v.x + v.w / 2) v.x = target->x - v.w / 2;
    if (stop_ && v.x >= *stop_) v.x = *stop_;
    // The camera stops at the room's right end: nothing lies beyond it.
    const double roomW = world_.roomWidth();
    if (roomW > v.w && v.x > roomW - v.w) v.x = roomW - v.w;
}

void World::automaticMotion() {
    std::size_t n = order_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* i = order_[idx];
        if (!i->alive_) continue;
        if (i->gravity != 0) i->vspeed += i->gravity;
        if (i->hspeed != 0) i->x += i->hspeed;
        if (i->vspeed != 0) i->y += i->vspeed;
        if (i->animSpeed != 0 && i->spriteFrames_ > 1) {
            int frames = i->spriteFrames_;
            i->frame += i->animSpeed;
            if (frames > 0) {
                if (i->frame >= frames) i->frame -= frames * std::floor(i->frame / frames);
                if (i->frame < 0) i->frame += frames * std::ceil(-i->frame / frames);
            }
        }
    }
}

void World::overlapPhase() {
    std::vector<Contact>& contacts = contacts_;
    contacts.clear();
    // Only instances with overlap handlers look for partners (in creation order).
    std::size_t n = reactors_.size();
    for (std::size_t idx = 0; idx < n; ++idx) {
        Instance* a = reactors_[idx];
        if (!a->alive_ || !a->hasMask()) continue;
        const KindSet& partners = kinds_.info(a->kind_).partners;
        allOverlaps(a->shape(), kNoKind, a, scratch_);
        for (Instance* b : scratch_)
            if ((kinds_.info(b->kind_).ancestry & partners).any()) contacts.push_back({a->handle_, b});
    }
    // Every contact found above gets its handler, even when the partner has destroyed
    // itself in the meantime (its memory lives until the end of the frame).
    for (const Contact& c : contacts) {
        Instance* self = get(c.self);
        if (self) self->onOverlap(*c.other);
    }
}

// ---- drawing ----------------------------------------------------------------------------

void World::draw(Renderer& renderer) {
    renderer_ = &renderer;
    renderer.begin(static_cast<int>(std::lround(view_.w)), static_cast<int>(std::lround(view_.h)), background_);
    // Larger depth is further back; equal depths draw in creation order.
    bool resort = drawListStale_;
    if (drawListStale_) {
        drawList_.clear();
        for (Instance* i : order_)
            if (i->alive_) drawList_.push_back({i, i->depth});
        drawListStale_ = false;
    } else {
        for (DrawEntry& e : drawList_)
            if (e.inst->depth != e.depth) {
                e.depth = e.inst->depth;
                resort = true;
            }
    }
    if (resort) {
        std::sort(drawList_.begin(), drawList_.end(), [](const DrawEntry& a, const DrawEntry& b) {
            return a.depth != b.depth ? a.depth > b.depth : a.inst->serial_ < b.inst->serial_;
        });
        guiList_.clear();
        for (const DrawEntry& e : drawList_)
            if (drawsGui_[e.inst->kind_]) guiList_.push_back(e.inst);
    }
    // Instances destroyed while drawing keep their memory until the frame ends, so the
    // list can hold plain pointers; the alive check skips them.
    inGui_ = false;
    drawSparks(renderer, false);
    for (const DrawEntry& e : drawList_) {
        Instance* i = e.inst;
        if (!i->alive_ || !i->visible) continue;
        if (draws_[i->kind_]) i->draw();
        else drawSelf(*i);  // the default draw, without the virtual call
    }
    drawSparks(renderer, true);
    inGui_ = true;
    for (Instance* i : guiList_)
        if (i->alive_ && i->visible) i->drawGui();
    inGui_ = false;
    if (overlay_) overlay_->draw(renderer, OverlayView{view_.w, view_.h, guiW_, guiH_});
    renderer.end();
    renderer_ = nullptr;
}

void World::finishFrame() {
    switch (pending_.type) {
        case Pending::None:
            break;
        case Pending::Goto:
        case Pending::Restart: {
            int r = pending_.room;
            pending_ = {};
            enterRoom(r, false);
            break;
        }
        case Pending::RestartGame:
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

void Context::toView(double px, double py, double xs, double ys, double& vx, double& vy, double& vxs,
                   double& vys) const {
    // Room coordinates go through the camera; the screen-space layer is scaled onto the view.
    if (inGui_) {
        vx = px * guiScaleX();
        vy = py * guiScaleY();
        vxs = xs * guiScaleX();
        vys = ys * guiScaleY();
    } else {
        vx = px - view_.x;
        vy = py - view_.y;
        vxs = xs;
        vys = ys;
    }
}

void Context::drawSprite(SpriteId s, double frameIndex, double px, double py, double xscale, double yscale,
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

void Context::drawSelf(const Instance& inst) {
    if (inst.spriteFrames_ == 0 || !renderer_) return;  // no sprite
    if (!inGui_) {
        // Skip pictures wholly outside the view (a generous circle around the origin).
        double reach = inst.drawReach_;
        if (inst.x + reach < view_.x || inst.x - reach > view_.x + view_.w || inst.y + reach < view_.y ||
            inst.y - reach > view_.y + view_.h)
            return;
    }
    drawSprite(inst.sprite(), inst.frame, inst.x, inst.y, inst.xscale(), inst.yscale(), inst.imageAngle(), inst.blend,
               inst.alpha);
}

void Context::drawRect(double x1, double y1, double x2, double y2, Colour colour, double alpha, bool outline) {
    if (!renderer_) return;
    // A box is its two corners, each mapped like a picture's origin.
    Box b;
    double sx, sy;
    toView(std::min(x1, x2), std::min(y1, y2), 1, 1, b.left, b.top, sx, sy);
    toView(std::max(x1, x2), std::max(y1, y2), 1, 1, b.right, b.bottom, sx, sy);
    renderer_->rect(b, colour, alpha, outline);
}

void Context::drawText(double px, double py, const std::string& text, const TextStyle& style) {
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

void Context::sparkBurst(double px, double py, double size, Colour colour, bool above) {
    // A ring of sparks flying out and fading; size scales their reach.
    double reach = std::max(1.0, size) * 6.0;
    for (int k = 0; k < kSparksPerBurst; ++k) {
        double a = (k + effectRandom_.real(0, 0.6)) * 2 * kPi / kSparksPerBurst;
        double sp = reach / kSparkLife * effectRandom_.real(0.6, 1.4);
        sparks_.push_back({px, py, std::cos(a) * sp, std::sin(a) * sp, kSparkLife, kSparkLife,
                           std::max(2.0, size * 0.8), colour, above});
    }
}

void World::stepSparks() {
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

void World::drawSparks(Renderer& r, bool above) {
    for (const Spark& s : sparks_) {
        if (s.above != above) continue;
        double t = static_cast<double>(s.life) / s.maxLife;
        double half = s.size * (0.4 + 0.6 * t) / 2;
        Box b{s.x - half - view_.x, s.y - half - view_.y, s.x + half - view_.x, s.y + half - view_.y};
        r.rect(b, s.colour, t, false);
    }
}

}  // namespace rt
