// Mask geometry and the broad phase.
//
// Masks are half-open boxes: tiles side by side do not overlap, a box moved one pixel into
// its neighbour does. A rotated instance's mask is a rotated box, tested exactly by
// separating axes; its bounding box files it in the grid.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/instance.hpp"
#include "runtime/types.hpp"

namespace rt {

// The shape of a mask [ml, mr) x [mt, mb) (sprite pixels, origin at (ox, oy)) placed at
// (x, y) with the given scale and rotation (degrees counter-clockwise, y down).
Shape placeMask(double ml, double mt, double mr, double mb, double ox, double oy, double x, double y, double xscale,
                double yscale, double angleDeg);

bool shapesOverlap(const Shape& a, const Shape& b);
bool shapeContains(const Shape& s, double px, double py);
Shape translated(const Shape& s, double dx, double dy);

// A uniform grid over the room. Each instance is filed in every cell its bounding box
// touches; boxes beyond the room are filed in the edge cells, so nothing is ever lost.
class SpatialGrid {
public:
    // The size of a terrain tile: a tile at its place fills exactly one cell.
    static constexpr int kCellSize = 40;
    // Queries widen their cell range by this much, so a rounding error in the cell of a
    // box edge that lies on a cell line can never lose a candidate.
    static constexpr double kQueryPad = 1e-6;

    SpatialGrid(int roomW, int roomH);
    // Files the instance under the cells of box (removing it from its old cells first).
    void update(Instance* inst, const Box& box, int& cx0, int& cy0, int& cx1, int& cy1, bool& inGrid);
    void remove(Instance* inst, int cx0, int cy0, int cx1, int cy1);
    // Cells covering a box (widened by pad), clamped to the grid.
    void cellRange(const Box& box, int& cx0, int& cy0, int& cx1, int& cy1, double pad = 0) const;
    // Calls f(Instance*) for everything filed in the cell.
    template <class F>
    void forEachIn(int cx, int cy, F&& f) const {
        const Cell& c = cells_[index(cx, cy)];
        std::uint32_t inlineCount = c.count < kInline ? c.count : kInline;
        for (std::uint32_t k = 0; k < inlineCount; ++k) f(c.items[k]);
        for (const Group& g : c.groups)
            for (std::size_t k = g.head; k < g.items.size(); ++k) f(g.items[k]);
    }
    // The same for the instances whose kind passes accept(KindId) only: a crowd of another
    // kind in the cell costs one test, not one per instance.
    template <class A, class F>
    void forEachOfIn(int cx, int cy, A&& accept, F&& f) const {
        const Cell& c = cells_[index(cx, cy)];
        std::uint32_t inlineCount = c.count < kInline ? c.count : kInline;
        for (std::uint32_t k = 0; k < inlineCount; ++k)
            if (accept(c.items[k]->kind())) f(c.items[k]);
        for (const Group& g : c.groups)
            if (g.head < g.items.size() && accept(g.kind))
                for (std::size_t k = g.head; k < g.items.size(); ++k) f(g.items[k]);
    }
    std::size_t countIn(int cx, int cy) const { return cells_[index(cx, cy)].count; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }

private:
    // A cell holds its first few instances inline (one cache line with the count), so a
    // query reads the cell itself and no separate buffer; crowded cells spill the rest into
    // one group per kind, so that a query for some kinds passes over a crowd of others at
    // once. A group's live entries are [head, end): an entry taken out near its front is
    // replaced by the front one, near its end by the last one, so that taking out many in
    // the order they came in (or the reverse) costs no search.
    static constexpr std::uint32_t kInline = 4;
    struct Group {
        KindId kind = kNoKind;
        std::size_t head = 0;
        std::vector<Instance*> items;
        bool empty() const { return head >= items.size(); }
        void add(Instance* i) { items.push_back(i); }
        bool remove(Instance* i);
        Instance* takeLast();
    };
    struct Cell {
        std::uint32_t count = 0;
        Instance* items[kInline] = {nullptr, nullptr, nullptr, nullptr};
        std::vector<Group> groups;  // kept when emptied: a cell meets few kinds
        void add(Instance* i);
        void remove(Instance* i);
    };
    std::size_t index(int cx, int cy) const {
        return static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(cx);
    }
    int cols_, rows_;
    std::vector<Cell> cells_;
};

}  // namespace rt
