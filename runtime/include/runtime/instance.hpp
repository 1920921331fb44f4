// The base of every kind: built-in fields, handlers, and the queries an instance makes
// about the room around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "runtime/types.hpp"

namespace rt {

class Instance;
class Context;
class World;

namespace detail {
// Room inside an instance for what the world keeps of it, laid out where the frame reads it.
template <std::size_t Size>
struct alignas(8) Room {
    unsigned char bytes[Size];
};
}  // namespace detail

// A reference to an instance that survives its destruction: get() then gives nullptr.
struct Handle {
    std::uint32_t slot = 0xFFFFFFFF;
    std::uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    bool empty() const { return slot == 0xFFFFFFFF; }
};

// What the world hands out for an instance (Context::first, get, create, the queries): a
// view good for the handler it is handed out in. It can be neither copied, moved nor
// assigned, so a kind cannot keep it in a member or carry it into a later frame: it keeps
// the instance's Handle and gets it again.
template <class T>
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref(Ref&&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref& operator=(Ref&&) = delete;
    // Nor can it be made on the heap or pointed at.
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;
    Ref* operator&() = delete;
    const Ref* operator&() const = delete;
    // Nothing: what a query that finds nothing hands out.
    Ref(std::nullptr_t) : p_(nullptr) {}

    explicit operator bool() const { return p_ != nullptr; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    // The handle of what it views; empty when it views nothing.
    Handle handle() const;
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }
    // Whether it views the instance at p (the host's pointers compare with it).
    bool operator==(const Instance* p) const { return static_cast<const Instance*>(p_) == p; }
    // Whether it views this very instance.
    bool is(const Instance& i) const;
    // The same instance viewed as U, a class the caller knows it to be (as static_cast does).
    template <class U>
    Ref<U> as() const {
        return Ref<U>(static_cast<U*>(p_));
    }

private:
    friend class Context;
    friend class World;
    friend class Instance;
    template <class>
    friend class Ref;
    explicit Ref(T* p) : p_(p) {}
    T* const p_;
};

// A position coordinate. Writing it tells the world that the instance's mask moved, so the
// broad phase stays exact without a scan of every instance.
class Coord {
public:
    explicit Coord(Instance* owner) : owner_(owner) {}
    Coord(const Coord&) = delete;
    operator double() const { return v_; }
    Coord& operator=(double v);
    Coord& operator=(const Coord& o) { return *this = o.v_; }
    Coord& operator+=(double d) { return *this = v_ + d; }
    Coord& operator-=(double d) { return *this = v_ - d; }
    double value() const { return v_; }

private:
    friend class Instance;  // a snapshot's copy takes the value without telling the world
    double v_ = 0;
    Instance* owner_;
};

// A mask placed in the room: an axis-aligned box, or a rotated one given by its corners.
struct Shape {
    Box aabb;  // bounding box (exact when not rotated)
    bool rotated = false;
    double cx[4], cy[4];  // corners, only when rotated
};

class Instance {
    friend class Context;
    friend class World;
    friend class WorldImpl;
    friend class Coord;
    friend class StillIndex;
    friend class Snapshot;
    friend struct InstanceBook;

    // Layout matters here: the frame's passes visit every instance, so what they read sits
    // together at the front, in cache lines of 64 bytes.
    //   line 1 (with the vtable pointer): liveness and the marks the passes test, kind,
    //     drawing order, motion
    //   line 2: the world, position (Step, motion and the drawing cull)
    //   line 3: what a query reads of a candidate: creation order, the reach of its picture
    //     and the mask's box
    // The world's bookkeeping (liveness, the broad phase's marks and cells, the cached mask,
    // where the frame keeps it) is the world's own: the header gives it room, not names
    // (runtime/src/instance_book.hpp).
    detail::Room<16> hot_;
    // Where in it the few things that kinds ask every frame are found, for the inline
    // accessors (alive(), bounds(), rotatedMask()); instance_book.hpp checks them.
    static constexpr std::size_t kAliveAt = 0, kShapeValidAt = 3, kMaskRotatedAt = 7, kBoundsAt = 8;

    KindId kind_ = kNoKind;

public:
    bool visible = true;
    bool solid = false;
    int depth = 0;  // larger depth draws further back
    double hspeed = 0, vspeed = 0;
    double gravity = 0;  // added to vspeed every frame by the automatic motion (downward)
    double animSpeed = 1;  // frames advanced per frame

private:
    Context* world_ = nullptr;

public:
    Coord x{this}, y{this};
    double xprevious = 0, yprevious = 0;
    double frame = 0;  // image index; drawn as floor(frame) modulo the sprite's frames

private:
    std::uint64_t serial_ = 0;
    detail::Room<40> reach_;
    SpriteId sprite_, mask_;
    double xscale_ = 1, yscale_ = 1, imageAngle_ = 0;

public:
    Instance();
    virtual ~Instance();
    Instance& operator=(const Instance&) = delete;
    // No pointer to an instance can be taken from a reference to it (a handler's partner, a
    // walk's instance, *ref): what a kind keeps of another instance is its Handle. The
    // runtime and the host use std::addressof.
    Instance* operator&() = delete;
    const Instance* operator&() const = delete;

