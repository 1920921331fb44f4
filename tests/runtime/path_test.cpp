// Motion paths: length and the point at a position measured along the length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/path.hpp"

namespace {

// t is a fraction of the whole length, not a distance: 0.5 on a path 300 long means 150 along it.
struct PointCase {
    double t;
    double x, y;
};

// Compares with a small tolerance because fractions such as 1.0 / 3 are not exact in binary. The
// name and t in the message tell which row failed.
void expectPoints(const rt::Path& path, const std::vector<PointCase>& cases) {
    for (const auto& c : cases) {
        const rt::PathPoint p = path.pointAt(c.t);
        EXPECT_NEAR(p.x, c.x, 1e-9) << path.name() << " t=" << c.t;
        EXPECT_NEAR(p.y, c.y, 1e-9) << path.name() << " t=" << c.t;
    }
}

const std::vector<rt::PathPoint> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST(Path, OpenPathGoesFromTheFirstToTheLastPoint) {
    const rt::Path path("open", kSquare, false);
    EXPECT_DOUBLE_EQ(path.length(), 300);
    // Half of 300 is 150: the first side uses up 100, leaving 50 down the second, at (100, 50).
    expectPoints(path, {{0, 0, 0},
                        {1.0 / 6, 50, 0},
                        {1.0 / 3, 100, 0},
                        {0.5, 100, 50},
                        {2.0 / 3, 100, 100},
                        {1, 0, 100}});
}

TEST(Path, ClosedPathIncludesTheWayBack) {
    const rt::Path path("closed", kSquare, true);
    EXPECT_DOUBLE_EQ(path.length(), 400);
    // 0.875 of 400 is 350, which is 50 into the side from (0, 100) back to (0, 0).
    expectPoints(path, {{0, 0, 0},
                        {0.25, 100, 0},
                        {0.5, 100, 100},
                        {0.75, 0, 100},
                        {0.875, 0, 50},  // on the closing side
                        {1, 0, 0}});
}

TEST(Path, PositionIsByArcLengthNotByPointIndex) {
    // A short first side and a long second one: halfway is on the long side.
    const rt::Path path("uneven", {{0, 0}, {30, 0}, {30, 40}}, false);
    EXPECT_DOUBLE_EQ(path.length(), 70);
    // Half of 70 is 35: 30 for the first side and 5 up the second. Going by index would give the
    // middle point, (30, 0).
    expectPoints(path, {{0.5, 30, 5}, {30.0 / 70, 30, 0}, {0.25, 17.5, 0}});
    const rt::Path diagonal("diagonal", {{0, 0}, {30, 40}}, false);
    EXPECT_DOUBLE_EQ(diagonal.length(), 50);
    expectPoints(diagonal, {{0.5, 15, 20}});
}

TEST(Path, PositionIsClampedToTheEnds) {
    const rt::Path path("open", kSquare, false);
    // Positions clamp and do not wrap: 1.5 gives the end, where wrapping would give the halfway
    // point (100, 50).
    expectPoints(path, {{-1, 0, 0}, {-1e-9, 0, 0}, {1.5, 0, 100}, {1e9, 0, 100}});
    // NaN compares false with both ends, so range checks alone would let it through; it must give
    // the start.
    const rt::PathPoint nan = path.pointAt(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.x, 0);
    EXPECT_EQ(nan.y, 0);
}

TEST(Path, TwoPointClosedPathGoesThereAndBack) {
    const rt::Path path("shuttle", {{0, 0}, {10, 0}}, true);
    EXPECT_DOUBLE_EQ(path.length(), 20);
    // 0.75 of 20 is 15: 10 out and 5 back, at x = 5 again.
    expectPoints(path, {{0.25, 5, 0}, {0.5, 10, 0}, {0.75, 5, 0}, {1, 0, 0}});
}

TEST(Path, DegeneratePathsDoNotCrash) {
    const rt::Path empty("empty", {}, false);
    EXPECT_EQ(empty.length(), 0);
    // With no points at all, the answer is the origin.
    expectPoints(empty, {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}});
    const rt::Path emptyClosed("emptyClosed", {}, true);
    expectPoints(emptyClosed, {{0.5, 0, 0}});

    // Closing these adds a side of length zero, so both forms must give the same point without
    // dividing by the length.
    for (bool closed : {false, true}) {
        const rt::Path one("one", {{7, 9}}, closed);
        EXPECT_EQ(one.length(), 0);
        expectPoints(one, {{0, 7, 9}, {0.5, 7, 9}, {1, 7, 9}});
        const rt::Path same("same", {{3, 4}, {3, 4}, {3, 4}}, closed);
        EXPECT_EQ(same.length(), 0);
        expectPoints(same, {{0, 3, 4}, {0.7, 3, 4}, {1, 3, 4}});
    }
    const rt::Path defaulted;
    expectPoints(defaulted, {{0.5, 0, 0}});
}

TEST(Path, RepeatedPointsAreSkippedOver) {
    const rt::Path path("repeats", {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_DOUBLE_EQ(path.length(), 20);
    // 0.5 of 20 falls exactly on the doubled (10, 0), where interpolating along the empty side
    // would divide zero by zero.
    expectPoints(path, {{0, 0, 0}, {0.25, 5, 0}, {0.5, 10, 0}, {0.75, 10, 5}, {1, 10, 10}});
}

}  // namespace
