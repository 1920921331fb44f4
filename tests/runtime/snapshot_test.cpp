// Snapshots in the runtime: handles, slots and creation order come back with the instances,
// queries see the restored masks, and a class that cannot be copied is named.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/snapshot.hpp"
#include "test_world.hpp"

namespace {

class Target : public rt::Instance {
public:
    double hp = 3;
};

// Holds a handle to another instance and follows it.
class Holder : public rt::Instance {
public:
    rt::Handle ref;
    double seen = 0;
    void step() override {
        if (auto t = world().get<Target>(ref)) seen = t->hp;
        else seen = -1;
    }
};

class Uncopyable : public rt::Instance {
public:
    std::unique_ptr<int> owned;
};

struct Fixture : rttest::TestWorld {
    Fixture() {
        kinds.add<Target>("otarget").sprite("box40").field("hp", &Target::hp);
        kinds.add<Holder>("oholder").field("seen", &Holder::seen);
        kinds.add<Uncopyable>("ouncopyable");
        build();
    }
};

TEST(Snapshot, HandlesSlotsAndQueriesComeBackWithTheInstances) {
    Fixture f;
    rt::World& w = *f.world;
    auto a = w.create<Target>(100, 100);
    auto gone = w.create<Target>(300, 100);
    w.destroy(*gone);
    f.frames(1);  // its slot is free now, to be used again
    auto h = w.create<Holder>(0, 0);
    h->ref = a->handle();
    a->hp = 7;
    rt::Snapshot s = rt::Snapshot::take(w);

    // Straight on: the target dies, a new one takes the freed slot.
    w.destroy(*a);
    f.frames(1);
    EXPECT_EQ(w.first<Holder>()->seen, -1);
    auto next = w.create<Target>(500, 100);
    const rt::Handle nextHandle = next->handle();
    const std::uint64_t nextSerial = next->serial();

    s.restore(w);
    EXPECT_EQ(s.frameCount(), 1u);
    EXPECT_EQ(w.frameCount(), 1u);
    auto back = w.get<Target>(w.first<Holder>()->ref);
    ASSERT_NE(back, nullptr) << "the holder's handle leads to the restored target";
    EXPECT_EQ(back->hp, 7);
    EXPECT_EQ(back->x, 100);
    EXPECT_EQ(w.instanceAt<Target>(120, 120), back) << "the grid knows the restored masks";
    EXPECT_EQ(w.instanceAt<Target>(320, 120), nullptr);
    EXPECT_EQ(w.count<Target>(), 1u);
    f.frames(1);
    EXPECT_EQ(w.first<Holder>()->seen, 7);
    // The same creation, restored: the same slot, generation and serial as straight on.
    w.destroy(*back);
    f.frames(1);
    auto again = w.create<Target>(500, 100);
    EXPECT_EQ(again->handle(), nextHandle);
    EXPECT_EQ(again->serial(), nextSerial);
}

TEST(Snapshot, AClassThatCannotBeCopiedIsNamed) {
    Fixture f;
    f.world->create<Uncopyable>(0, 0);
    try {
        rt::Snapshot::take(*f.world);
        FAIL() << "no error";
    } catch (const rt::KindError& e) {
        EXPECT_NE(std::string(e.what()).find("\"ouncopyable\""), std::string::npos) << e.what();
    }
}

}  // namespace
