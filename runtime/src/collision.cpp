/*
 * Tests masks against each other and files instances in a grid, so that a query looks at nearby
 * ones. placeMask turns a mask, scale and angle into a Shape with a bounding box and, when
 * rotated, four corners; the overlap and point tests reject on the box first and then turn to the
 * corners. The grid works on bounding boxes alone: update finds the cells a box covers and refiles
 * the instance when they change. The caller keeps each instance's cell range and must pass it back
 * unaltered.
 */
#include "collision.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr double kPi = 3.14159265358979323846;

// lo and hi become the smallest and largest dot product of the axis with the four corners.
// Unrotated shapes take their corners from aabb, since placeMask fills cx and cy for rotated ones
// only.
void project(const Shape& s, double ax, double ay, double& lo, double& hi) {
    if (!s.rotated) {
        const double xs[4] = {s.aabb.left, s.aabb.right, s.aabb.right, s.aabb.left};
        const double ys[4] = {s.aabb.top, s.aabb.top, s.aabb.bottom, s.aabb.bottom};
        lo = hi = xs[0] * ax + ys[0] * ay;
        for (int i = 1; i < 4; ++i) {
            double p = xs[i] * ax + ys[i] * ay;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        return;
    }
    lo = hi = s.cx[0] * ax + s.cy[0] * ay;
    for (int i = 1; i < 4; ++i) {
        double p = s.cx[i] * ax + s.cy[i] * ay;
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
}

// True when the axis separates the shapes (touching counts as separated: masks are half-open).
bool separates(const Shape& a, const Shape& b, double ax, double ay) {
    double alo, ahi, blo, bhi;
    project(a, ax, ay, alo, ahi);
    project(b, ax, ay, blo, bhi);
    // Intervals 0 to 10 and 10 to 20 compare 10 < 10, which is false, so they count as separated.
    return !(std::max(alo, blo) < std::min(ahi, bhi));
}

// The edge directions themselves serve as test axes: neighbouring sides of a rectangle are
// perpendicular, so each is the normal of the other. A zero scale can shrink an edge to length 0;
// a unit axis then stands in, which avoids a division by zero.
void edgeAxes(const Shape& s, double axes[2][2]) {
    for (int e = 0; e < 2; ++e) {
        double ex = s.cx[e + 1] - s.cx[e], ey = s.cy[e + 1] - s.cy[e];
        double len = std::hypot(ex, ey);
        if (len <= 0) {
            axes[e][0] = e == 0 ? 1 : 0;
            axes[e][1] = e == 0 ? 0 : 1;
        } else {
            axes[e][0] = ex / len;
            axes[e][1] = ey / len;
        }
    }
}

}  // namespace

Shape placeMask(double ml, double mt, double mr, double mb, double ox, double oy, double x, double y, double xscale,
                double yscale, double angleDeg) {
    Shape s;
    double l = (ml - ox) * xscale, r = (mr - ox) * xscale;
    double t = (mt - oy) * yscale, b = (mb - oy) * yscale;
    // A negative scale mirrors the mask: 0 to 16 with origin 8 and scale -1 gives 8 and -8, put
    // back in order as -8 to 8.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // Whole turns come out as 0 and take the path without sine or cosine. fmod keeps the sign, so
    // -90 becomes 270 below.
    double a = angleDeg == 0.0 ? 0.0 : std::fmod(angleDeg, 360.0);
    if (a < 0) a += 360.0;
    if (a == 0.0) {
        s.aabb = Box{x + l, y + t, x + r, y + b};
        return s;
    }
    // Counter-clockwise on screen with y down: (u, v) -> (u cos + v sin, -u sin + v cos).
    double rad = a * kPi / 180.0;
    double c = std::cos(rad), sn = std::sin(rad);
    const double us[4] = {l, r, r, l};
    const double vs[4] = {t, t, b, b};
    s.rotated = true;
    // At 90 degrees the offset (10, 0) lands on (x, y - 10), up on screen. The corners run round
    // in order, because edgeAxes and shapeContains form edges from neighbours.
    for (int i = 0; i < 4; ++i) {
        s.cx[i] = x + us[i] * c + vs[i] * sn;
        s.cy[i] = y - us[i] * sn + vs[i] * c;
    }
    s.aabb = Box{*std::min_element(s.cx, s.cx + 4), *std::min_element(s.cy, s.cy + 4),
                 *std::max_element(s.cx, s.cx + 4), *std::max_element(s.cy, s.cy + 4)};
    return s;
}

bool shapesOverlap(const Shape& a, const Shape& b) {
    if (!a.aabb.overlaps(b.aabb)) return false;
    // For two unrotated shapes the boxes are the masks, so the test above is already exact.
    if (!a.rotated && !b.rotated) return true;
    // Separating axes: the box axes of the axis-aligned shape(s) and the edges of the rotated one(s).
    if (separates(a, b, 1, 0) || separates(a, b, 0, 1)) return false;
    double axes[2][2];
    if (a.rotated) {
        edgeAxes(a, axes);
        for (auto& ax : axes)
            if (separates(a, b, ax[0], ax[1])) return false;
    }
    if (b.rotated) {
        edgeAxes(b, axes);
        for (auto& ax : axes)
            if (separates(a, b, ax[0], ax[1])) return false;
    }
    return true;
}

bool shapeContains(const Shape& s, double px, double py) {
    if (!s.aabb.contains(px, py)) return false;
    if (!s.rotated) return true;
    // Inside when the point lies on the inner side of all four edges (corners run clockwise
    // on screen: top-left, top-right, bottom-right, bottom-left in the mask's own frame).
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        double cross = (s.cx[j] - s.cx[i]) * (py - s.cy[i]) - (s.cy[j] - s.cy[i]) * (px - s.cx[i]);
        int sg = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (sg == 0) return i < 2;  // on the top or left edge: inside (half-open)
        if (sign == 0) sign = sg;
        else if (sg != sign) return false;
    }
    return true;
}

