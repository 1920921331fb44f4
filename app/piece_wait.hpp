// A room whose files have not all come (the web build downloads them in pieces while the
// game runs, web/pieces.json): the host holds the change into it (World::setRoomGate) until
// every piece for its kinds of room (vesk::roomKinds) has come, and shows meanwhile how far
// they are, never a room with pictures or sounds missing.
//
//     vesk::PieceWait wait(rt::PiecePlan::load("/game/pieces.json"));
//     world.setRoomGate([&](const rt::RoomDef& r) { return wait.ready(r, world.rooms()); });
//     if (world.waitingForRoom()) wait.draw(renderer, viewW, viewH, wait.progress(...));
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/piece_plan.hpp"
#include "runtime/renderer.hpp"
#include "runtime/room.hpp"

namespace vesk {

class PieceWait {
public:
    explicit PieceWait(rt::PiecePlan plan) : plan_(std::move(plan)) {}

    rt::PiecePlan& plan() { return plan_; }
    const rt::PiecePlan& plan() const { return plan_; }

    // True when every piece the room's kinds wait for has come (`rooms` is the room order).
    bool ready(const rt::RoomDef& room, const std::vector<rt::RoomDef>& rooms) const;
    // How far the pieces the room waits for have come, 0 to 1, by their bytes: those come
    // count whole, the others by `received(piece index)` bytes.
    double progress(const rt::RoomDef& room, const std::vector<rt::RoomDef>& rooms,
                    const std::function<std::uint64_t(int)>& received) const;

    // The waiting picture: the view in the sky's colour with a bar across its middle, filled
    // as far as the pieces have come.
    static void draw(rt::Renderer& r, int viewW, int viewH, double progress);

private:
    rt::PiecePlan plan_;
};

}  // namespace vesk
