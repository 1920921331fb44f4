// The still instances of a room, filed by where they stand along it.
//
// A still instance does nothing by itself from frame to frame, so the frame does not visit
// it: Draw finds the still pictures near the view here, and kinds whose Step only has work
// where the view passes (KindBuilder::stepsWhereTheViewPasses) find here the instances that
// the view's lines passed. The room is cut into columns of kChunkWidth pixels; an instance is
// filed under the column of its x (clamped to the room), and each column keeps its
// instances in drawing order (larger depth first, then creation order), so that the
// pictures of neighbouring columns merge into the room's drawing order without a sort.
#pragma once

#include <cstdint>
#include <vector>

#include "instance_book.hpp"

namespace rt {

class StillIndex {
public:
    static constexpr int kChunkWidth = 128;

    void reset(double roomWidth);
    int chunkOf(double x) const;
    int chunks() const { return static_cast<int>(chunks_.size()); }
    // The columns holding every x in [left, right], clamped to the room.
    void range(double left, double right, int& c0, int& c1) const;

    void add(Instance* i);  // files it in the column of its x, by its stillDepth_ and serial
    void remove(Instance* i);
    const std::vector<Instance*>& chunk(int c) const { return chunks_[static_cast<std::size_t>(c)]; }
    // Changes to a column bump its version, so a list built from columns knows it is stale.
    std::uint64_t version(int c) const { return versions_[static_cast<std::size_t>(c)]; }

    // Drawing order: larger depth first, then creation order.
    static bool before(const Instance* a, const Instance* b) {
        return cold(a).stillDepth_ != cold(b).stillDepth_ ? cold(a).stillDepth_ > cold(b).stillDepth_ : a->serial_ < b->serial_;
    }

private:
    std::vector<std::vector<Instance*>> chunks_;
    std::vector<std::uint64_t> versions_;
};

}  // namespace rt
