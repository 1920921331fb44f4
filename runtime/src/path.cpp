// Motion paths measured by arc length.
#include "runtime/path.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rt {

namespace {

double distance(const PathPoint& a, const PathPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

Path::Path(std::string name, std::vector<PathPoint> points, bool closed)
    : name_(std::move(name)), points_(std::move(points)), closed_(closed) {
    // cumulative_[i] is the length from the first point to point i; a closed path has one
    // more entry, the length all the way back to the first point.
    cumulative_.reserve(points_.size() + 1);
    double total = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (i > 0) total += distance(points_[i - 1], points_[i]);
        cumulative_.push_back(total);
    }
    if (closed_ && points_.size() > 1) {
        total += distance(points_.back(), points_.front());
        cumulative_.push_back(total);
    }
    length_ = total;
}

PathPoint Path::pointAt(double t) const {
    if (points_.empty()) return PathPoint{};
    if (!(t > 0)) t = 0;  // also catches NaN
    if (t > 1) t = 1;
    if (length_ <= 0 || points_.size() == 1) return points_.front();

    const double target = t * length_;
    // The first segment whose end lies at or beyond the target.
    auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), target);
    if (it == cumulative_.end()) --it;
    const auto end = static_cast<std::size_t>(it - cumulative_.begin());
    const std::size_t begin = end - 1;
    const PathPoint& a = points_[begin];
    const PathPoint& b = points_[end % points_.size()];  // closed paths end at the first point
    const double segment = cumulative_[end] - cumulative_[begin];
    if (segment <= 0) return b;
    const double f = std::clamp((target - cumulative_[begin]) / segment, 0.0, 1.0);
    return PathPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

}  // namespace rt
