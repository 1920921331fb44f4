// Motion paths: polylines that platforms follow by a position from 0 to 1 along their length.
#pragma once

#include <string>
#include <vector>

namespace rt {

struct PathPoint {
    double x = 0, y = 0;
};

class Path {
public:
    Path() = default;
    Path(std::string name, std::vector<PathPoint> points, bool closed);

    const std::string& name() const { return name_; }
    const std::vector<PathPoint>& points() const { return points_; }
    bool closed() const { return closed_; }
    double length() const { return length_; }
    // The point at position t (0..1, clamped) measured along the path's length.
    PathPoint pointAt(double t) const;

private:
    std::string name_;
    std::vector<PathPoint> points_;
    std::vector<double> cumulative_;  // length up to each point (closed paths add the way back)
    bool closed_ = false;
    double length_ = 0;
};

}  // namespace rt
