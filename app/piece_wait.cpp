/*
 * Reduces a room to its kinds through roomFacts, asks the piece plan about those kinds, and draws
 * a given fraction as a bar.
 */
#include "app/piece_wait.hpp"

#include <algorithm>
#include <cmath>

#include "state/room_facts.hpp"

namespace vesk {

bool PieceWait::ready(const rt::RoomDef& room, const std::vector<rt::RoomDef>& rooms) const {
    return plan_.readyFor(roomKinds(roomFacts(room, rooms)));
}

double PieceWait::progress(const rt::RoomDef& room, const std::vector<rt::RoomDef>& rooms,
                           const std::function<std::uint64_t(int)>& received) const {
    std::uint64_t total = 0, come = 0;
    for (int i : plan_.neededBy(roomKinds(roomFacts(room, rooms)))) {
        const rt::PiecePlan::Piece& p = plan_.pieces()[static_cast<std::size_t>(i)];
        total += p.bytes;
        // Capped at the piece's size, so the sum cannot pass the total: 300 bytes arrived plus 50
        // of 100 received gives 350/400, 0.875.
        come += p.arrived ? p.bytes : std::min(p.bytes, received ? received(i) : 0);
    }
    // Nothing to wait for counts as complete, which also avoids dividing zero by zero.
    return total == 0 ? 1.0 : static_cast<double>(come) / static_cast<double>(total);
}

void PieceWait::draw(rt::Renderer& r, int viewW, int viewH, double progress) {
    const rt::Colour sky = rt::Colour::rgb(92, 170, 238);
    // Clamping would let NaN through, so a value that is not finite leaves the bar empty.
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    const double w = std::round(viewW * 0.4), h = 12;
    const double left = std::round((viewW - w) / 2), top = std::round((viewH - h) / 2);
    r.begin(viewW, viewH, sky);
    r.rect(rt::Box{left, top, left + w, top + h}, rt::colours::white, 0.35, false);
    if (p > 0) r.rect(rt::Box{left, top, left + std::round(w * p), top + h}, rt::colours::white, 1, false);
    r.end();
}

}  // namespace vesk
