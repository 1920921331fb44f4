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
    const std::vector<Instance*>& cell(int cx, int cy) const {
        return cells_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(cx)];
    }
    int cols() const { return cols_; }
    int rows() const { return rows_; }

private:
    std::vector<Instance*>& cellRef(int cx, int cy) {
        return cells_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(cx)];
    }
    int cols_, rows_;
    std::vector<std::vector<Instance*>> cells_;
};

}  // namespace rt
