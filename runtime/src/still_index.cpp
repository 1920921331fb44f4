/*
 * Keeps the instances of each column sorted as they are added and raises the column's version on
 * add and remove. The column number is stored in the instance, so remove finds the right list even
 * after x has changed; reset must create the columns before anything is filed.
 */
#include "still_index.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

void StillIndex::reset(double roomWidth) {
    const double w = roomWidth > 0 ? roomWidth : 1;
    const auto n = static_cast<std::size_t>(std::max(1.0, std::ceil(w / kChunkWidth)));
    chunks_.assign(n, {});
    versions_.assign(n, 0);
}

int StillIndex::chunkOf(double x) const {
    const double c = std::floor(x / kChunkWidth);
    if (!(c >= 0)) return 0;  // NaN too
    const double last = static_cast<double>(chunks_.size() - 1);
    return static_cast<int>(c < last ? c : last);
}

void StillIndex::range(double left, double right, int& c0, int& c1) const {
    c0 = chunkOf(left);
    c1 = chunkOf(right);
}

void StillIndex::add(Instance* i) {
    const int c = chunkOf(i->x);
    auto& list = chunks_[static_cast<std::size_t>(c)];
    list.insert(std::upper_bound(list.begin(), list.end(), i, before), i);
    cold(i).chunk_ = c;
    ++versions_[static_cast<std::size_t>(c)];
}

void StillIndex::remove(Instance* i) {
    if (cold(i).chunk_ < 0) return;
    auto& list = chunks_[static_cast<std::size_t>(cold(i).chunk_)];
    auto it = std::lower_bound(list.begin(), list.end(), i, before);
    // If the instance's depth changed since it was filed, the binary search can miss it, so the
    // whole column is searched.
    if (it == list.end() || *it != i) it = std::find(list.begin(), list.end(), i);
    if (it != list.end()) list.erase(it);
    ++versions_[static_cast<std::size_t>(cold(i).chunk_)];
    cold(i).chunk_ = -1;
}

}  // namespace rt
