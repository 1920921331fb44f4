// Rooms read from their files when they are entered: nothing is read before, what was read
// goes when another room is entered, a restart keeps it.
#include <gtest/gtest.h>

#include "runtime/tiled.hpp"
#include "test_world.hpp"

namespace {

// Checks when a room's contents are read, by counting calls of a loadContents function that builds
// the room in memory. LazyRooms puts a plain room and a lazily filled one into a world. gotoRoom
// and restartRoom only ask for a change, which finishFrame carries out, so each request is
// followed by that call before its result is checked.
class Prop : public rt::Instance {};

struct LazyRooms : rttest::TestWorld {
    int reads = 0;
    double propX = 100;
    explicit LazyRooms(bool broken = false) {
        kinds.add<Prop>("oprop").sprite("box40");
        rt::RoomDef first, lazy;
        first.name = "rfirst";
        lazy.name = "rlazy";
        lazy.width = 3000;
        lazy.loadContents = [this, broken](rt::RoomDef& room) {
            ++reads;
            if (broken) throw rt::MapError("levels/rlazy.tmj: not JSON");
            rt::RoomDef full;
            full.name = room.name;
            full.width = 5000;  // the file says more than the header did
            full.instances.push_back({"oprop", propX, 10, {}, "lazy"});
            full.instances.push_back({"oprop", propX + 50, 10, {}, "lazy"});
            // The new definition has no loadContents, so the room handed in loses its own here.
            // The check that it can be read again needs the world to keep that function.
            room = std::move(full);
        };
        build({first, lazy});
    }
    const rt::RoomDef& lazyRoom() const { return world->rooms()[1]; }
};

TEST(RoomLoading, ARoomIsReadWhenEnteredAndLetGoWhenLeft) {
    LazyRooms t;
    rt::World& w = *t.world;
    EXPECT_EQ(t.reads, 0) << "nothing is read before the room is entered";
    w.gotoRoom("rlazy");
    w.finishFrame();
    EXPECT_EQ(t.reads, 1);
    EXPECT_EQ(w.count<Prop>(), 2u);
    EXPECT_EQ(w.roomWidth(), 5000) << "the room is what its file says";
    EXPECT_EQ(t.lazyRoom().instances.size(), 2u);
    EXPECT_TRUE(t.lazyRoom().loadContents) << "it can be read again";

    w.restartRoom();
    w.finishFrame();
    EXPECT_EQ(t.reads, 1) << "a restart keeps what was read";
    EXPECT_EQ(w.count<Prop>(), 2u);

    w.gotoRoom("rfirst");
    w.finishFrame();
    EXPECT_TRUE(t.lazyRoom().instances.empty()) << "leaving lets the contents go";
    // The loader reads propX when it runs, so a second read places the prop at 700, while contents
    // kept from the first would still say 100.
    t.propX = 700;  // the file changed in the meantime
    w.gotoRoom("rlazy");
    w.finishFrame();
    EXPECT_EQ(t.reads, 2);
    ASSERT_NE(w.first<Prop>(), nullptr);
    EXPECT_EQ(w.first<Prop>()->x, 700);
}

TEST(RoomLoading, AFileThatFailsOnEntryStopsTheRoomChangeWithItsError) {
    LazyRooms t(true);
    rt::World& w = *t.world;
    // Outside the EXPECT_THROW on purpose: asking for the room must not read it yet.
    w.gotoRoom("rlazy");
    EXPECT_THROW(w.finishFrame(), rt::MapError);
}

}  // namespace