Shape translated(const Shape& s, double dx, double dy) {
    Shape t = s;
    t.aabb.left += dx;
    t.aabb.right += dx;
    t.aabb.top += dy;
    t.aabb.bottom += dy;
    if (t.rotated)
        for (int i = 0; i < 4; ++i) {
            t.cx[i] += dx;
            t.cy[i] += dy;
        }
    return t;
}

// ---- grid -----------------------------------------------------------------------------

SpatialGrid::SpatialGrid(int roomW, int roomH)
    : cols_(std::max(1, (std::max(roomW, 1) + kCellSize - 1) / kCellSize)),
      rows_(std::max(1, (std::max(roomH, 1) + kCellSize - 1) / kCellSize)),
      cells_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)) {}

// With cells of 40, a box from 40 to 80 covers cell 1 alone; widened by kQueryPad it covers cells
// 0 to 2.
void SpatialGrid::cellRange(const Box& box, int& cx0, int& cy0, int& cx1, int& cy1, double pad) const {
    constexpr double inv = 1.0 / kCellSize;
    // floor(v) clamped to [0, n - 1], without a library call on the hot path.
    auto firstCell = [](double v, int n) {
        if (!(v >= 0)) return 0;  // also catches NaN
        if (v >= n - 1) return n - 1;
        return static_cast<int>(v);
    };
    // ceil(v) - 1, clamped: the right and bottom edges are open, so a box ending exactly on
    // a cell line stays out of the next cell.
    auto lastCell = [](double v, int n) {
        if (!(v > 1)) return 0;
        if (v > n) return n - 1;
        int i = static_cast<int>(v);
        return i == v ? i - 1 : i;
    };
    cx0 = firstCell((box.left - pad) * inv, cols_);
    cy0 = firstCell((box.top - pad) * inv, rows_);
    // A box without width on a cell line, 80 to 80, has first cell 2 and last cell 1; the max
    // keeps it in cell 2 rather than in none.
    cx1 = std::max(cx0, lastCell((box.right + pad) * inv, cols_));
    cy1 = std::max(cy0, lastCell((box.bottom + pad) * inv, rows_));
}

// The inline slots fill up before anything spills, so groups hold entries only while count is
// above kInline. Adding an instance twice files it twice.
void SpatialGrid::Cell::add(Instance* i) {
    ++count;
    if (count <= kInline) {
        items[count - 1] = i;
        return;
    }
    for (Group& g : groups)
        if (g.kind == i->kind()) {
            g.add(i);
            return;
        }
    groups.push_back(Group{i->kind(), 0, {i}});
}

bool SpatialGrid::Group::remove(Instance* i) {
    // Searched from both ends at once.
    std::size_t lo = head, hi = items.size();
    while (lo < hi) {
        if (items[lo] == i) {
            items[lo] = items[head];
            items[head++] = nullptr;
            break;
        }
        if (items[--hi] == i) {
            items[hi] = items.back();
            items.pop_back();
            break;
        }
        ++lo;
    }
    // Both matches break out with lo still below hi, so the two ends meeting means the instance
    // was not found.
    if (lo >= hi) return false;
    if (empty()) {
        items.clear();
        head = 0;
    } else if (head >= 32 && head * 2 >= items.size()) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    return true;
}

Instance* SpatialGrid::Group::takeLast() {
    Instance* i = items.back();
    items.pop_back();
    if (empty()) {
        items.clear();
        head = 0;
    }
    return i;
}

// A spilled entry is looked up by kind, so the instance's kind must still be the one it was filed
// under. An instance that is not in the cell is ignored.
void SpatialGrid::Cell::remove(Instance* i) {
    std::uint32_t inlineCount = count < kInline ? count : kInline;
    for (std::uint32_t k = 0; k < inlineCount; ++k) {
        if (items[k] != i) continue;
        // Fill the hole with a spilled entry when there is one, else with the last inline one.
        Group* spill = nullptr;
        for (Group& g : groups)
            if (!g.empty()) spill = &g;
        // Keeps the inline slots full while spilled entries exist; add and the queries rely on
        // this when they work out the inline part from count.
        if (spill) {
            items[k] = spill->takeLast();
        } else {
            items[k] = items[inlineCount - 1];
            items[inlineCount - 1] = nullptr;
        }
        --count;
        return;
    }
    for (Group& g : groups)
        if (g.kind == i->kind()) {
            if (g.remove(i)) --count;
            return;
        }
}

void SpatialGrid::remove(Instance* inst, int cx0, int cy0, int cx1, int cy1) {
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            cells_[index(cx, cy)].remove(inst);
        }
}

void SpatialGrid::update(Instance* inst, const Box& box, int& cx0, int& cy0, int& cx1, int& cy1, bool& inGrid) {
    int nx0, ny0, nx1, ny1;
    cellRange(box, nx0, ny0, nx1, ny1);
    if (inGrid && nx0 == cx0 && ny0 == cy0 && nx1 == cx1 && ny1 == cy1) return;
    // The removal needs the old range, so it comes before the references are overwritten below.
    if (inGrid) remove(inst, cx0, cy0, cx1, cy1);
    for (int cy = ny0; cy <= ny1; ++cy)
        for (int cx = nx0; cx <= nx1; ++cx) cells_[index(cx, cy)].add(inst);
    cx0 = nx0;
    cy0 = ny0;
    cx1 = nx1;
    cy1 = ny1;
    inGrid = true;
}

}  // namespace rt
