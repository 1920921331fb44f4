// What the world keeps of each instance, in the room the instance gives it (Instance's
// hot_, reach_ and book_): kinds never see these names. Each part sits where the frame's
// passes read it beside the instance's own fields (see Instance's layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "runtime/instance.hpp"

namespace rt {

// Beside the kind and the speeds: what every pass tests first.
struct InstanceHot {
    bool alive_ = false;
    bool dirty_ = false;  // mask moved since the broad phase last saw it
    bool inGrid_ = false;
    bool shapeValid_ = false;
    // Asleep (a still instance whose Step is a clock, see KindBuilder::stepsLikeAClock): a
    // query that comes across it catches it up first.
    bool dozing_ = false;
    // Where the frame keeps it. A still instance (no Step that must run every frame, no
    // speed, no gravity, no animation) leaves the frame's passes and is filed by position;
    // moving it, changing its sprite or handing it out to code that may change it brings it
    // back (see WorldImpl).
    bool still_ = false;
    bool hasMask_ = false;
    bool maskRotated_ = false;
    int spriteFrames_ = 0;  // of the current sprite (0: none), for the per-frame animation
    std::uint32_t queryStamp_ = 0;
};

// Beside the creation order: what a query and the drawing cull read of a candidate.
struct InstanceReach {
    double drawReach_ = 0;  // farthest a drawn pixel can be from the origin, scale included
    Box bounds_;  // the mask's bounding box at the current position (with shape_)
};

// The rest: the cached mask, the grid's cells, and where the frame keeps it. The mask's box
// comes first, so that the placed mask written beside it ends on a cache line's end and a
// shape() touches no more lines than it must.
struct InstanceCold {
    // The mask relative to the origin, scale applied (used while not rotated).
    Box maskBox_;
    Shape shape_;  // the mask placed at the current position
    double spriteReach_ = 0;
    int cellX0_ = 0, cellY0_ = 0, cellX1_ = -1, cellY1_ = -1;  // cells it is filed under
    bool pinned_ = false;  // the host program holds a pointer to it: never still
    bool listedActive_ = false;  // present in WorldImpl::active_ (still ones until the list is tidied)
    bool listedAlways_ = false;  // present in WorldImpl::always_
    bool inAlways_ = false;  // drawn from the always-drawn list (not from the still index)
    bool touchPending_ = false;  // in WorldImpl::touched_, to be looked at again
    bool drawnFromIndex_ = false;  // still and drawn through the still index
    int chunk_ = -1;  // of the still index, or -1
    // As the still index filed it: the depth it is sorted by, and what a change of would
    // need the frame (the alpha a view-line step reads).
    int stillDepth_ = 0;
    double stillAlpha_ = 1;
    std::uint64_t handedOut_ = 0;  // the frame a pointer to it was last handed to the game
    std::uint32_t dueStamp_ = 0;
    // A still instance with overlap partners: filed by the columns of its box, so that what
    // moves near it finds it; standing while a still partner may overlap it.
    bool reactorFiled_ = false;
    bool standing_ = false;
    bool standingListed_ = false;  // in WorldImpl::standingReactors_
    int reactorC0_ = 0, reactorC1_ = -1;
    std::uint64_t visitFrame_ = 0;  // the frame the overlap phase last chose to visit it
    // Asleep: stepped up to the Step phase steppedAt_, filed in the grid by dozeBox_, a box
    // that holds its mask and its picture at any scale its Step may give.
    std::uint64_t steppedAt_ = 0;
    Box dozeBox_;
    std::uint64_t spare_ = 0;  // keeps an instance at 512 bytes, the size its frame was measured at
};

// The parts of an instance, for the world's code. The world's bookkeeping changes behind a
// const instance as well (a query's stamp, the cached mask), as it always did.
struct InstanceBook {
    static_assert(sizeof(InstanceHot) == sizeof(Instance::hot_), "Instance::hot_ must fit InstanceHot exactly");
    static_assert(sizeof(InstanceReach) == sizeof(Instance::reach_), "Instance::reach_ must fit InstanceReach exactly");
    static_assert(sizeof(InstanceCold) == sizeof(Instance::book_), "Instance::book_ must fit InstanceCold exactly");

    static_assert(offsetof(InstanceHot, alive_) == Instance::kAliveAt);
    static_assert(offsetof(InstanceHot, shapeValid_) == Instance::kShapeValidAt);
    static_assert(offsetof(InstanceHot, maskRotated_) == Instance::kMaskRotatedAt);
    static_assert(offsetof(InstanceReach, bounds_) == Instance::kBoundsAt);
    static_assert(sizeof(bool) == 1);

    static void make(Instance& i) {
        ::new (i.hot_.bytes) InstanceHot();
        ::new (i.reach_.bytes) InstanceReach();
        ::new (i.book_.bytes) InstanceCold();
    }
    static void copy(Instance& to, const Instance& from) {
        ::new (to.hot_.bytes) InstanceHot(hot(from));
        ::new (to.reach_.bytes) InstanceReach(reach(from));
        ::new (to.book_.bytes) InstanceCold(cold(from));
    }
    static void refreshMask(Instance& i);  // after the sprite, mask, scale or angle changed
    // How far the instance can move along (dx, dy), up to stepLen, before it meets the kind.
    static double contactGap(const Instance& i, double dx, double dy, double stepLen, KindId kind);

    static InstanceHot& hot(const Instance& i) {
        return *reinterpret_cast<InstanceHot*>(const_cast<unsigned char*>(i.hot_.bytes));
    }
    static InstanceReach& reach(const Instance& i) {
        return *reinterpret_cast<InstanceReach*>(const_cast<unsigned char*>(i.reach_.bytes));
    }
    static InstanceCold& cold(const Instance& i) {
        return *reinterpret_cast<InstanceCold*>(const_cast<unsigned char*>(i.book_.bytes));
    }
};

inline InstanceHot& hot(const Instance& i) { return InstanceBook::hot(i); }
inline InstanceHot& hot(const Instance* i) { return InstanceBook::hot(*i); }
inline InstanceReach& reach(const Instance& i) { return InstanceBook::reach(i); }
inline InstanceReach& reach(const Instance* i) { return InstanceBook::reach(*i); }
inline InstanceCold& cold(const Instance& i) { return InstanceBook::cold(i); }
inline InstanceCold& cold(const Instance* i) { return InstanceBook::cold(*i); }

}  // namespace rt