    // ---- handlers (a kind overrides what it needs; the rest comes from its family) -------
    virtual void create() {}
    // Once it is set up as its creator wants it: for an instance a room places, right after
    // its creation data (and before the room's set-up); for one made by code, right after
    // Create. A kind that needs its creation data to set itself up does it here, not in its
    // first Step.
    virtual void setUp() {}
    virtual void step() {}
    virtual void draw();  // default: the instance's own sprite, if visible
    virtual void drawGui() {}
    virtual void destroy() {}
    // One entry point for every partner kind declared at registration.
    virtual void onOverlap(Instance& /*other*/) {}
    virtual void onPointerPressed() {}
    virtual void onPointerReleased() {}
    virtual void onPointerLeft() {}
    // Kinds registered with readsInput(): the frame's keys, right after the pointer handlers.
    virtual void onInput() {}
    // Kinds registered with freezes(): the pause or the death freeze, and the pause's end.
    virtual void freeze(Freeze /*why*/) {}
    virtual void unfreeze() {}
    // Kinds registered with stepsLikeAClock(): the Steps missed while it slept, run at once;
    // an override must leave exactly what `steps` Steps in a row leave.
    virtual void catchUp(std::uint64_t steps) {
        for (; steps > 0; --steps) step();
    }

    // ---- built-in fields (x, y, speeds, depth, ... stand at the top of the class) -----------
    double xstart = 0, ystart = 0;
    double alpha = 1;
    Colour blend = colours::white;
    bool persistent = false;  // lives across rooms (set from the kind, may be changed)

    SpriteId sprite() const { return sprite_; }
    void setSprite(SpriteId s);
    SpriteId mask() const { return mask_.valid() ? mask_ : sprite_; }
    void setMask(SpriteId s);  // a mask other than the sprite's; invalid = use the sprite
    double xscale() const { return xscale_; }
    double yscale() const { return yscale_; }
    void setScale(double sx, double sy);
    double imageAngle() const { return imageAngle_; }
    void setImageAngle(double degrees);
    int spriteWidth() const;  // of the current sprite, unscaled; 0 without one
    int spriteHeight() const;

    // Speed and direction, derived from hspeed and vspeed (degrees, counter-clockwise, y down).
    double speed() const;
    double direction() const;
    void setSpeed(double s);
    void setDirection(double degrees);
    void setMotion(double degrees, double s);
    // Sets the speeds so that the instance heads for (tx, ty) at speed s.
    void moveTowards(double tx, double ty, double s);

    // ---- identity -------------------------------------------------------------------------
    KindId kind() const { return kind_; }
    bool is(KindId family) const;
    template <class T>
    bool is() const;
    Handle handle() const { return handle_; }
    bool alive() const { return hot_.bytes[kAliveAt] != 0; }
    std::uint64_t serial() const { return serial_; }  // creation order within the run
    Context& world() const { return *world_; }

    // ---- queries, with this instance's mask moved to (px, py) ------------------------------
    bool overlaps(KindId kind, double px, double py) const;
    Ref<Instance> firstOverlap(KindId kind, double px, double py) const;
    bool placeFree(double px, double py) const;
    // Moves one pixel at a time (the last step may be shorter) up to dist in the direction,
    // stopping before it would overlap an instance of the kind (kNoKind: any instance).
    // A blocked step is shortened to end flush against the blocker. One call moves at most
    // kMaxContactMove pixels, so that no speed makes a frame slow.
    static constexpr double kMaxContactMove = 4096;
    void moveContact(double directionDeg, double dist, KindId kind = kNoKind);
    void destroySelf();

    // The mask as placed in the room at the current position, or at (px, py).
    const Shape& shape() const;
    const Box& bounds() const {
        if (hot_.bytes[kShapeValidAt] == 0) shape();
        return *reinterpret_cast<const Box*>(reach_.bytes + kBoundsAt);
    }
    bool rotatedMask() const { return hot_.bytes[kMaskRotatedAt] != 0; }
    Shape shapeAt(double px, double py) const;
    bool hasMask() const;

private:
    void boundsChanged();

    Handle handle_;
    // Where the frame keeps it: filed still or active, in which lists and columns, asleep or
    // not (see WorldImpl).
    detail::Room<264> book_;

protected:
    // A copy of every field, for snapshots (runtime/snapshot.hpp): it belongs to no world and
    // is filed nowhere until a restore places it. A kind's own members are copied as C++
    // copies them, so they refer to other instances by Handle, never by pointer.
    Instance(const Instance& other);
};

template <class T>
Handle Ref<T>::handle() const {
    return p_ ? p_->handle() : Handle{};
}

template <class T>
bool Ref<T>::is(const Instance& i) const {
    return static_cast<const Instance*>(p_) == std::addressof(i);
}

inline Coord& Coord::operator=(double v) {
    if (v != v_) {
        v_ = v;
        owner_->boundsChanged();
    }
    return *this;
}

}  // namespace rt
