// Snapshots: a world's whole state saved in memory and put back later, as often as wanted.
//
// A snapshot holds every instance with all its fields (a copy of each, made by its kind's
// class; the dead that still hold their slots too), the slots and generations behind the
// handles, where the frame keeps each instance (still or active), the creation order, the
// camera, the view, the room being played and any room change asked for, the pause, the
// random streams, the input's state, the sparks, the frame count and, through
// GameHooks::saveState, the game's own state. Restoring it makes the world play on exactly
// as it did from the moment it was taken: the same frames, the same trace.
//
//     rt::Snapshot start = rt::Snapshot::take(world);
//     for (int i = 0; i < 600; ++i) world.frame(renderer);
//     start.restore(world);  // back to where it was, to try something else
//
// Take and restore between frames (after World::frame or finishFrame). A snapshot may be
// restored into another World made from the same kind registry, manifest and room list
// (with its own game hooks and services); the services (audio, adverts, the progress file)
// keep their own state and are not part of it.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/context.hpp"
#include "runtime/input.hpp"
#include "runtime/random.hpp"

namespace rt {

class World;

namespace detail {
// A room change asked for during a frame, and a spark of a burst: held by the world and
// copied by its snapshots.
struct PendingChange {
    enum Type { None, Goto, Restart, RestartGame, End } type = None;
    int room = -1;
};
struct Spark {
    double x, y, vx, vy;
    int life, maxLife;
    double size;
    Colour colour;
    bool above;
};
}  // namespace detail

class Snapshot {
public:
    // Throws KindError when a live instance's class cannot be copied (it holds a member
    // that C++ cannot copy).
    static Snapshot take(World& world);
    // Puts the world back as it was when the snapshot was taken. Throws KindError when the
    // world runs another kind registry or another room list.
    void restore(World& world) const;

    std::uint64_t frameCount() const { return frameCount_; }
    std::size_t instanceCount() const { return order_.size(); }

    // A hash of what the world's instances are doing: each live instance's kind, position,
    // speeds, picture, drawing fields and published fields, in creation order, with the
    // camera, the view, the pause, the room, the game's random stream and the keys held.
    // Equal worlds hash equal; the frame count and the services are left out, so two
    // different routes that lead to the same state meet.
    static std::uint64_t hash(const Context& world);

    Snapshot(Snapshot&&) noexcept;
    Snapshot& operator=(Snapshot&&) noexcept;
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot();

private:
    Snapshot() = default;
    template <class To, class From>
    static void copyFields(To& to, const From& from);

    struct Slot {
        std::uint32_t generation = 1;
        std::unique_ptr<Instance> copy;  // empty: a free slot
    };
    const KindRegistry* kinds_ = nullptr;
    std::size_t roomCount_ = 0;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> order_;  // slots, in creation order
    std::uint64_t nextSerial_ = 1;
    std::uint64_t frameCount_ = 0;
    int current_ = -1;
    int roomW_ = 0, roomH_ = 0;
    Colour background_;
    View view_;
    KindId follow_ = kNoKind;
    double leftEdge_ = 0;
    bool held_ = false;
    std::optional<double> stop_;
    double guiW_ = 0, guiH_ = 0;
    detail::PendingChange pending_;
    bool paused_ = false, ended_ = false;
    Input input_;
    Random random_, effectRandom_;
    std::vector<Handle> hovered_;
    std::vector<detail::Spark> sparks_;
    std::any game_;
    // Where the frame keeps the instances (see Context): the active list, the always-drawn and
    // screen-space lists with the depths they were sorted by, the still instances looked at
    // again, the still reactors by column and those standing, each by slot in its own order.
    struct Drawn {
        std::uint32_t slot;
        int depth;
    };
    std::vector<std::uint32_t> active_, touched_, alwaysJoining_, guiJoining_, standingReactors_;
    std::vector<Drawn> always_, guiList_;
    std::vector<std::vector<std::uint32_t>> reactorColumns_;
    bool alwaysLeft_ = false;
    std::size_t stillReactors_ = 0;
    double stillReach_ = 0;
    View lineView_;
    std::uint32_t dueStamp_ = 0;
    std::uint64_t stepPhases_ = 0;
    double asleepReach_ = 0;
    std::size_t aliveCount_ = 0, deadListed_ = 0;
};

}  // namespace rt
