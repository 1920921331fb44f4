/*
 * Turns an instance's position, scale, angle and mask into a collision shape, and uses that shape
 * to answer overlap questions and to move until contact. The setters first refresh the cached mask
 * data and then call boundsChanged, which drops the cached shape and tells the world that its
 * filing is out of date; shape() rebuilds it when next asked. Questions about another position
 * build a temporary shape and leave the cache alone.
 */
#include "runtime/instance.hpp"

#include <algorithm>
#include <memory>
#include <cmath>
#include <vector>

#include "collision.hpp"
#include "instance_book.hpp"
#include "world_impl.hpp"

namespace rt {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Instance::Instance() { InstanceBook::make(*this); }
Instance::~Instance() = default;

// Every member but the world's bookkeeping of the grid (its cells, the dirty mark, the query
// stamp), which the restore of a snapshot sets up again. Where the frame keeps the instance
// (still or active, the lists and columns it is filed in) is copied: a restore files it again
// in the same places.
Instance::Instance(const Instance& o)
    : kind_(o.kind_), visible(o.visible), solid(o.solid), depth(o.depth), hspeed(o.hspeed), vspeed(o.vspeed),
      gravity(o.gravity), animSpeed(o.animSpeed), xprevious(o.xprevious), yprevious(o.yprevious), frame(o.frame),
      serial_(o.serial_), sprite_(o.sprite_), mask_(o.mask_), xscale_(o.xscale_), yscale_(o.yscale_),
      imageAngle_(o.imageAngle_), xstart(o.xstart), ystart(o.ystart), alpha(o.alpha), blend(o.blend),
      persistent(o.persistent), handle_(o.handle_) {
    x.v_ = o.x.v_;
    y.v_ = o.y.v_;
    // The copy must come before the resets below, or grid values taken from the source could
    // overwrite them.
    InstanceBook::copy(*this, o);
    InstanceHot& h = hot(*this);
    h.dirty_ = false;
    h.inGrid_ = false;
    h.queryStamp_ = 0;
    InstanceCold& c = cold(*this);
    c.cellX0_ = c.cellY0_ = 0;
    // A last cell before the first one, 0 to -1, makes an empty range: the copy covers no cells
    // yet.
    c.cellX1_ = c.cellY1_ = -1;
}

// A member added to Instance must be copied above as well; this catches one that is not.
static_assert(sizeof(void*) != 8 || sizeof(Instance) == 512,
              "Instance changed: copy the new member in Instance(const Instance&) and update this size");

// The shape is invalidated before the early return, so a dozing instance still gets a fresh shape
// at its new position. The dirty_ test keeps an instance from being marked twice.
void Instance::boundsChanged() {
    hot(*this).shapeValid_ = false;
    if (hot(*this).dozing_) return;  // its Steps are being caught up: it stays filed by its doze box
    if (!hot(*this).dirty_ && world_ && hot(*this).alive_) implOf(*world_).markDirty(*this);
    if (hot(*this).still_) implOf(*world_).wake(*this);
}

void Instance::draw() { world().drawSelf(*this); }

void Instance::setSprite(SpriteId s) {
    if (s == sprite_) return;
    if (hot(*this).still_) implOf(*world_).wake(*this);
    sprite_ = s;
    // Zeroed first, so that an invalid sprite or an instance without a world ends with no frames
    // and no reach.
    hot(*this).spriteFrames_ = 0;
    cold(*this).spriteReach_ = 0;
    if (s.valid() && world_) {
        const SpriteInfo& info = world_->assets().info(s);
        hot(*this).spriteFrames_ = info.frames;
        cold(*this).spriteReach_ = info.reach;
    }
    reach(*this).drawReach_ = cold(*this).spriteReach_ * std::max(std::fabs(xscale_), std::fabs(yscale_));
    // With a mask of its own set, a new sprite changes only the drawing, so the collision data
    // stays valid.
    if (!mask_.valid()) {
        InstanceBook::refreshMask(*this);
        boundsChanged();
    }
}

void Instance::setMask(SpriteId s) {
    if (s == mask_) return;
    mask_ = s;
    InstanceBook::refreshMask(*this);
    boundsChanged();
}

void Instance::setScale(double sx, double sy) {
    if (sx == xscale_ && sy == yscale_) return;
    xscale_ = sx;
    yscale_ = sy;
    // The larger absolute scale counts, so mirroring does not shrink the reach: a sprite reach of
    // 20 at scales -2 and 1 gives 40.
    reach(*this).drawReach_ = cold(*this).spriteReach_ * std::max(std::fabs(xscale_), std::fabs(yscale_));
    InstanceBook::refreshMask(*this);
    boundsChanged();
}

void Instance::setImageAngle(double degrees) {
    // Angles are compared as given, not wrapped: going from 0 to 360 still refreshes the mask.
    if (degrees == imageAngle_) return;
    imageAngle_ = degrees;
    InstanceBook::refreshMask(*this);
    boundsChanged();
}

// The sprite's own width, without xscale_; 0 when there is no sprite or no world.
int Instance::spriteWidth() const {
    return sprite_.valid() && world_ ? world_->assets().info(sprite_).width : 0;
}

int Instance::spriteHeight() const {
    return sprite_.valid() && world_ ? world_->assets().info(sprite_).height : 0;
}

double Instance::speed() const { return std::hypot(hspeed, vspeed); }

double Instance::direction() const {
    if (hspeed == 0 && vspeed == 0) return 0;
    // y grows downwards, hence the minus: vspeed -3 alone reads as 90 (up), and vspeed 3 gives
    // -90, returned as 270.
    double d = std::atan2(-vspeed, hspeed) * 180.0 / kPi;
    return d < 0 ? d + 360.0 : d;
}

void Instance::setMotion(double degrees, double s) {
    double rad = degrees * kPi / 180.0;
    hspeed = s * std::cos(rad);
    vspeed = -s * std::sin(rad);
    // Keep exact zeros for the axis directions (cos 90 is 6e-17, not 0).
    if (std::fabs(hspeed) < 1e-12) hspeed = 0;
    if (std::fabs(vspeed) < 1e-12) vspeed = 0;
}

// The heading is not stored, only derived from hspeed and vspeed. After setSpeed(0) it reads as 0,
// so a later setSpeed(5) moves right, and setDirection on a resting instance leaves it at rest.
void Instance::setSpeed(double s) { setMotion(direction(), s); }
void Instance::setDirection(double degrees) { setMotion(degrees, speed()); }

// Sets a velocity only and does not stop at the target. An offset of (3, 4) with s = 10 has length
// 5 and gives hspeed 6, vspeed 8.
void Instance::moveTowards(double tx, double ty, double s) {
    double dx = tx - x, dy = ty - y;
    double len = std::hypot(dx, dy);
    if (len <= 0) {
        hspeed = vspeed = 0;
        return;
    }
    hspeed = dx / len * s;
    vspeed = dy / len * s;
}

bool Instance::is(KindId family) const { return world_ && world_->kinds().isA(kind_, family); }

bool Instance::hasMask() const { return hot(*this).hasMask_; }


void InstanceBook::refreshMask(Instance& i) {
    hot(i).hasMask_ = i.mask().valid() && i.world_ != nullptr;
    if (!hot(i).hasMask_) return;
    const SpriteInfo& m = i.world_->assets().info(i.mask());
    // Placed at 0, 0, so the box is relative to the instance and shapeAt can shift it to any
    // position while the mask is unrotated.
    Shape local = placeMask(m.maskLeft, m.maskTop, m.maskRight, m.maskBottom, m.originX, m.originY, 0, 0, i.xscale_,
                            i.yscale_, i.imageAngle_);
    hot(i).maskRotated_ = local.rotated;
    cold(i).maskBox_ = local.aabb;
}

// Const, yet it fills the cache. The reference points into that cache, so a caller that needs the
// old shape after a move must copy it.
const Shape& Instance::shape() const {
    if (!hot(*this).shapeValid_) {
        cold(*this).shape_ = shapeAt(x, y);
        reach(*this).bounds_ = cold(*this).shape_.aabb;
        hot(*this).shapeValid_ = true;
    }
    return cold(*this).shape_;
}

Shape Instance::shapeAt(double px, double py) const {
    if (!hasMask()) {
        Shape none;
        none.aabb = Box{px, py, px, py};  // empty: overlaps nothing
        return none;
    }
    if (!hot(*this).maskRotated_) {
        Shape s;
        // A relative box from -8 to 8 at px = 100 becomes 92 to 108.
        s.aabb = Box{px + cold(*this).maskBox_.left, py + cold(*this).maskBox_.top, px + cold(*this).maskBox_.right, py + cold(*this).maskBox_.bottom};
        return s;
    }
    const SpriteInfo& m = world_->assets().info(mask());
    return placeMask(m.maskLeft, m.maskTop, m.maskRight, m.maskBottom, m.originX, m.originY, px, py, xscale_, yscale_,
                     imageAngle_);
}

bool Instance::overlaps(KindId kind, double px, double py) const {
    // refreshMask sets hasMask_ only when there is a world, so this test also covers the use of
    // world_ below.
    if (!hasMask()) return false;
    return implOf(*world_).anyOverlap(px == x && py == y ? shape() : shapeAt(px, py), kind, this);
}

Ref<Instance> Instance::firstOverlap(KindId kind, double px, double py) const {
    if (!hasMask()) return Ref<Instance>(nullptr);
    return Ref<Instance>(implOf(*world_).firstOverlap(px == x && py == y ? shape() : shapeAt(px, py), kind, this));
}

bool Instance::placeFree(double px, double py) const {
    if (!hasMask()) return true;
    return !implOf(*world_).solidAt(px == x && py == y ? shape() : shapeAt(px, py), this);
}

void Instance::moveContact(double directionDeg, double dist, KindId kind) {
    // Written as a negation so that a NaN distance is rejected too.
    if (!hasMask() || !(dist > 0)) return;
    // Bounds the loop below, even for an infinite distance.
    dist = std::min(dist, kMaxContactMove);
    double rad = directionDeg * kPi / 180.0;
    double dx = std::cos(rad), dy = -std::sin(rad);
    // contactGap picks its exact path by comparing with 0, which the 6e-17 from cos 90 would
    // defeat.
    if (std::fabs(dx) < 1e-12) dx = 0;
    if (std::fabs(dy) < 1e-12) dy = 0;
    double moved = 0;
    while (moved < dist) {
        // Steps of at most one pixel, so a blocker midway is met and not jumped over: 2.5 is
        // walked as 1, 1 and 0.5.
        double stepLen = std::min(1.0, dist - moved);
        double nx = x + dx * stepLen, ny = y + dy * stepLen;
        if (!implOf(*world_).anyOverlap(shapeAt(nx, ny), kind, this)) {
            x = nx;
            y = ny;
            moved += stepLen;
            continue;
        }
        // The last step is blocked: close the remaining gap so the instance ends flush
        // against what stopped it, not hovering up to a pixel away.
        double part = InstanceBook::contactGap(*this, dx, dy, stepLen, kind);
        if (part > 0) {
            x = x + dx * part;
            y = y + dy * part;
        }
        break;
    }
}

// Returns how much of a blocked step is still free, from 0 up to stepLen. An unrotated mask moving
// along one axis is measured against its blockers' edges; other cases are bisected.
double InstanceBook::contactGap(const Instance& i, double dx, double dy, double stepLen, KindId kind) {
    const Shape here = i.shape();
    bool axis = (dx == 0) != (dy == 0) && !here.rotated;
    if (axis) {
        std::vector<Instance*> blockers;
        implOf(*i.world_).findAllOverlaps(i.shapeAt( i.x + dx * stepLen, i.y + dy * stepLen), kind, std::addressof(i), blockers);
        double gap = stepLen;
        bool exact = true;
        for (Instance* b : blockers) {
            const Shape& o = b->shape();
            // The bounding box of a rotated blocker reaches beyond its outline, so its edge is no
            // exact contact point.
            if (o.rotated) {
                exact = false;
                break;
            }
            // Moving right with the right edge at 10 and a blocker's left edge at 10.4, g is 0.4.
            // It is negative if the two already overlap, and the clamp below turns that into no
            // movement.
            double g = dx > 0   ? o.aabb.left - here.aabb.right
                       : dx < 0 ? here.aabb.left - o.aabb.right
                       : dy > 0 ? o.aabb.top - here.aabb.bottom
                                : here.aabb.top - o.aabb.bottom;
            gap = std::min(gap, g);
        }
        if (exact) {
            gap = std::max(0.0, gap);
            // The flush position is tested again, since rounding may leave it overlapping; in that
            // case the bisection decides.
            if (gap > 0 && !implOf(*i.world_).anyOverlap(i.shapeAt( i.x + dx * gap, i.y + dy * gap), kind, std::addressof(i))) return gap;
            if (gap == 0) return 0;
        }
    }
    // Rotated masks or a diagonal: bisect the free part of the step.
    double lo = 0, hi = stepLen;
    // lo is either the start or a tested free position, and hi is blocked. Twenty halvings narrow
    // a one-pixel step to about a millionth of a pixel, and returning lo keeps the result on the
    // free side.
    for (int n = 0; n < 20; ++n) {
        double mid = (lo + hi) / 2;
        if (implOf(*i.world_).anyOverlap(i.shapeAt( i.x + dx * mid, i.y + dy * mid), kind, std::addressof(i))) hi = mid;
        else lo = mid;
    }
    return lo;
}

void Instance::destroySelf() {
    if (world_) implOf(*world_).destroy(*this);
}

}  // namespace rt
